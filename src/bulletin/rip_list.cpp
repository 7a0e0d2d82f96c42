// The RIPscrip form of a list: one scene in the bulletin's manner, a
// framed panel with the list's title over the board's name, a box with a
// heading row and one row an entry in the 8x8 font, so that the columns
// line up, then a Continue button and the credit line. The frame grows
// with the number of rows.

#include <algorithm>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_forms.h"

namespace briskole {
namespace {

// Screen positions, in pixels of the 640x350 RIP screen: the rows' box,
// the heading row and the pitch of the rows.
constexpr int kBoxTop = 100;
constexpr int kHeadingY = 104;
constexpr int kRowPitch = 11;
constexpr int kTextLeft = 52;
constexpr int kCellWidth = 8;
constexpr int kTitleY = 37;

// Two base-36 digits, as RIPscrip writes a coordinate.
std::string coordinate(int value) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {kDigits[value / 36 % 36], kDigits[value % 36]};
}

// The text command of each cell of a row at `y`; empty cells are left out.
std::string rowCommands(const ListCells& cells, const std::vector<ListColumn>& columns, int y) {
  std::string commands;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (cells[i].empty()) continue;
    commands += "|@" + coordinate(kTextLeft + kCellWidth * columns[i].offset) + coordinate(y);
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // Blanks need no escape.
    if (columns[i].numbers) commands.append(room - width, ' ');
    appendRipEscaped(commands, cells[i].view().substr(0, width));
  }
  return commands;
}

}  // namespace

std::string ripListTable(const ListLayout& list, const Settings& settings) {
  // The box holds one row at least: the line that says there is nobody yet.
  int rows = static_cast<int>(std::max<std::size_t>(list.shown.size(), 1));
  int boxBottom = kHeadingY + kRowPitch * (rows + 1) + 2;
  int buttonTop = boxBottom + 8;
  int buttonBottom = buttonTop + 20;
  int frameBottom = buttonBottom + 6;

  BulletinWriter out;
  out.line("\f");
  out.line("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8" + coordinate(frameBottom) + "|c0B|S0B02|F0U190D");
  out.writeText("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@" + coordinate(list.kind.ripTitleX) + coordinate(kTitleY));
  out.writeText(list.kind.title);
  out.line("|c0D");
  // The board's name centred roughly below the title.
  out.writeText("!|Y03000100|@5V1V");
  out.spaces(12L - static_cast<long>(settings.bbsName.size() / 2));
  out.writeRipEscaped(settings.bbsName);
  out.line("|c09|R" + coordinate(44) + coordinate(kBoxTop) + coordinate(596) + coordinate(boxBottom) + "|B" +
           coordinate(45) + coordinate(kBoxTop + 1) + coordinate(595) + coordinate(boxBottom - 1));

  out.line("!|c0E|Y00000100" + rowCommands(listHeadings(list.kind.columns), list.columns, kHeadingY) + "|c0B");
  int y = kHeadingY;
  for (const ListCells& row : list.shown) out.line("!" + rowCommands(row, list.columns, y += kRowPitch));
  if (list.shown.empty()) {
    out.line("!|@" + coordinate(kTextLeft + kCellWidth * list.columns[1].offset) + coordinate(y + kRowPitch) +
             std::string(list.kind.none));
  }

  out.line("!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73" + coordinate(buttonTop) + "AP" +
           coordinate(buttonBottom) + "0000<>Continue<>y");
  out.line("!|c08|Y02000500|@0K" + coordinate(frameBottom) + "Created by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
