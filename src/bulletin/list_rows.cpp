// The rows the three lists share: a caller's cells, the headings, and the
// cells laid out in the columns of a row.

#include <algorithm>
#include <cstring>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_bulletins.h"
#include "config/own_settings.h"

namespace briskole {

namespace {

// `text` cut to the column's width and made harmless (harmless() keeps the
// length, so only the bytes shown need to be looked at).
ListCell harmlessCell(std::string_view text, std::size_t column) {
  ListCell cell(text.substr(0, static_cast<std::size_t>(kListColumns[column].width)));
  makeHarmless(cell.data(), cell.size());
  return cell;
}

// A masked number cut to its column: a number too long keeps its "%".
ListCell numberCell(const BulletinWriter::MaskedNumber& masked, std::size_t column) {
  return ListCell(masked.view().substr(0, static_cast<std::size_t>(kListColumns[column].width)));
}

// The caller number as the list shows it: in its column's mask, or, when
// it is too long for that, whole (sign, digits and a comma between groups
// of three), for a column made as wide as it.
ListCell callerNumberCell(std::int32_t number) {
  static constexpr std::string_view kWidest = "##############";  // -2,147,483,648
  std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
  std::size_t digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  std::size_t shown = digits + (digits - 1) / 3 + (number < 0 ? 1 : 0);
  // Only the width of a mask counts once the number fits it.
  return ListCell(
      BulletinWriter::maskedNumber(number, shown <= 7 ? std::string_view("###,###") : kWidest.substr(0, shown)).view());
}

}  // namespace

ListCells listCells(const CallerFields& caller) {
  return {
      callerNumberCell(caller.callerNumber),
      harmlessCell(caller.callerName, 1),
      harmlessCell(caller.location, 2),
      numberCell(BulletinWriter::maskedNumber(caller.bpsRate, "##,###"), 3),
      harmlessCell(caller.logonTime, 4),
      ListCell(std::string_view(caller.newUserYesNo).substr(0, static_cast<std::size_t>(kListColumns[5].width))),
  };
}

ListCells listCells(const CallerRecord& record) {
  return {
      callerNumberCell(record.callerNumber),
      harmlessCell(pascalText(record.callerName), 1),
      harmlessCell(pascalText(record.location), 2),
      numberCell(BulletinWriter::maskedNumber(bpsRateOf(record), "##,###"), 3),
      harmlessCell(pascalText(record.logonTime), 4),
      ListCell(record.newUserFlag > 0 ? "Yep!" : "Nope"),
  };
}

std::vector<ListCells> listCellsOf(const std::vector<CallerFields>& callers) {
  std::vector<ListCells> cells;
  std::size_t shown = std::min(callers.size(), static_cast<std::size_t>(kListCountMax));
  cells.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) cells.push_back(listCells(callers[i]));
  return cells;
}

std::string ripList(const Settings& settings, const std::vector<CallerFields>& callers) {
  return ripList(settings, listCellsOf(callers));
}
std::string ansiList(const Settings& settings, const std::vector<CallerFields>& callers) {
  return ansiList(settings, listCellsOf(callers));
}
std::string asciiList(const Settings& settings, const std::vector<CallerFields>& callers) {
  return asciiList(settings, listCellsOf(callers));
}

ListCells listHeadings() {
  ListCells cells;
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = kListColumns[i].heading;
  return cells;
}

ListColumns listColumns(const std::vector<ListCells>& shown) {
  ListColumns columns = kListColumns;
  int widest = columns[0].width;
  std::size_t count = std::min(shown.size(), static_cast<std::size_t>(kListCountMax));
  for (std::size_t i = 0; i < count; ++i) widest = std::max(widest, static_cast<int>(shown[i][0].size()));
  int extra = widest - columns[0].width;
  columns[0].width += extra;
  columns[1].offset += extra;
  columns[1].width -= extra;
  return columns;
}

ListRow listRowBytes(const ListCells& cells, const ListColumns& columns) {
  ListRow row;
  row.fill(' ');
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // The numbers of a widened column stand at its right, as the masks put them.
    std::size_t at = static_cast<std::size_t>(columns[i].offset) + (i == 0 ? room - width : 0);
    std::memcpy(row.data() + at, cells[i].data(), width);
  }
  return row;
}

std::string listRow(const ListCells& cells, const ListColumns& columns) {
  ListRow row = listRowBytes(cells, columns);
  return std::string(row.data(), row.size());
}

}  // namespace briskole
