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
#include "config/own_settings.h"

namespace briskole {
namespace {

// Screen positions, in pixels of the 640x350 RIP screen.
constexpr int kBoxTop = 100;
constexpr int kHeadingY = 104;
constexpr int kRowPitch = 11;
constexpr int kTextLeft = 52;
constexpr int kCellWidth = 8;

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Two base-36 digits, as RIPscrip writes a coordinate.
std::string coordinate(int value) { return {kBase36[value / 36 % 36], kBase36[value % 36]}; }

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
    int x = kTextLeft + kCellWidth * columns[i].offset;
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
  int rows = static_cast<int>(std::max<std::size_t>(shown, 1));
  int boxBottom = kHeadingY + kRowPitch * (rows + 1) + 2;
  int buttonTop = boxBottom + 8;
  int buttonBottom = buttonTop + 20;
  int frameBottom = buttonBottom + 6;

  BulletinWriter out;
  out.reserve(4096);
  out.line("\f");
  out.line("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8" + coordinate(frameBottom) + "|c0B|S0B02|F0U190D");
  out.line("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@5311The Last Callers To|c0D");
  out.writeText("!|Y03000100|@5V1V");
  out.spaces(12L - static_cast<long>(settings.bbsName.size() / 2));
  out.writeText(ripEscaped(settings.bbsName));
  out.line("|c09|R" + coordinate(44) + coordinate(kBoxTop) + coordinate(596) + coordinate(boxBottom) + "|B" +
           coordinate(45) + coordinate(kBoxTop + 1) + coordinate(595) + coordinate(boxBottom - 1));
  const ListColumns columns = listColumns(callers);
  writeRowCommands(out, "!|c0E|Y00000100", listHeadings(), columns, kHeadingY, "|c0B");
  int y = kHeadingY;
  for (std::size_t i = 0; i < shown; ++i) writeRowCommands(out, "!", callers[i], columns, y += kRowPitch);
  if (shown == 0) {
    out.line("!|@" + coordinate(kTextLeft + kCellWidth * columns[1].offset) + coordinate(y + kRowPitch) +
             kNoCallersText);
  }
  out.line("!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73" + coordinate(buttonTop) + "AP" +
           coordinate(buttonBottom) + "0000<>Continue<>y");
  out.line("!|c08|Y02000500|@0K" + coordinate(frameBottom) + "Created by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
  return out.bytes();
}

}  // namespace briskole
