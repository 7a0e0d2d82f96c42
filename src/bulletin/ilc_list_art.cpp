/*
 * Fills the sysop's templates with the network's callers. One set of values serves both top and
 * bottom, while the middle gets a fresh set for each entry, and everything is appended in order to
 * one string that ends with the pause code.
 */
#include <algorithm>

#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"

namespace briskole {

ArtValues ilcArtValues(const Settings& settings, const IlcEntry& entry, std::size_t position, std::size_t count) {
  IlcCells cells = ilcCells(entry);
  ArtValues values;
  // The texts go in uncut, since a template can set its own widths; only the date and time come
  // from the list's cells.
  values.set("USER", harmless(entry.fields.user))
      .set("BBSNAME", harmless(entry.fields.bbs))
      .set("DATE", cells[2])
      .set("TIME", cells[3])
      .set("FROM", harmless(entry.fields.location))
      .set("SYSTEM", harmless(entry.fields.system))
      .set("ADDRESS", harmless(entry.fields.address))
      .set("POS", std::to_string(position))
      .set("COUNT", std::to_string(count))
      .set("BBS", settings.bbsName);
  return values;
}

std::string ilcArtList(const ListArt& art, ArtForm form, const Settings& settings,
                       const std::vector<IlcEntry>& entries) {
  // COUNT tells the entries listed, not those held: 20 entries give 15.
  std::size_t shown = std::min(entries.size(), kIlcListMax);
  ArtValues ends = listEndArtValues(settings, shown);
  std::string out;
  art.top.fillInto(out, ends, form);
  for (std::size_t i = 0; i < shown; ++i) {
    art.mid.fillAgainInto(out, ilcArtValues(settings, entries[i], i + 1, shown), form);
  }
  art.bot.fillInto(out, ends, form);
  return withPauseCode(std::move(out), settings);
}

}  // namespace briskole
