#pragma once
// Turns the screen model into escape sequences for a terminal, sending only
// the rows and cells that changed since the last refresh.

#include <array>
#include <string>

#include "base/text_charset.h"
#include "console/screen_model.h"

namespace briskole {

class Renderer {
 public:
  // The bytes that bring a terminal of `rows` x `cols` from what it showed
  // after the last call to what `model` holds. Draws into the top-left
  // 80x25 only, with autowrap off while drawing, and ends with the cursor
  // at the model's cursor, visible.
  std::string refresh(const ScreenModel& model, int rows, int cols);
  // The next refresh draws every cell, whatever the terminal shows now.
  void invalidate() { valid_ = false; }
  // How the cells' glyphs are sent: UTF-8 (the default) or CP437 bytes.
  void setCharset(Charset charset) {
    charset_ = charset;
    valid_ = false;
  }

  // Sequence that selects the colours of `attr` (foreground, background, blink).
  static std::string sgr(unsigned char attr);

 private:
  std::array<Cell, ScreenModel::kRows * ScreenModel::kCols> shown_{};
  bool valid_ = false;
  Charset charset_ = Charset::utf8;
  int lastRows_ = 0;
  int lastCols_ = 0;
};

}  // namespace briskole
