// A caller's cells in the list of the last callers.

#include <algorithm>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/list_bulletins.h"

namespace briskole {

namespace {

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

// The speed's cell: the sysop's label for it, else the number.
ListCell speedCell(std::string_view label, float bpsRate) {
  if (!label.empty()) return harmlessCell(label, kListColumns[3]);
  return numberCell(BulletinWriter::maskedNumber(bpsRate, "##,###"), 3);
}

}  // namespace

ListCells listCells(const CallerFields& caller) {
  return {
      callerNumberCell(caller.callerNumber),
      harmlessCell(caller.callerName, kListColumns[1]),
      harmlessCell(caller.location, kListColumns[2]),
      speedCell(caller.speedLabel, caller.bpsRate),
      harmlessCell(caller.logonTime, kListColumns[4]),
      ListCell(std::string_view(caller.newUserYesNo).substr(0, static_cast<std::size_t>(kListColumns[5].width))),
  };
}

ListCells listCells(const CallerRecord& record, const std::vector<SpeedLabel>& speedLabels) {
  const float bpsRate = bpsRateOf(record);
  return {
      callerNumberCell(record.callerNumber),
      harmlessCell(pascalText(record.callerName), kListColumns[1]),
      harmlessCell(pascalText(record.location), kListColumns[2]),
      speedCell(speedLabelOf(record, bpsRate, speedLabels), bpsRate),
      harmlessCell(pascalText(record.logonTime), kListColumns[4]),
      ListCell(record.newUserFlag > 0 ? "Yep!" : "Nope"),
  };
}

std::vector<ListCells> listCellsOf(const std::vector<CallerFields>& callers) {
  std::vector<ListCells> cells;
  cells.reserve(callers.size());
  for (const CallerFields& caller : callers) cells.push_back(listCells(caller));
  return cells;
}

std::string ripList(const Settings& settings, const std::vector<CallerFields>& callers) {
  return listFile(kLastCallersList, ArtForm::rip, settings, listCellsOf(callers));
}
std::string ansiList(const Settings& settings, const std::vector<CallerFields>& callers) {
  return listFile(kLastCallersList, ArtForm::ans, settings, listCellsOf(callers));
}
std::string asciiList(const Settings& settings, const std::vector<CallerFields>& callers) {
  return listFile(kLastCallersList, ArtForm::asc, settings, listCellsOf(callers));
}

}  // namespace briskole
