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
std::string frameRow(char left, char fill, char right) {
  std::string row(kIndent);
  row += left;
  row.append(kListRowWidth, fill);
  row += right;
  return row;
}

// `inside` between the frame's sides, as a line.
void writeFramedRow(BulletinWriter& out, const ListRow& inside) {
  std::string row(kIndent);
  row += '\xBA';
  row.append(inside.data(), inside.size());
  row += '\xBA';
  out.line(row);
}

}  // namespace

std::string asciiListTable(const ListLayout& list, const Settings& settings) {
  // A panel's frame has single lines between double sides, a box's double
  // lines all round.
  bool box = list.kind.look == ListLook::box;
  char line = box ? '\xCD' : '\xC4';
  BulletinWriter out;
  out.line("%CL");
  out.line(box ? frameRow('\xC9', line, '\xBB') : frameRow('\xD6', line, '\xB7'));
  writeFramedRow(out, centredRow(list.kind.title));
  writeFramedRow(out, centredRow(settings.bbsName));
  out.line(box ? frameRow('\xCC', line, '\xB9') : frameRow('\xC7', line, '\xB6'));
  writeFramedRow(out, listRowBytes(listHeadings(list.kind.columns), list.columns));
  for (const ListCells& row : list.shown) writeFramedRow(out, listRowBytes(row, list.columns));
  if (list.shown.empty()) writeFramedRow(out, centredRow(list.kind.none));
  out.line(box ? frameRow('\xC8', line, '\xBC') : frameRow('\xD3', line, '\xBD'));
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
