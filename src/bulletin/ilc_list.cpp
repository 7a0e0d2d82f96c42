#include "bulletin/ilc_list.h"

#include <algorithm>

#include "bulletin/caller_text.h"

namespace briskole {
namespace {

// An entry's date and time as the list shows them: its minutes are those
// of its board's wall clock, broken down as they stand, in no time zone.
WallTime shownMoment(const IlcEntry& entry) { return utcWallTime(entry.minutes * 60); }

std::size_t shownOf(const std::vector<IlcEntry>& entries) { return std::min(entries.size(), kIlcListMax); }

}  // namespace

ListCells ilcCells(const IlcEntry& entry) {
  WallTime moment = shownMoment(entry);
  return {
      harmlessCell(entry.fields.user, kIlcColumns[0]),
      harmlessCell(entry.fields.bbs, kIlcColumns[1]),
      ilcDate(moment),
      ilcTime(moment),
      harmlessCell(entry.fields.location, kIlcColumns[4]),
  };
}

ArtValues ilcArtValues(const Settings& settings, const IlcEntry& entry, std::size_t position, std::size_t count) {
  WallTime moment = shownMoment(entry);
  ArtValues values;
  values.set("USER", harmless(entry.fields.user))
      .set("BBSNAME", harmless(entry.fields.bbs))
      .set("DATE", ilcDate(moment))
      .set("TIME", ilcTime(moment))
      .set("FROM", harmless(entry.fields.location))
      .set("SYSTEM", harmless(entry.fields.system))
      .set("ADDRESS", harmless(entry.fields.address))
      .setNumber("POS", std::to_string(position))
      .setNumber("COUNT", std::to_string(count))
      .set("BBS", settings.bbsName);
  return values;
}

std::string ilcListFile(const std::optional<ListArt>& art, ArtForm form, const Settings& settings,
                        const std::vector<IlcEntry>& entries) {
  std::size_t shown = shownOf(entries);
  if (art) {
    std::vector<ArtValues> codes;
    codes.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) codes.push_back(ilcArtValues(settings, entries[i], i + 1, shown));
    return artListOfCodes(*art, form, settings, codes);
  }
  std::vector<ListCells> rows;
  rows.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) rows.push_back(ilcCells(entries[i]));
  return listFile(kInterBbsList, form, settings, rows);
}

std::string ripIlcList(const Settings& settings, const std::vector<IlcEntry>& entries) {
  return ilcListFile(std::nullopt, ArtForm::rip, settings, entries);
}
std::string ansiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries) {
  return ilcListFile(std::nullopt, ArtForm::ans, settings, entries);
}
std::string asciiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries) {
  return ilcListFile(std::nullopt, ArtForm::asc, settings, entries);
}

}  // namespace briskole
