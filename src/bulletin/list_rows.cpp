// The rows the three lists share: a caller's cells, the headings, and the
// cells laid out in the columns of a row.

#include <algorithm>
#include <cstring>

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
ListCell numberCell(const std::string& masked, std::size_t column) {
  return ListCell(std::string_view(masked).substr(0, static_cast<std::size_t>(kListColumns[column].width)));
}

template <std::size_t N>
std::string_view fieldText(const std::array<unsigned char, N>& field) {
  std::size_t length = std::min<std::size_t>(field[0], N - 1);
  return std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length);
}

}  // namespace

ListCells listCells(const CallerFields& caller) {
  return {
      numberCell(BulletinWriter::maskedText(caller.callerNumber, "###,###"), 0),
      harmlessCell(caller.callerName, 1),
      harmlessCell(caller.location, 2),
      numberCell(BulletinWriter::maskedText(caller.bpsRate, "##,###"), 3),
      harmlessCell(caller.logonTime, 4),
      ListCell(std::string_view(caller.newUserYesNo).substr(0, static_cast<std::size_t>(kListColumns[5].width))),
  };
}

ListCells listCells(const CallerRecord& record) {
  return {
      numberCell(BulletinWriter::maskedText(record.callerNumber, "###,###"), 0),
      harmlessCell(fieldText(record.callerName), 1),
      harmlessCell(fieldText(record.location), 2),
      numberCell(BulletinWriter::maskedText(bpsRateOf(record), "##,###"), 3),
      harmlessCell(fieldText(record.logonTime), 4),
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

ListRow listRowBytes(const ListCells& cells) {
  ListRow row;
  row.fill(' ');
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t width = std::min(cells[i].size(), static_cast<std::size_t>(kListColumns[i].width));
    std::memcpy(row.data() + kListColumns[i].offset, cells[i].data(), width);
  }
  return row;
}

std::string listRow(const ListCells& cells) {
  ListRow row = listRowBytes(cells);
  return std::string(row.data(), row.size());
}

}  // namespace briskole
