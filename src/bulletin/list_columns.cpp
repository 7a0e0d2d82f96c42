#include <algorithm>
#include <cstring>

#include "bulletin/bulletin_writer.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_bulletins.h"
#include "config/own_settings.h"

namespace briskole {

ListCells listCells(const CallerFields& caller) {
  // Each text cut to its column first: harmless() keeps the length, so only
  // the bytes shown need to be looked at.
  auto cut = [](std::string_view text, std::size_t column) {
    return text.substr(0, static_cast<std::size_t>(kListColumns[column].width));
  };
  ListCells cells = {
      BulletinWriter::maskedText(caller.callerNumber, "###,###"),
      harmless(cut(caller.callerName, 1)),
      harmless(cut(caller.location, 2)),
      BulletinWriter::maskedText(caller.bpsRate, "##,###"),
      harmless(cut(caller.logonTime, 4)),
      std::string(cut(caller.newUserYesNo, 5)),
  };
  for (std::size_t i : {0, 3}) {
    cells[i].resize(std::min(cells[i].size(), static_cast<std::size_t>(kListColumns[i].width)));
  }
  return cells;
}

ListCells listCells(const CallerRecord& record) {
  auto cut = [](const auto& field, std::size_t column) {
    std::size_t length = std::min<std::size_t>(field[0], field.size() - 1);
    length = std::min(length, static_cast<std::size_t>(kListColumns[column].width));
    return std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length);
  };
  ListCells cells = {
      BulletinWriter::maskedText(record.callerNumber, "###,###"),
      harmless(cut(record.callerName, 1)),
      harmless(cut(record.location, 2)),
      BulletinWriter::maskedText(bpsRateOf(record), "##,###"),
      harmless(cut(record.logonTime, 4)),
      record.newUserFlag > 0 ? "Yep!" : "Nope",
  };
  for (std::size_t i : {0, 3}) {
    cells[i].resize(std::min(cells[i].size(), static_cast<std::size_t>(kListColumns[i].width)));
  }
  return cells;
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
