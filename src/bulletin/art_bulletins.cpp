#include "bulletin/art_bulletins.h"

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {
namespace {

// A number as the ASCII bulletin shows it, without the blanks that
// right-align it there.
std::string numberShown(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

ArtValues callerArtValues(const Settings& settings, const CallerFields& callerFields) {
  CallerFields f = harmlessFields(callerFields);
  ArtValues values;
  values.set("BBS", settings.bbsName)
      .set("NAME", f.callerName)
      .set("FIRST", f.firstName)
      .set("FROM", f.location)
      .set("TIME", f.logonTime)
      .set("NEW", f.newUserYesNo)
      .set("WAS", f.newUserWas)
      .set("SPEED", numberShown(BulletinWriter::maskedText(f.bpsRate, "###,###")))
      .set("NUMBER", numberShown(BulletinWriter::maskedText(f.callerNumber, "###,###")));
  return values;
}

ArtValues listEndArtValues(const Settings& settings, std::size_t count) {
  ArtValues values;
  values.set("BBS", settings.bbsName).set("COUNT", std::to_string(count));
  return values;
}

std::string withPauseCode(std::string art, const Settings& settings) {
  if (!wantsPause(settings)) return art;
  if (!art.empty() && art.back() != '\n') art += "\r\n";
  return art += "%PA\r\n";
}

std::string artBulletin(const ArtTemplate& art, ArtForm form, const Settings& settings, const ArtLookup& codes) {
  return withPauseCode(art.fill(codes, form), settings);
}

std::vector<ArtValues> listCallerArtValues(const Settings& settings, const std::vector<CallerFields>& callers,
                                           const ListCodes& more) {
  std::vector<ArtValues> all;
  all.reserve(callers.size());
  for (std::size_t i = 0; i < callers.size(); ++i) {
    ArtValues& codes = all.emplace_back(callerArtValues(settings, callers[i]));
    codes.set("POS", std::to_string(i + 1));
    if (more) more(codes, callers[i], i + 1);
  }
  return all;
}

std::string artListOfCodes(const ListArt& art, ArtForm form, const Settings& settings,
                           const std::vector<ArtValues>& callerCodes) {
  ArtValues ends = listEndArtValues(settings, callerCodes.size());
  std::string out = art.top.fill(ends, form);
  for (const ArtValues& codes : callerCodes) out += art.mid.fill(codes, form);
  out += art.bot.fill(ends, form);
  return withPauseCode(std::move(out), settings);
}

std::string artList(const ListArt& art, ArtForm form, const Settings& settings,
                    const std::vector<CallerFields>& callers, const ListCodes& more) {
  return artListOfCodes(art, form, settings, listCallerArtValues(settings, callers, more));
}

}  // namespace briskole
