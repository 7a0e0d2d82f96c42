#include "app/board_art.h"

#include <ctime>

#include "base/failure.h"
#include "base/files.h"
#include "bulletin/sauce.h"

namespace briskole {

std::optional<ArtTemplate> readArtTemplate(const std::string& path, std::string_view setting) {
  try {
    return readArtTemplate(path);
  } catch (const Failure& failure) {
    // CONFIG writes the four settings only.
    throw failure.withFix("edit the " + std::string(setting) + "= line, or mend the file; CONFIG keeps it");
  }
}

std::optional<ArtTemplate> readArtTemplate(const std::string& path) {
  FileHandle file;
  switch (openForReading(path, file)) {
    case LookupResult::opened: break;
    case LookupResult::missing: return std::nullopt;
    case LookupResult::noDirectory: fail(path, "read the art", "the art's directory does not exist");
  }
  // One byte more than the limit tells a file of the limit from a larger one.
  // On the stack and never cleared, as the history is read.
  char bytes[kArtReadLimit + 1];
  std::size_t got = file.readUpTo(bytes, sizeof bytes);
  std::string name = file.path();
  file.close();
  if (got > kArtReadLimit) fail(name, "read the art", "larger than 64 KiB");
  return ArtTemplate::parse(artWithoutSauce(std::string_view(bytes, got)));
}

const char* artExtension(ArtForm form) {
  switch (form) {
    case ArtForm::rip: return "rip";
    case ArtForm::ans: return "ans";
    case ArtForm::asc: return "asc";
  }
  return "";
}

BoardArt readBoardArt(const OwnSettings& own) {
  BoardArt art;
  for (std::size_t i = 0; i < kArtForms.size(); ++i) {
    std::string extension = artExtension(kArtForms[i]);
    if (!own.art.empty()) art.bulletins[i] = readArtTemplate(own.art + "." + extension, "art");
    auto listArt = [&](const std::string& base, std::string_view setting) -> std::optional<ListArt> {
      if (base.empty()) return std::nullopt;
      // Every part is read, so that a bad .top fails even without a .mid.
      std::optional<ArtTemplate> top = readArtTemplate(base + ".top." + extension, setting);
      std::optional<ArtTemplate> mid = readArtTemplate(base + ".mid." + extension, setting);
      std::optional<ArtTemplate> bot = readArtTemplate(base + ".bot." + extension, setting);
      if (!mid) return std::nullopt;
      return ListArt{top.value_or(ArtTemplate{}), *mid, bot.value_or(ArtTemplate{})};
    };
    art.lists[i] = listArt(own.listart, "listart");
    art.interbbs[i] = listArt(own.ilc.art, "ilcart");
  }
  return art;
}

std::string withBoardSauce(std::string bytes, ArtForm form, const OwnSettings& own, const Settings& settings,
                           const char* title, const std::string& date) {
  if (!own.sauce || form == ArtForm::rip) return bytes;
  appendSauce(bytes, SauceFields{title, settings.bbsName, date, form == ArtForm::ans});
  return bytes;
}

std::string localDateText() {
  std::time_t now = std::time(nullptr);
  // The program has one thread, so the shared result of localtime is safe.
  const std::tm* local = std::localtime(&now);
  if (!local) fail("", "read the clock", "no local date");
  int year = local->tm_year + 1900;
  if (year < 1000 || year > 9999) {
    char text[16];
    if (std::strftime(text, sizeof text, "%Y%m%d", local) == 0) fail("", "read the clock", "no local date");
    return text;
  }
  // CCYYMMDD as strftime's "%Y%m%d" writes it for a year of four digits,
  // without the cost of its formatting.
  char text[8];
  int fields[] = {year / 100, year % 100, local->tm_mon + 1, local->tm_mday};
  for (int i = 0; i < 4; ++i) {
    text[2 * i] = static_cast<char>('0' + fields[i] / 10);
    text[2 * i + 1] = static_cast<char>('0' + fields[i] % 10);
  }
  return std::string(text, sizeof text);
}

}  // namespace briskole
