/*
 * Lays callers out as rows of fixed width for the list. The callers are first cut to those shown,
 * the column widths are worked out from them, and the same widths then go to the cells, the
 * headings and the rows. Using one set of columns throughout is what keeps headings and numbers in
 * line.
 */
#include <algorithm>

#include "bulletin/bulletin_writer.h"
#include "bulletin/caller_text.h"
#include "bulletin/list_bulletins.h"
#include "config/own_settings.h"

namespace briskole {
namespace {

// The number as the list shows it: sign, digits and a comma between groups
// of three.
std::size_t shownWidth(std::int32_t number) {
  // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
  std::int64_t wide = number;
  std::size_t digits = std::to_string(wide < 0 ? -wide : wide).size();
  // 1799000 has 7 digits and 6 / 3 = 2 commas, so 9 places; -999999 takes 6 + 1 + 1 = 8.
  return digits + (digits - 1) / 3 + (wide < 0 ? 1 : 0);
}

}  // namespace

std::vector<CallerFields> shownInList(const std::vector<CallerFields>& callers) {
  std::size_t shown = std::min(callers.size(), static_cast<std::size_t>(kListCountMax));
  return std::vector<CallerFields>(callers.begin(), callers.begin() + static_cast<std::ptrdiff_t>(shown));
}

ListColumns listColumns(const std::vector<CallerFields>& shown) {
  ListColumns columns = kListColumns;
  int widest = columns[0].width;
  for (const CallerFields& caller : shown) widest = std::max(widest, static_cast<int>(shownWidth(caller.callerNumber)));
  // Never negative, as the search starts from the usual width. With 1,799,000 it is 2: the name
  // starts two places later and is two shorter, so its right edge stays.
  int extra = widest - columns[0].width;
  columns[0].width += extra;
  columns[1].offset += extra;
  columns[1].width -= extra;
  return columns;
}

// `columns` must have been measured with this caller among them, or its number may not fit the
// mask.
ListCells listCells(const CallerFields& caller, const ListColumns& columns) {
  CallerFields f = harmlessFields(caller);
  const int numberWidth = columns[0].width;
  ListCells cells = {
      // Only the width of a mask counts once the number fits it.
      BulletinWriter::maskedText(f.callerNumber, numberWidth == 7 ? std::string("###,###")
                                                                  : std::string(static_cast<std::size_t>(numberWidth), '#')),
      f.callerName,
      f.location,
      BulletinWriter::maskedText(f.bpsRate, "##,###"),
      f.logonTime,
      f.newUserYesNo,
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].resize(std::min(cells[i].size(), static_cast<std::size_t>(columns[i].width)));
  }
  return cells;
}

ListCells listHeadings(const ListColumns& columns) {
  ListCells cells;
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = columns[i].heading;
  // Over the numbers, which stand at the right of their column.
  std::size_t numberWidth = static_cast<std::size_t>(columns[0].width);
  // The test also keeps the subtraction from wrapping below zero.
  if (cells[0].size() < numberWidth) cells[0].insert(0, numberWidth - cells[0].size(), ' ');
  return cells;
}

std::string listRow(const ListCells& cells, const ListColumns& columns) {
  std::string row(kListRowWidth, ' ');
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t width = std::min(cells[i].size(), static_cast<std::size_t>(columns[i].width));
    // Replaces as many bytes as it writes, so the row keeps its length and short cells leave their
    // blanks.
    row.replace(static_cast<std::size_t>(columns[i].offset), width, cells[i], 0, width);
  }
  return row;
}

}  // namespace briskole
