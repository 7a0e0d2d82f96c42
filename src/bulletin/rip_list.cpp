// The RIPscrip list: one scene in the bulletin's manner, a framed panel
// titled with the board's name, a box with a heading row and one row a
// caller in the 8x8 font, so the columns line up, then a Continue button
// and the credit line. The frame grows with the number of rows.

#include <algorithm>
#include <array>
#include <cstdint>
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

// Where each column's text starts: two base-36 digits, the same for every
// row of a list.
using ColumnPlaces = std::array<std::array<char, 2>, kListColumns.size()>;

ColumnPlaces columnPlaces(const ListColumns& columns) {
  ColumnPlaces places{};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    int x = kRipListTextLeft + kRipListCellWidth * columns[i].offset;
    places[i] = {kBase36[x / 36 % 36], kBase36[x % 36]};
  }
  return places;
}

// The cells of one row as text commands at `y`, between `start` and `end`;
// empty cells are left out. Built in place: every byte of a cell may need
// its escape.
void writeRowCommands(BulletinWriter& out, std::string_view start, const ListCells& cells,
                      const ListColumns& columns, const ColumnPlaces& places, int y, std::string_view end = "") {
  char line[32 + 6 * 6 + 2 * kListRowWidth + 16];
  char* at = line;
  auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(start);
  const char row[2] = {kBase36[y / 36 % 36], kBase36[y % 36]};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].empty()) continue;
    at[0] = '|';
    at[1] = '@';
    at[2] = places[i][0];
    at[3] = places[i][1];
    at[4] = row[0];
    at[5] = row[1];
    at += 6;
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // The numbers of a widened column stand at its right, as the masks put
    // them; a blank needs no escape.
    if (i == 0) {
      std::memset(at, ' ', room - width);
      at += room - width;
    }
    const char* text = cells[i].data();
    if (!holdsRipEscape(text, width)) {
      std::memcpy(at, text, width);
      at += width;
      continue;
    }
    at = putRipEscaped(at, text, width);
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
  const ColumnPlaces places = columnPlaces(columns);
  writeRowCommands(out, "!|c0E|Y00000100", listHeadings(), columns, places, kRipListHeadingY, "|c0B");
  int y = kRipListHeadingY;
  for (std::size_t i = 0; i < shown; ++i) {
    writeRowCommands(out, "!", callers[i], columns, places, y += kRipListRowPitch);
  }
  if (shown == 0) {
    out.line("!|@" + ripCoordinate(kRipListTextLeft + kRipListCellWidth * columns[1].offset) +
             ripCoordinate(y + kRipListRowPitch) + kNoCallersText);
  }
  writeRipListEnd(out, scene, settings);
  return out.release();
}

}  // namespace briskole
