// The RIPscrip form of a list: one scene in the bulletin's manner, a
// framed panel with the list's title over the board's name, a box with a
// heading row and one row an entry in the 8x8 font, so that the columns
// line up, then a Continue button and the credit line. The frame grows
// with the number of rows, and stays above the text window, where the BBS
// writes its pause and its prompt: the rows close up for a long list.

#include <algorithm>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_forms.h"
#include "bulletin/rip_lines.h"

namespace briskole {
namespace {

// Screen positions, in pixels of the 640x350 RIP screen: the rows' box,
// the heading row, the pitch of the rows as long as they fit it, and the
// 8x8 font's own height, which they close up to.
constexpr int kBoxTop = 100;
constexpr int kHeadingY = 104;
constexpr int kRowPitch = 11;
constexpr int kTextLeft = 52;
constexpr int kCellWidth = 8;
constexpr int kTitleY = 37;
// Below the rows' box: the button's gap and height, and the frame's gap.
constexpr int kBelowBox = 2 + 8 + 20 + 6;
// The text window's top (row 36 of the 8x8 rows), and the credit line's
// height in the small font at size 5, which stands on the frame's bottom.
constexpr int kTextWindowTop = 36 * 8;
constexpr int kCreditHeight = 12;

// The pitch of `rows` rows under the heading: kRowPitch while the credit
// line still ends above the text window, closer for a longer list.
int rowPitch(int rows) {
  int room = kTextWindowTop - 1 - kCreditHeight - kHeadingY - kBelowBox;
  return std::min(kRowPitch, room / (rows + 1));
}

// The text command of each cell of a row at `y`; empty cells are left out.
void writeRowCommands(BulletinWriter& out, const ListCells& cells, const std::vector<ListColumn>& columns, int y) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (cells[i].empty()) continue;
    out.ripTextAt(kTextLeft + kCellWidth * columns[i].offset, y);
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // Blanks need no escape.
    if (columns[i].numbers) out.repeat(room - width, ' ');
    out.writeRipEscaped(cells[i].view().substr(0, width));
  }
}

}  // namespace

std::string ripListTable(const ListLayout& list, const Settings& settings) {
  // The box holds one row at least: the line that says there is nobody yet.
  int rows = static_cast<int>(std::max<std::size_t>(list.shown.size(), 1));
  int pitch = rowPitch(rows);
  int boxBottom = kHeadingY + pitch * (rows + 1) + 2;
  int buttonTop = boxBottom + 8;
  int buttonBottom = buttonTop + 20;
  int frameBottom = buttonBottom + 6;

  BulletinWriter out;
  out.reserve(4096);
  out.line("\f");
  out.writeText("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8");
  out.ripNumber(frameBottom);
  out.line("|c0B|S0B02|F0U190D");
  out.writeText("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@");
  out.ripNumber(list.kind.ripTitleX);
  out.ripNumber(kTitleY);
  out.writeText(list.kind.title);
  out.line("|c0D");
  // The board's name centred roughly below the title.
  out.writeText("!|Y03000100|@5V1V");
  writeRipBoardName(out, settings.bbsName, centerPadFor(settings.bbsName));
  out.writeText("|c09|R");
  for (int value : {44, kBoxTop, 596, boxBottom}) out.ripNumber(value);
  out.writeText("|B");
  for (int value : {45, kBoxTop + 1, 595, boxBottom - 1}) out.ripNumber(value);
  out.endLine();

  out.writeText("!|c0E|Y00000100");
  writeRowCommands(out, listHeadings(list.kind.columns), list.columns, kHeadingY);
  out.line("|c0B");
  int y = kHeadingY;
  for (const ListCells& row : list.shown) {
    out.writeByte('!');
    writeRowCommands(out, row, list.columns, y += pitch);
    out.endLine();
  }
  if (list.shown.empty()) {
    out.writeByte('!');
    out.ripTextAt(kTextLeft + kCellWidth * list.columns[1].offset, y + pitch);
    out.line(list.kind.none);
  }

  out.writeText("!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73");
  out.ripNumber(buttonTop);
  out.writeText("AP");
  out.ripNumber(buttonBottom);
  out.line("0000<>Continue<>y");
  out.writeText("!|c08|Y02000500|@0K");
  out.ripNumber(frameBottom);
  out.line("Created by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
  return ripLinesWithin(out.release());
}

}  // namespace briskole
