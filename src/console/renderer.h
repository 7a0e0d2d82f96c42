#pragma once
// Turns the screen model into escape sequences for a terminal, sending only
// the rows and cells that changed since the last refresh.

#include <string>

#include "base/text_charset.h"
#include "console/screen_diff.h"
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
  void invalidate() { diff_.forget(); }
  // How the cells' glyphs are sent (the one place where a cell's character
  // becomes the terminal's bytes): UTF-8 (the default) or CP437 bytes.
  void setCharset(Charset charset) {
    charset_ = charset;
    diff_.forget();
  }

  // Sequence that selects the colours of `attr` (foreground, background, blink).
  static std::string sgr(unsigned char attr);

 private:
  ScreenDiff diff_;
  Charset charset_ = Charset::utf8;
};

}  // namespace briskole
