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

constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Two base-36 digits, as RIPscrip writes a coordinate.
void writeCoordinate(BulletinWriter& out, int value) {
  const char digits[2] = {kBase36[value / 36 % 36], kBase36[value % 36]};
  out.writeText(std::string_view(digits, 2));
}

// The text command of each cell of a row at `y`; empty cells are left out.
void writeRowCommands(BulletinWriter& out, const ListCells& cells, const std::vector<ListColumn>& columns, int y) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (cells[i].empty()) continue;
    int x = kTextLeft + kCellWidth * columns[i].offset;
    const char command[6] = {'|', '@', kBase36[x / 36 % 36], kBase36[x % 36], kBase36[y / 36 % 36], kBase36[y % 36]};
    out.writeText(std::string_view(command, sizeof command));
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
  int boxBottom = kHeadingY + kRowPitch * (rows + 1) + 2;
  int buttonTop = boxBottom + 8;
  int buttonBottom = buttonTop + 20;
  int frameBottom = buttonBottom + 6;

  BulletinWriter out;
  out.reserve(4096);
  out.line("\f");
  out.writeText("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8");
  writeCoordinate(out, frameBottom);
  out.line("|c0B|S0B02|F0U190D");
  out.writeText("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@");
  writeCoordinate(out, list.kind.ripTitleX);
  writeCoordinate(out, kTitleY);
  out.writeText(list.kind.title);
  out.line("|c0D");
  // The board's name centred roughly below the title.
  out.writeText("!|Y03000100|@5V1V");
  out.spaces(12L - static_cast<long>(settings.bbsName.size() / 2));
  out.writeRipEscaped(settings.bbsName);
  out.writeText("|c09|R");
  for (int value : {44, kBoxTop, 596, boxBottom}) writeCoordinate(out, value);
  out.writeText("|B");
  for (int value : {45, kBoxTop + 1, 595, boxBottom - 1}) writeCoordinate(out, value);
  out.endLine();

  out.writeText("!|c0E|Y00000100");
  writeRowCommands(out, listHeadings(list.kind.columns), list.columns, kHeadingY);
  out.line("|c0B");
  int y = kHeadingY;
  for (const ListCells& row : list.shown) {
    out.writeByte('!');
    writeRowCommands(out, row, list.columns, y += kRowPitch);
    out.endLine();
  }
  if (list.shown.empty()) {
    out.writeText("!|@");
    writeCoordinate(out, kTextLeft + kCellWidth * list.columns[1].offset);
    writeCoordinate(out, y + kRowPitch);
    out.line(list.kind.none);
  }

  out.writeText("!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73");
  writeCoordinate(out, buttonTop);
  out.writeText("AP");
  writeCoordinate(out, buttonBottom);
  out.line("0000<>Continue<>y");
  out.writeText("!|c08|Y02000500|@0K");
  writeCoordinate(out, frameBottom);
  out.line("Created by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
