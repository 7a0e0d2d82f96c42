#pragma once
// The console operations every screen of the program uses, on the 80x25
// model. In terminal mode the model is drawn on the terminal; in plain mode
// (output not a terminal) printed text comes out as plain UTF-8 lines.

#include <string>
#include <string_view>
#include <vector>

#include "console/renderer.h"
#include "console/screen_model.h"
#include "console/terminal.h"

namespace briskole {

// Ctrl-C or Ctrl-Break during an answer, or input that ended before one.
class Break {};

class Console {
 public:
  explicit Console(TerminalIo& io);

  bool plain() const { return plain_; }
  ScreenModel& model() { return model_; }
  const ScreenModel& model() const { return model_; }

  void clearScreen() { model_.clear(); }
  void setColour(int foreground) { model_.setColour(foreground); }
  void setColour(int foreground, int background) { model_.setColour(foreground, background); }
  void moveCursor(int row, int col) { model_.moveCursor(row, col); }
  void putCell(int row, int col, unsigned char ch, unsigned char attr) {
    model_.putCell(row, col, ch, attr);
  }
  // Prints `text` at the cursor; a line end unless `endLine` is false.
  void print(std::string_view text, bool endLine = true);
  // The terminal shows at least 80 columns and 24 rows.
  bool textModeOk();
  // One answer, edited at the cursor in the current colours. Shows
  // "*Break*" and throws Break after Ctrl-C or when input ends before it.
  std::string readLine();
  // Brings the terminal up to date; in plain mode, also writes `lines` to
  // standard error, each ended by a line end.
  void reportError(const std::vector<std::string>& lines);
  // Brings the terminal up to date (terminal mode) or sends what was printed.
  void refresh();

 private:
  std::string editLine();
  std::string readPlainLine();
  void drawAnswer(int startRow, int startCol, const std::string& text, std::size_t erase);
  [[noreturn]] void interrupted();

  TerminalIo& io_;
  bool plain_;
  ScreenModel model_;
  Renderer renderer_;
  std::string pendingPlain_;
};

}  // namespace briskole
