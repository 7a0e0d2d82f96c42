// The plain code-page-437 list: the double frame of the ASCII bulletin, a
// heading row and one row a caller. With the most callers it fills a
// 25-row screen without scrolling, the BBS's pause code included.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/list_bulletins.h"
#include "config/own_settings.h"

namespace briskole {
namespace {

constexpr std::string_view kIndent = "     ";
constexpr std::size_t kFrameWidth = kIndent.size() + kListRowWidth + 2;

// A row of the frame: the indent, the left edge, kListRowWidth of `fill`
// and the right edge; the same in every list, so made when the program is
// built.
struct FrameRow {
  char bytes[kFrameWidth];
  constexpr std::string_view view() const { return std::string_view(bytes, sizeof bytes); }
};

constexpr FrameRow frameRow(char left, char fill, char right) {
  FrameRow row{};
  for (char& c : row.bytes) c = fill;
  for (std::size_t i = 0; i < kIndent.size(); ++i) row.bytes[i] = ' ';
  row.bytes[kIndent.size()] = left;
  row.bytes[kFrameWidth - 1] = right;
  return row;
}

constexpr FrameRow kTopBorder = frameRow('\xD6', '\xC4', '\xB7');
constexpr FrameRow kSeparator = frameRow('\xC7', '\xC4', '\xB6');
constexpr FrameRow kBottomBorder = frameRow('\xD3', '\xC4', '\xBD');

// `inside` (kListRowWidth bytes at most) between the edges, as a line.
void writeFramedRow(BulletinWriter& out, std::string_view inside) {
  FrameRow row = frameRow('\xBA', ' ', '\xBA');
  std::memcpy(row.bytes + kIndent.size() + 1, inside.data(), std::min<std::size_t>(inside.size(), kListRowWidth));
  out.line(row.view());
}

// `text` centred in the frame, cut to it.
void writeCentredRow(BulletinWriter& out, std::string_view text) {
  text = text.substr(0, kListRowWidth);
  char row[kListRowWidth];
  std::memset(row, ' ', sizeof row);
  std::memcpy(row + (kListRowWidth - text.size()) / 2, text.data(), text.size());
  writeFramedRow(out, std::string_view(row, sizeof row));
}

}  // namespace

std::string asciiList(const Settings& settings, const std::vector<ListCells>& callers) {
  BulletinWriter out;
  out.reserve(4096);
  out.line("%CL");
  out.line(kTopBorder.view());
  writeCentredRow(out, "The Last Callers To");
  writeCentredRow(out, settings.bbsName);
  out.line(kSeparator.view());
  const ListColumns columns = listColumns(callers);
  ListRow headings = listRowBytes(listHeadings(), columns);
  writeFramedRow(out, std::string_view(headings.data(), headings.size()));
  std::size_t shown = std::min(callers.size(), static_cast<std::size_t>(kListCountMax));
  for (std::size_t i = 0; i < shown; ++i) {
    ListRow row = listRowBytes(callers[i], columns);
    writeFramedRow(out, std::string_view(row.data(), row.size()));
  }
  if (shown == 0) writeCentredRow(out, kNoCallersText);
  out.line(kBottomBorder.view());
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
