#include "console/renderer.h"

#include <algorithm>

#include "base/cp437.h"
#include "console/terminal.h"

namespace briskole {
namespace {

// PC colour numbers 0-7 in SGR order (SGR: 0 black, 1 red, 2 green, 3 yellow ...).
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

void appendPosition(std::string& out, int row, int col) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, col);
  out += 'H';
}

}  // namespace

std::string Renderer::sgr(unsigned char attr) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  std::string out = "\x1b[0;";
  appendNumber(out, (fg < 8 ? 30 : 90) + kSgrColour[fg & 7]);
  out += ';';
  appendNumber(out, 40 + kSgrColour[bg]);
  if (attr & 0x80) out += ";5";
  out += 'm';
  return out;
}

std::string Renderer::refresh(const ScreenModel& model, int rows, int cols) {
  // A terminal that changed its size has moved or dropped what it showed.
  if (rows != lastRows_ || cols != lastCols_) valid_ = false;
  lastRows_ = rows;
  lastCols_ = cols;
  int drawRows = std::min(rows, ScreenModel::kRows);
  int drawCols = std::min(cols, ScreenModel::kCols);

  std::string out = "\x1b[?25l\x1b[?7l";
  int current = -1;
  for (int row = 1; row <= drawRows; ++row) {
    int first = 0;
    int last = 0;
    for (int col = 1; col <= drawCols; ++col) {
      const Cell& cell = model.cell(row, col);
      Cell& shown = shown_[(row - 1) * ScreenModel::kCols + (col - 1)];
      if (valid_ && cell == shown) continue;
      if (first == 0) first = col;
      last = col;
    }
    if (first == 0) continue;
    appendPosition(out, row, first);
    for (int col = first; col <= last; ++col) {
      const Cell& cell = model.cell(row, col);
      if (cell.attr != current) {
        out += sgr(cell.attr);
        current = cell.attr;
      }
      appendGlyph(out, cell.ch, charset_);
      shown_[(row - 1) * ScreenModel::kCols + (col - 1)] = cell;
    }
  }
  valid_ = true;

  // The console's current colours stay selected, as they would on the PC
  // screen, so that what follows the program appears in them.
  if (current != model.attribute()) out += sgr(model.attribute());
  int cursorRow = std::min(model.cursorRow(), std::max(drawRows, 1));
  int cursorCol = std::min({model.cursorCol(), ScreenModel::kCols, std::max(drawCols, 1)});
  appendPosition(out, cursorRow, cursorCol);
  out += kRestoreSequence;
  return out;
}

}  // namespace briskole
