/*
 * Turns the network's caller entries into the InterBBS list. An entry becomes either a row of
 * cells for the built-in list or a set of named values for the sysop's templates, and ilcListFile
 * hands both ways to listOrArtFile as callbacks that pick the entry by its index. The functions
 * for the single forms go through ilcListFile without templates.
 */
#include "bulletin/ilc_list.h"

#include <algorithm>

#include "bulletin/caller_text.h"

namespace briskole {

// The entry counts minutes and utcWallTime takes seconds, hence the factor 60.
WallTime ilcShownMoment(std::int64_t minutes) { return utcWallTime(minutes * 60); }

ListCells ilcCells(const IlcEntry& entry) {
  WallTime moment = ilcShownMoment(entry.minutes);
  // The order is that of kIlcColumns. Date and time need no cut: mm/dd/yy fills the 8 cells of its
  // column and hh:mma the 6 of its own.
  return {
      harmlessCell(entry.fields.user, kIlcColumns[0]),
      harmlessCell(entry.fields.bbs, kIlcColumns[1]),
      ilcDate(moment),
      ilcTime(moment),
      harmlessCell(entry.fields.location, kIlcColumns[4]),
  };
}

ArtValues ilcArtValues(const Settings& settings, const IlcEntry& entry, std::size_t position, std::size_t count) {
  WallTime moment = ilcShownMoment(entry.minutes);
  ArtValues values;
  // Texts are not cut to the columns here, since a template sets its own widths.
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
  return listOrArtFile(
      kInterBbsList, art, form, settings, entries.size(), [&](std::size_t i) { return ilcCells(entries[i]); },
      [&](std::size_t i, std::size_t position, std::size_t shown) {
        return ilcArtValues(settings, entries[i], position, shown);
      });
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
