/*
 * Turns entries into rows of cells and hands them to the writer of the wanted form. listOrArtFile
 * picks the sysop's templates or the built-in table; the table goes through listFile, which fits
 * the columns to the rows shown before a writer sees them. Text may be cut twice: by harmlessCell
 * to the width in the column it is given, then by listRowBytes to the width listColumns left.
 */
#include "bulletin/list_table.h"

#include "bulletin/caller_text.h"
#include "bulletin/list_forms.h"

namespace briskole {

ListCell harmlessCell(std::string_view text, const ListColumn& column) {
  // harmless() keeps the length, so only the bytes shown need to be looked at.
  ListCell cell(text.substr(0, static_cast<std::size_t>(column.width)));
  makeHarmless(cell.data(), cell.size());
  return cell;
}

std::vector<ListColumn> listColumns(const ListKind& kind, const std::vector<ListCells>& rows) {
  std::vector<ListColumn> columns(kind.columns.begin(), kind.columns.end());
  std::size_t shown = std::min(rows.size(), kind.most);
  // The last column never widens, as it has no neighbour to take room from.
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
    if (!columns[i].numbers) continue;
    int widest = columns[i].width;
    for (std::size_t row = 0; row < shown; ++row) widest = std::max(widest, static_cast<int>(rows[row][i].size()));
    // The neighbour gives up at most its whole width, so its right edge stays put: a 9-byte number
    // in a column of 7 moves the next column 2 to the right and makes it 2 narrower.
    int extra = std::min(widest - columns[i].width, columns[i + 1].width);
    columns[i].width += extra;
    columns[i + 1].offset += extra;
    columns[i + 1].width -= extra;
  }
  return columns;
}

ListCells listHeadings(std::span<const ListColumn> columns) {
  ListCells cells;
  for (std::size_t i = 0; i < columns.size(); ++i) cells[i] = columns[i].heading;
  return cells;
}

ListRow listRowBytes(const ListCells& cells, std::span<const ListColumn> columns) {
  ListRow row;
  row.fill(' ');
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // Numbers end at the right edge: "512" in a column of 7 starts 4 cells in.
    std::size_t at = static_cast<std::size_t>(columns[i].offset) + (columns[i].numbers ? room - width : 0);
    // Nothing checks the row's end here, so offset plus width must stay within kListRowWidth.
    std::memcpy(row.data() + at, cells[i].data(), width);
  }
  return row;
}

std::string listRow(const ListCells& cells, std::span<const ListColumn> columns) {
  ListRow row = listRowBytes(cells, columns);
  return std::string(row.data(), row.size());
}

ListRow centredRow(std::string_view text) {
  text = text.substr(0, kListRowWidth);
  ListRow row;
  row.fill(' ');
  // An odd blank goes to the right: 10 bytes get 28 before and 29 after.
  std::memcpy(row.data() + (kListRowWidth - text.size()) / 2, text.data(), text.size());
  return row;
}

std::string listFile(const ListKind& kind, ArtForm form, const Settings& settings, const std::vector<ListCells>& rows) {
  // The layout only refers to `kind` and `rows`, so it must not outlive this call.
  ListLayout list{kind, listColumns(kind, rows), std::span(rows).first(std::min(rows.size(), kind.most))};
  switch (form) {
    case ArtForm::rip: return ripListTable(list, settings);
    case ArtForm::ans: return ansiListTable(list, settings);
    case ArtForm::asc: return asciiListTable(list, settings);
  }
  return {};
}

std::string listOrArtFile(const ListKind& kind, const std::optional<ListArt>& art, ArtForm form,
                          const Settings& settings, std::size_t count, const EntryCells& cells,
                          const EntryCodes& codes) {
  std::size_t shown = std::min(count, kind.most);
  if (art) {
    std::vector<ArtValues> values;
    values.reserve(shown);
    // Positions count from 1, and the total passed is the entries shown, not `count`.
    for (std::size_t i = 0; i < shown; ++i) values.push_back(codes(i, i + 1, shown));
    return artListOfCodes(*art, form, settings, values);
  }
  std::vector<ListCells> rows;
  rows.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) rows.push_back(cells(i));
  return listFile(kind, form, settings, rows);
}

}  // namespace briskole
