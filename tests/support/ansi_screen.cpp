/*
 * Keeps a grid of terminal cells for tests to compare, filled in one of two ways. playCp437 runs a
 * display file through the program's player and copies the resulting cells; readCapture parses
 * escape sequences and UTF-8, where sgr changes the pen and put stamps it on each cell with its
 * glyph. Rows and columns count from 1 over one row-by-row vector. Both ways store ANSI colour
 * numbers, which pcAttribute turns back into a PC attribute.
 */
#include "support/ansi_screen.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/utf8.h"
#include "console/screen_model.h"
#include "screen/ansi_player.h"

namespace briskole::testing {
namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to PC
// numbers, and back: the order is its own inverse.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Either kind of brightness adds the same 8, once. Bright cyan on blue is fg 6 and bg 4: 3 + 8 +
// (1 << 4) = 0x1B.
int ScreenCell::pcAttribute() const {
  return kPcColour[fg] + (bright || brightColour ? 8 : 0) + (kPcColour[bg] << 4) + (blink ? 0x80 : 0);
}

std::string utf8(std::string_view cp437) { return toUtf8(cp437); }

AnsiScreen::AnsiScreen(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows * cols) {}

void AnsiScreen::lineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  ++scrolls_;
  // Dropping the top row moves the others up, and the resize adds a blank one at the bottom, so
  // the vector keeps its rows_ * cols_ cells and the cursor stays on the last row.
  cells_.erase(cells_.begin(), cells_.begin() + cols_);
  cells_.resize(rows_ * cols_);
}

void AnsiScreen::put(char32_t ch) {
  // After the last column col_ rests at cols_ + 1, and the wrap waits for the next character.
  // Filling the bottom row therefore doesn't scroll by itself.
  if (col_ > cols_) {
    col_ = 1;
    lineFeed();
  }
  ScreenCell& cell = cells_[(row_ - 1) * cols_ + (col_ - 1)];
  cell = pen_;
  cell.ch = ch;
  cell.written = true;
  ++col_;
}

void AnsiScreen::sgr(const std::vector<int>& params) {
  if (params.empty()) {
    pen_ = ScreenCell{};
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0) pen_ = ScreenCell{};
    else if (p == 1) pen_.bright = true;
    else if (p == 22) pen_.bright = false;
    else if (p == 5) pen_.blink = true;
    else if (p == 25) pen_.blink = false;
    else if (p >= 30 && p <= 37) { pen_.fg = p - 30; pen_.brightColour = false; pen_.defaultFg = false; }
    else if (p == 39) { pen_.fg = 7; pen_.brightColour = false; pen_.defaultFg = true; }
    else if (p >= 40 && p <= 47) { pen_.bg = p - 40; pen_.defaultBg = false; }
    else if (p == 49) { pen_.bg = 0; pen_.defaultBg = true; }
    else if (p >= 90 && p <= 97) { pen_.fg = p - 90; pen_.brightColour = true; pen_.defaultFg = false; }
    else if (p >= 100 && p <= 107) { pen_.bg = p - 100; pen_.defaultBg = false; }
    else if ((p == 38 || p == 48) && i + 1 < params.size()) {
      // 256 colours (5;n) or RGB (2;r;g;b): an RGB colour is kept as white or black.
      bool indexed = params[i + 1] == 5;
      // 38;5;12 gives n = 12: colour 12 & 7 = 4, and bright because 12 is at least 8.
      int n = indexed && i + 2 < params.size() ? params[i + 2] : 7;
      if (p == 38) {
        pen_.fg = n & 7;
        pen_.brightColour = indexed && n >= 8;
        pen_.defaultFg = false;
      } else {
        pen_.bg = n & 7;
        pen_.defaultBg = false;
      }
      // Skips the operands, the loop's own step taking the 38 or 48. Otherwise the 5 and 1 of
      // 38;5;1 would be read as blink and bold.
      i += indexed ? 2 : 4;
    }
  }
}

// The file goes through the program's own player; its cells become the
// screen's.
void AnsiScreen::playCp437(std::string_view bytes) {
  ScreenModel model;
  AnsiPlayer player(model);
  player.playAll(bytes);
  scrolls_ = player.scrolls();
  row_ = model.cursorRow();
  col_ = model.cursorCol();
  // Only the area both screens share is copied; cells beyond it keep what they held.
  for (int r = 1; r <= std::min(rows_, ScreenModel::kRows); ++r) {
    for (int c = 1; c <= std::min(cols_, ScreenModel::kCols); ++c) {
      const Cell& cell = model.cell(r, c);
      ScreenCell& shown = cells_[(r - 1) * cols_ + (c - 1)];
      shown = ScreenCell{};
      shown.ch = cp437Glyph(cell.ch);
      shown.fg = kPcColour[cell.attr & 0x07];
      shown.bright = (cell.attr & 0x08) != 0;
      shown.bg = kPcColour[(cell.attr >> 4) & 0x07];
      shown.blink = (cell.attr & 0x80) != 0;
      shown.written = player.drawn(r, c);
      shown.defaultFg = shown.defaultBg = false;
    }
  }
}

void AnsiScreen::readCapture(std::string_view capture) {
  for (auto& cell : cells_) cell = ScreenCell{};
  row_ = 1;
  col_ = 1;
  pen_ = ScreenCell{};
  std::size_t i = 0;
  while (i < capture.size() && row_ <= rows_) {
    unsigned char b = static_cast<unsigned char>(capture[i]);
    // Moves down without lineFeed, so a capture never scrolls, and the pen carries its colours
    // into the next row.
    if (b == '\n') {
      ++row_;
      col_ = 1;
      ++i;
      continue;
    }
    if (b == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::vector<int> params;
      // -1 means no digit yet: an empty parameter before a semicolon counts as 0, while a bare
      // ESC[m leaves the list empty, which sgr takes as a reset.
      int current = -1;
      std::size_t j = i + 2;
      for (; j < capture.size() && ((capture[j] >= '0' && capture[j] <= '9') || capture[j] == ';'); ++j) {
        if (capture[j] == ';') {
          params.push_back(current < 0 ? 0 : current);
          current = -1;
        } else {
          current = (current < 0 ? 0 : current * 10) + (capture[j] - '0');
        }
      }
      if (current >= 0) params.push_back(current);
      if (j < capture.size() && capture[j] == 'm') sgr(params);
      i = j + 1;
      continue;
    }
    char32_t cp = b;
    std::size_t length = 1;
    // The lead byte gives the length and the top bits, and each later byte adds six: E2 96 88
    // becomes 0x2, 0x96, then 0x2588.
    if (b >= 0xF0) { cp = b & 0x07; length = 4; }
    else if (b >= 0xE0) { cp = b & 0x0F; length = 3; }
    else if (b >= 0xC0) { cp = b & 0x1F; length = 2; }
    for (std::size_t k = 1; k < length && i + k < capture.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(capture[i + k]) & 0x3F);
    }
    i += length;
    // Characters past the right edge are dropped here, so put doesn't wrap while a capture is
    // read.
    if (col_ <= cols_) put(cp);
  }
}

std::string AnsiScreen::text(int row, int col, int length) const {
  std::string out;
  for (int c = col; c < col + length && c <= cols_; ++c) appendUtf8(out, at(row, c).ch);
  return out;
}

std::string AnsiScreen::row(int r) const {
  std::string out = text(r, 1, cols_);
  std::size_t end = out.find_last_not_of(' ');
  return end == std::string::npos ? "" : out.substr(0, end + 1);
}

}  // namespace briskole::testing
