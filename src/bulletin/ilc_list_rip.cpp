// The RIPscrip form of the InterBBS list: one scene in the manner of the
// last-callers list, a framed panel titled "InterBBS Last Callers" over the
// board's name, a box with a heading row and one row an entry in the 8x8
// font, so the columns line up, then a Continue button and the credit.

#include <algorithm>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"
#include "bulletin/rip_list_scene.h"

namespace briskole {
namespace {

std::string rowCommands(const IlcCells& cells, int y) {
  std::string commands;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].empty()) continue;
    commands += "|@" + ripCoordinate(kRipListTextLeft + kRipListCellWidth * kIlcColumns[i].offset) + ripCoordinate(y);
    commands += ripEscaped(cells[i]);
  }
  return commands;
}

}  // namespace

std::string ripIlcList(const Settings& settings, const std::vector<IlcEntry>& entries) {
  std::size_t shown = std::min(entries.size(), kIlcListMax);
  RipListScene scene = ripListScene(shown);
  BulletinWriter out;
  writeRipListHead(out, scene, "|@4H11InterBBS Last Callers", settings.bbsName);
  out.line("!|c0E|Y00000100" + rowCommands(ilcHeadings(), kRipListHeadingY) + "|c0B");
  int y = kRipListHeadingY;
  for (std::size_t i = 0; i < shown; ++i) out.line("!" + rowCommands(ilcCells(entries[i]), y += kRipListRowPitch));
  if (shown == 0) {
    out.line("!|@" + ripCoordinate(kRipListTextLeft + kRipListCellWidth * kIlcColumns[1].offset) +
             ripCoordinate(y + kRipListRowPitch) + kNoIlcText);
  }
  writeRipListEnd(out, scene, settings);
  return out.bytes();
}

}  // namespace briskole
