#include "bulletin/art_bulletins.h"

#include <charconv>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/rip_lines.h"
#include "bulletin/sauce.h"

namespace briskole {
namespace {

// A number as the ASCII bulletin shows it, without the blanks that
// right-align it there.
void appendNumberShown(std::string& out, std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] == ' ') ++digits;
  out.append(text.data() + digits, text.size() - digits);
}

// The pause code on a line of its own and a SAUCE record with its 1Ah.
constexpr std::size_t kRoomAfterArt = 2 + 5 + 1 + kSauceRecordSize;

// A place or a count in decimal digits.
void appendPosition(std::string& out, std::size_t position) {
  char digits[24];
  out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, position).ptr - digits));
}

// callerArtValues, set in `values`, which may be where the caller keeps
// them (a vector of them), so that no table is moved.
void addCallerArtValues(ArtValues& values, const Settings& settings, const CallerFields& f, CallerCodes wanted) {
  // The caller's texts made harmless, each straight into its code rather
  // than through a copy of all the fields.
  auto key = [](CallerCode code) { return kCallerCodeNames[code]; };
  auto text = [&](CallerCode code, const std::string& field) {
    if (wantsCode(wanted, code)) values.make(key(code), [&](std::string& out) { appendHarmless(out, field); });
  };
  if (wantsCode(wanted, bbsCode)) values.set(key(bbsCode), settings.bbsName);
  text(nameCode, f.callerName);
  text(firstCode, f.firstName);
  text(fromCode, f.location);
  text(timeCode, f.logonTime);
  if (wantsCode(wanted, newCode)) values.set(key(newCode), f.newUserYesNo);
  if (wantsCode(wanted, wasCode)) values.set(key(wasCode), f.newUserWas);
  if (wantsCode(wanted, speedCode)) {
    if (f.speedLabel.empty()) {
      values.makeNumber(key(speedCode), [&](std::string& out) {
        appendNumberShown(out, BulletinWriter::maskedNumber(f.bpsRate, "###,###").view());
      });
    } else {
      values.make(key(speedCode), [&](std::string& out) { appendHarmless(out, f.speedLabel); });
    }
  }
  if (wantsCode(wanted, numberCode)) {
    values.makeNumber(key(numberCode), [&](std::string& out) {
      appendNumberShown(out, BulletinWriter::maskedNumber(f.callerNumber, "###,###").view());
    });
  }
}

// The same for the caller listed at `position` (from 1, the newest), with
// POS.
void addListedCallerArtValues(ArtValues& values, const Settings& settings, const CallerFields& fields,
                              std::size_t position, CallerCodes wanted) {
  addCallerArtValues(values, settings, fields, wanted);
  if (wantsCode(wanted, posCode)) {
    values.makeNumber(kCallerCodeNames[posCode], [&](std::string& out) { appendPosition(out, position); });
  }
}

}  // namespace

CallerCodes callerCodesIn(const ArtTemplate& art) { return art.codesUsed(kCallerCodeNames); }

ArtValues callerArtValues(const Settings& settings, const CallerFields& fields, CallerCodes wanted) {
  ArtValues values;
  addCallerArtValues(values, settings, fields, wanted);
  return values;
}

ArtValues listEndArtValues(const Settings& settings, std::size_t count) {
  ArtValues values;
  values.set(kCallerCodeNames[bbsCode], settings.bbsName);
  values.makeNumber(artKey("COUNT"), [&](std::string& out) { appendPosition(out, count); });
  return values;
}

std::string withPauseCode(std::string art, const Settings& settings) {
  if (!wantsPause(settings)) return art;
  if (!art.empty() && art.back() != '\n') art += "\r\n";
  art += "%PA\r\n";
  return art;  // moved, where `return art += ...` would copy the file
}

namespace {

// A filled template as its file: the pause code, and a .rip's lines of
// commands within the most a line holds.
std::string artFile(std::string art, ArtForm form, const Settings& settings) {
  art = withPauseCode(std::move(art), settings);
  return form == ArtForm::rip ? ripLinesWithin(std::move(art)) : art;
}

}  // namespace

std::string artBulletin(const ArtTemplate& art, ArtForm form, const Settings& settings, const ArtValues& codes) {
  // Room for what may follow the art, the pause code and a SAUCE record,
  // so that neither moves the file.
  std::string out;
  out.reserve(art.filledSizeGuess() + kRoomAfterArt);
  art.fillInto(out, codes, form);
  return artFile(std::move(out), form, settings);
}

std::vector<ArtValues> listCallerArtValues(const Settings& settings, const std::vector<CallerFields>& callers,
                                           CallerCodes wanted, const ListCodes& more) {
  std::vector<ArtValues> all;
  all.reserve(callers.size());
  for (std::size_t i = 0; i < callers.size(); ++i) {
    ArtValues& codes = all.emplace_back();
    addListedCallerArtValues(codes, settings, callers[i], i + 1, wanted);
    if (more) more(codes, callers[i], i + 1);
  }
  return all;
}

std::string artListOfCodes(const ListArt& art, ArtForm form, const Settings& settings,
                           const std::vector<ArtValues>& callerCodes) {
  return artListOfCodes(art, form, settings, callerCodes, listEndArtValues(settings, callerCodes.size()));
}

std::string artListOfCodes(const ListArt& art, ArtForm form, const Settings& settings,
                           const std::vector<ArtValues>& callerCodes, const ArtValues& ends) {
  std::string out;
  out.reserve(art.top.filledSizeGuess() + callerCodes.size() * art.mid.filledSizeGuess() + art.bot.filledSizeGuess() +
              kRoomAfterArt);
  // A .rip is read on from one template to the next: the font the top
  // sets is the middle's.
  ArtRipState rip;
  art.top.fillInto(out, ends, form, &rip);
  for (const ArtValues& codes : callerCodes) art.mid.fillAgainInto(out, codes, form, &rip);
  art.bot.fillInto(out, ends, form, &rip);
  return artFile(std::move(out), form, settings);
}

}  // namespace briskole
