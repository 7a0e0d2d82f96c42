#pragma once
// The cells of a screen with glyph, colours and brightness: a display file
// played by the program's own player, or what tmux shows read back.

#include <string>
#include <string_view>
#include <vector>

namespace briskole::testing {

struct ScreenCell {
  char32_t ch = U' ';
  int fg = 7;  // ANSI colour 0-7 (30-37)
  int bg = 0;  // ANSI colour 0-7 (40-47)
  bool bright = false;        // SGR 1
  bool brightColour = false;  // SGR 90-97
  bool blink = false;
  bool written = false;
  // In the terminal's own colours (SGR 0, 39, 49), not in colours a program chose.
  bool defaultFg = true;
  bool defaultBg = true;
  // The PC attribute this cell stands for (foreground 0-15, background 0-7, blink).
  int pcAttribute() const;
};

class AnsiScreen {
 public:
  AnsiScreen(int rows = 25, int cols = 80);

  // Plays code-page-437 bytes on a fresh 80x25 screen with the program's
  // ANSI-BBS player (screen/ansi_player.h), the one reading of display files.
  void playCp437(std::string_view bytes);
  // Reads `tmux capture-pane -e -p` output: one UTF-8 line per row.
  void readCapture(std::string_view capture);

  const ScreenCell& at(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  // The glyphs of `length` cells from (row, col), as UTF-8.
  std::string text(int row, int col, int length) const;
  // The whole row, trailing blanks removed.
  std::string row(int row) const;
  // Number of lines fed to `playCp437` that scrolled the screen.
  int scrolls() const { return scrolls_; }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

 private:
  void put(char32_t ch);
  void sgr(const std::vector<int>& params);
  void lineFeed();

  int rows_, cols_;
  std::vector<ScreenCell> cells_;
  int row_ = 1, col_ = 1;
  int savedRow_ = 1, savedCol_ = 1;
  ScreenCell pen_;
  int scrolls_ = 0;
};

// The UTF-8 text of code-page-437 bytes, each byte as its glyph, for
// comparing with what a terminal shows.
std::string utf8(std::string_view cp437);

}  // namespace briskole::testing
