// The rows the three lists share: a caller's cells, the headings, and the
// cells laid out in the columns of a row.

#include <algorithm>

#include "bulletin/bulletin_writer.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_bulletins.h"

namespace briskole {

ListCells listCells(const CallerFields& caller) {
  CallerFields f = harmlessFields(caller);
  ListCells cells = {
      BulletinWriter::maskedText(f.callerNumber, "###,###"),
      f.callerName,
      f.location,
      BulletinWriter::maskedText(f.bpsRate, "##,###"),
      f.logonTime,
      f.newUserYesNo,
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].resize(std::min(cells[i].size(), static_cast<std::size_t>(kListColumns[i].width)));
  }
  return cells;
}

ListCells listHeadings() {
  ListCells cells;
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = kListColumns[i].heading;
  return cells;
}

std::string listRow(const ListCells& cells) {
  std::string row(kListRowWidth, ' ');
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t width = std::min(cells[i].size(), static_cast<std::size_t>(kListColumns[i].width));
    row.replace(static_cast<std::size_t>(kListColumns[i].offset), width, cells[i], 0, width);
  }
  return row;
}

}  // namespace briskole
