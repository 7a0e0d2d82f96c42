#pragma once
// A display file played on the 80x25 screen as a caller's ANSI-BBS terminal
// plays it: code-page-437 glyphs; CR, LF, BS and TAB; the cursor moves
// ESC[A B C D H f, ESC[s and ESC[u; ESC[K and ESC[J; ESC[m with bold as
// bright, blink and reverse (and 90-97, bright colours). A glyph in column
// 80 takes the cursor to the next row (unless ESC[?7l turned that off), and a line feed on row 25 scrolls the whole screen. The BBS's
// own codes %CL (clear) and %PA (pause) are read as the BBS reads them, and
// a 1Ah byte ends the file, so a SAUCE record is never shown.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/text_charset.h"
#include "console/screen_model.h"

namespace briskole {

class AnsiPlayer {
 public:
  // Plays into `screen`, from its top-left corner in grey on black.
  explicit AnsiPlayer(ScreenModel& screen);

  enum class Stop { pause, end };
  // Plays `file` from where the last call stopped: up to just after the
  // next %PA (pause), or to its end or its first 1Ah (end). The screen's
  // cursor is left where the terminal's would be.
  Stop play(std::string_view file);
  // Plays the whole file, passing over every %PA.
  void playAll(std::string_view file);

  // Line feeds (and glyphs past the last cell) that scrolled the screen.
  int scrolls() const { return scrolls_; }
  // Whether a glyph of the file stands in the cell (not only a clear).
  bool drawn(int row, int col) const { return drawn_[(row - 1) * ScreenModel::kCols + (col - 1)]; }
  // The colours a glyph written now would have.
  unsigned char attribute() const { return attr_; }

 private:
  void glyph(unsigned char b);
  void lineFeed();
  void sequence(char final, std::string_view params);
  void selectGraphics(std::string_view params);
  unsigned char attributeOfPen() const;
  void clearCells(int fromRow, int fromCol, int toRow, int toCol);
  void place();

  ScreenModel& screen_;
  std::size_t at_ = 0;
  int row_ = 1;
  int col_ = 1;
  int savedRow_ = 1;
  int savedCol_ = 1;
  int foreground_ = 7;  // ANSI order, 0-7
  int background_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  bool brightColour_ = false;  // 90-97
  unsigned char attr_ = 0x07;  // the PC's colours of the pen above
  bool wrap_ = true;
  int scrolls_ = 0;
  std::array<bool, ScreenModel::kRows * ScreenModel::kCols> drawn_{};
};

// The screen as 25 lines of text, each glyph sent in `charset`
// (appendGlyph()), trailing blanks cut, each line ended by LF.
std::string screenText(const ScreenModel& screen, Charset charset = Charset::utf8);

}  // namespace briskole
