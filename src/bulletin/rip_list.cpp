// The RIPscrip list: one scene in the bulletin's manner, a framed panel
// titled with the board's name, a box with a heading row and one row a
// caller in the 8x8 font, so the columns line up, then a Continue button
// and the credit line. The frame grows with the number of rows.

#include <algorithm>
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

// Two base-36 digits, as RIPscrip writes a coordinate.
std::string coordinate(int value) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {kDigits[value / 36 % 36], kDigits[value % 36]};
}

// The cells of one row as text commands at `y`; empty cells are left out.
std::string rowCommands(const ListCells& cells, const ListColumns& columns, int y) {
  std::string commands;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].empty()) continue;
    commands += "|@" + coordinate(kTextLeft + kCellWidth * columns[i].offset) + coordinate(y);
    commands += ripEscaped(cells[i]);
  }
  return commands;
}

}  // namespace

std::string ripList(const Settings& settings, const std::vector<CallerFields>& callers) {
  std::vector<CallerFields> shownCallers = shownInList(callers);
  ListColumns columns = listColumns(shownCallers);
  std::size_t shown = shownCallers.size();
  int rows = static_cast<int>(std::max<std::size_t>(shown, 1));
  int boxBottom = kHeadingY + kRowPitch * (rows + 1) + 2;
  int buttonTop = boxBottom + 8;
  int buttonBottom = buttonTop + 20;
  int frameBottom = buttonBottom + 6;

  BulletinWriter out;
  out.line("\f");
  out.line("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8" + coordinate(frameBottom) + "|c0B|S0B02|F0U190D");
  out.line("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@5311The Last Callers To|c0D");
  out.writeText("!|Y03000100|@5V1V");
  out.spaces(12L - static_cast<long>(settings.bbsName.size() / 2));
  out.writeText(ripEscaped(settings.bbsName));
  out.line("|c09|R" + coordinate(44) + coordinate(kBoxTop) + coordinate(596) + coordinate(boxBottom) + "|B" +
           coordinate(45) + coordinate(kBoxTop + 1) + coordinate(595) + coordinate(boxBottom - 1));
  out.line("!|c0E|Y00000100" + rowCommands(listHeadings(columns), columns, kHeadingY) + "|c0B");
  int y = kHeadingY;
  for (const CallerFields& caller : shownCallers) {
    out.line("!" + rowCommands(listCells(caller, columns), columns, y += kRowPitch));
  }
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
