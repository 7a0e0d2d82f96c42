#include "bulletin/board_art.h"

#include <memory>

#include "base/calendar.h"
#include "base/failure.h"
#include "base/files.h"
#include "bulletin/html_page.h"
#include "bulletin/sauce.h"

namespace briskole {

namespace {

// The template in the file at `path`, without its SAUCE record; nullopt
// when there is none. The file is opened through `reader`, which walks
// each directory once, into `file`: one handle, and the room for its name,
// serves every template of a board.
std::optional<ArtTemplate> readArtTemplateInto(const std::string& path, DirectoryReader& reader, FileHandle& file) {
  switch (reader.open(path, file)) {
    case LookupResult::opened: break;
    case LookupResult::missing: return std::nullopt;
    case LookupResult::noDirectory: fail(path, "read the art", "the art's directory does not exist");
  }
  // One byte more than the limit tells a file of the limit from a larger one.
  // Never cleared, as the history is read, and not on the stack, which a
  // board's service may keep to 64 KiB. The program reads one template at a
  // time, and what is kept of it is copied out before the next.
  static char bytes[kArtReadLimit + 1];
  std::size_t got = file.readUpTo(bytes, sizeof bytes);
  if (got > kArtReadLimit) {
    std::string name = file.path();
    file.close();
    fail(name, "read the art", "larger than 64 KiB");
  }
  file.close();
  return ArtTemplate::parse(artWithoutSauce(std::string_view(bytes, got)));
}

std::optional<ArtTemplate> readArtTemplateInto(const std::string& path, std::string_view setting,
                                               DirectoryReader& reader, FileHandle& file) {
  try {
    return readArtTemplateInto(path, reader, file);
  } catch (const Failure& failure) {
    // CONFIG writes the four settings only.
    throw failure.withFix("edit the " + std::string(setting) + "= line, or mend the file; CONFIG keeps it");
  }
}

}  // namespace

const char* artExtension(ArtForm form) {
  switch (form) {
    case ArtForm::rip: return "rip";
    case ArtForm::ans: return "ans";
    case ArtForm::asc: return "asc";
  }
  return "";
}

void readBoardArt(const OwnSettings& own, BoardArt& art, DirectoryReader& reader, const ArtFileSeen& seen) {
  // The templates are mostly in one directory, walked once for all of them.
  std::string path;  // one buffer for every template's name
  FileHandle file;   // and one handle for every template
  auto read = [&](const std::string& base, std::string_view part, const char* extension, std::string_view setting) {
    path.assign(base).append(part).append(extension);
    std::optional<ArtTemplate> art = readArtTemplateInto(path, setting, reader, file);
    if (seen) seen(path, setting, part.size() > 1 ? part.substr(1, part.size() - 2) : std::string_view(), art);
    return art;
  };
  for (std::size_t i = 0; i < kArtForms.size(); ++i) {
    const char* extension = artExtension(kArtForms[i]);
    if (!own.art.empty()) art.bulletins[i] = read(own.art, ".", extension, "art");
    // Made in place in `list`, which stays empty without a .mid.
    auto listArt = [&](const std::string& base, std::string_view setting, std::optional<ListArt>& list) {
      if (base.empty()) return;
      // Every part is read, so that a bad .top fails even without a .mid.
      std::optional<ArtTemplate> top = read(base, ".top.", extension, setting);
      std::optional<ArtTemplate> mid = read(base, ".mid.", extension, setting);
      std::optional<ArtTemplate> bot = read(base, ".bot.", extension, setting);
      if (!mid) return;
      ListArt& made = list.emplace();
      if (top) made.top = std::move(*top);
      made.mid = std::move(*mid);
      if (bot) made.bot = std::move(*bot);
    };
    listArt(own.listart, "listart", art.lists[i]);
    listArt(own.ilc.art, "ilcart", art.interbbs[i]);
    listArt(own.ilc.boardsArt, "ilcboardsart", art.boards[i]);
  }
}

std::string readPageFont(const std::string& path) {
  try {
    FileHandle file;
    if (LookupResult found = openForReading(path, file); found != LookupResult::opened) {
      failLookup(path, "read the font", found);
    }
    // One byte more than the limit tells a file of the limit from a larger
    // one; the buffer is not filled before the read.
    auto buffer = std::make_unique_for_overwrite<char[]>(kPageFontReadLimit + 1);
    std::size_t got = file.readUpTo(buffer.get(), kPageFontReadLimit + 1);
    file.close();
    if (got > kPageFontReadLimit) fail(file.path(), "read the font", "larger than 1 MiB");
    std::string bytes(buffer.get(), got);
    if (!htmlFontKind(bytes)) fail(file.path(), "read the font", "neither a WOFF2 nor a TrueType font");
    return bytes;
  } catch (const Failure& failure) {
    // CONFIG writes the four settings only.
    throw failure.withFix("edit the htmlfont= line, or mend the file; CONFIG keeps it");
  }
}

std::string withBoardSauce(std::string bytes, ArtForm form, const OwnSettings& own, const Settings& settings,
                           const char* title, const std::string& date) {
  if (!own.sauce || form == ArtForm::rip) return bytes;
  appendSauce(bytes, SauceFields{title, settings.bbsName, date, form == ArtForm::ans});
  return bytes;
}

std::string localDateText() {
  WallTime today = localNow();
  std::string text;
  appendFourDigitYear(text, today.year);
  appendTwoDigits(text, today.month);
  appendTwoDigits(text, today.day);
  return text;
}

}  // namespace briskole
