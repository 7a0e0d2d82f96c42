// The RIPscrip list: one scene in the bulletin's manner, a framed panel
// titled with the board's name, a box with a heading row and one row a
// caller in the 8x8 font, so the columns line up, then a Continue button
// and the credit line. The frame grows with the number of rows.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_bulletins.h"
#include "bulletin/rip_list_scene.h"
#include "config/own_settings.h"

namespace briskole {
namespace {

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";


// The cells of one row as text commands at `y`, between `start` and `end`;
// empty cells are left out. Built in place: every byte of a cell may need
// its escape.
void writeRowCommands(BulletinWriter& out, std::string_view start, const ListCells& cells,
                      const ListColumns& columns, int y, std::string_view end = "") {
  static constexpr auto kEscaped = [] {
    std::array<bool, 256> escaped{};
    escaped['\\'] = escaped['|'] = escaped['!'] = true;
    return escaped;
  }();
  char line[32 + 6 * 6 + 2 * kListRowWidth + 16];
  char* at = line;
  auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(start);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].empty()) continue;
    int x = kRipListTextLeft + kRipListCellWidth * columns[i].offset;
    *at++ = '|';
    *at++ = '@';
    *at++ = kBase36[x / 36 % 36];
    *at++ = kBase36[x % 36];
    *at++ = kBase36[y / 36 % 36];
    *at++ = kBase36[y % 36];
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // The numbers of a widened column stand at its right, as the masks put
    // them; a blank needs no escape.
    if (i == 0) {
      std::memset(at, ' ', room - width);
      at += room - width;
    }
    for (const char* c = cells[i].data(); c != cells[i].data() + width; ++c) {
      *at = '\\';
      at += kEscaped[static_cast<unsigned char>(*c)];
      *at++ = *c;
    }
  }
  put(end);
  out.line(std::string_view(line, static_cast<std::size_t>(at - line)));
}

}  // namespace

std::string ripList(const Settings& settings, const std::vector<ListCells>& callers) {
  std::size_t shown = std::min(callers.size(), static_cast<std::size_t>(kListCountMax));
  RipListScene scene = ripListScene(shown);
  BulletinWriter out;
  out.reserve(4096);
  writeRipListHead(out, scene, "|@5311The Last Callers To", settings.bbsName);
  const ListColumns columns = listColumns(callers);
  writeRowCommands(out, "!|c0E|Y00000100", listHeadings(), columns, kRipListHeadingY, "|c0B");
  int y = kRipListHeadingY;
  for (std::size_t i = 0; i < shown; ++i) writeRowCommands(out, "!", callers[i], columns, y += kRipListRowPitch);
  if (shown == 0) {
    out.line("!|@" + ripCoordinate(kRipListTextLeft + kRipListCellWidth * columns[1].offset) +
             ripCoordinate(y + kRipListRowPitch) + kNoCallersText);
  }
  writeRipListEnd(out, scene, settings);
  return out.release();
}

}  // namespace briskole
