// The plain code-page-437 form of a list: a frame with the list's title
// and the board's name, a heading row and one row an entry. With the most
// rows it fills a 25-row screen without scrolling, the BBS's pause code
// included.

#include <string>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/list_forms.h"

namespace briskole {
namespace {

constexpr std::string_view kIndent = "     ";

// A row of the frame: the indent, `left`, kListRowWidth of `fill` and
// `right`.
void writeFrameRow(BulletinWriter& out, char left, char fill, char right) {
  out.writeText(kIndent);
  out.writeByte(left);
  out.repeat(kListRowWidth, fill);
  out.writeByte(right);
  out.endLine();
}

// `inside` between the frame's sides, as a line.
void writeFramedRow(BulletinWriter& out, const ListRow& inside) {
  out.writeText(kIndent);
  out.writeByte('\xBA');
  out.writeText(std::string_view(inside.data(), inside.size()));
  out.writeByte('\xBA');
  out.endLine();
}

}  // namespace

std::string asciiListTable(const ListLayout& list, const Settings& settings) {
  // Top, middle and bottom, left and right: a panel's frame has single
  // lines between double sides, a box's double lines all round.
  bool box = list.kind.look == ListLook::box;
  const char* corners = box ? "\xC9\xBB\xCC\xB9\xC8\xBC" : "\xD6\xB7\xC7\xB6\xD3\xBD";
  char line = box ? '\xCD' : '\xC4';
  BulletinWriter out;
  out.reserve(4096);
  out.line("%CL");
  writeFrameRow(out, corners[0], line, corners[1]);
  writeFramedRow(out, centredRow(list.kind.title));
  writeFramedRow(out, centredRow(settings.bbsName));
  writeFrameRow(out, corners[2], line, corners[3]);
  writeFramedRow(out, listRowBytes(listHeadings(list.kind.columns), list.columns));
  for (const ListCells& row : list.shown) writeFramedRow(out, listRowBytes(row, list.columns));
  if (list.shown.empty()) writeFramedRow(out, centredRow(list.kind.none));
  writeFrameRow(out, corners[4], line, corners[5]);
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
