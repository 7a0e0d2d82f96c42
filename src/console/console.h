#pragma once
// The console operations every screen of the program uses, on the 80x25
// model. In terminal mode the model is drawn on the terminal; in plain mode
// (output not a terminal, or a terminal too small for the screen) printed
// text comes out as plain UTF-8 lines, and neither printing nor clearing
// touches the model, which nothing draws any more.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "console/answer_layout.h"
#include "console/screen_model.h"
#include "console/terminal.h"

namespace briskole {

// Ctrl-C or Ctrl-Break during an answer, or input that ended before one.
// Deliberately not a std::exception: the modes' top level turns every
// std::exception into the armed trap's message, and a break is the
// operator's choice, not a failure; it must pass those handlers and end the
// program with "*Break*" alone.
class Break {
 public:
  bool inputEnded = false;  // standard input ended before the answer (not Ctrl-C)
};

// A text of printable ASCII (20h-7Eh) written into the program, checked
// when the program is built: the same bytes in every character set.
class AsciiText {
 public:
  template <std::size_t N>
  consteval AsciiText(const char (&text)[N]) : text_(text, N - 1) {
    for (char c : text_) {
      if (c < 0x20 || c > 0x7E) throw "only printable ASCII";
    }
  }
  std::string_view view() const { return text_; }

 private:
  std::string_view text_;
};

class Console {
 public:
  explicit Console(TerminalIo& io);

  // Text goes out as plain lines, not as a drawn screen.
  bool plain() const { return plain_; }
  // What the 80x25 screen holds; it changes only through the operations below.
  const ScreenModel& screen() const { return model(); }

  void clearScreen() {
    if (!plain_) model().clear();
  }
  // Until the screen is made, only its colours change.
  void setColour(int foreground) {
    if (model_) {
      model_->setColour(foreground);
    } else {
      unmadeAttr_ = ScreenModel::colouredBy(unmadeAttr_, foreground);
    }
  }
  void setColour(int foreground, int background) {
    if (model_) {
      model_->setColour(foreground, background);
    } else {
      unmadeAttr_ = ScreenModel::colouredBy(unmadeAttr_, foreground, background);
    }
  }
  void moveCursor(int row, int col) { model().moveCursor(row, col); }
  void putCell(int row, int col, unsigned char ch, unsigned char attr) {
    model().putCell(row, col, ch, attr);
  }
  // Prints `text` at the cursor; a line end unless `endLine` is false.
  void print(std::string_view text, bool endLine = true);
  // The same for a text whose bytes are known to need no glyph looked up.
  void printAscii(AsciiText text, bool endLine = true);
  // The terminal shows at least 80 columns and 24 rows: all that the form
  // and the messages after it use (row 25 is left alone), and the classic
  // 80x24 terminal.
  bool textModeOk();
  // From now on, printed text goes to the terminal as plain lines and
  // answers are read as lines, for a terminal too small for the screen.
  void usePlainLines();

  // One answer, edited at the cursor in the current colours; a key in
  // `refused` rings the bell. Shows "*Break*" and throws Break after Ctrl-C
  // or when input ends before the answer. A line of standard input is taken
  // as it comes (refused bytes included), and fails, naming the answer as
  // `name` ("answer 2"), when it holds more than 255 characters, is not
  // UTF-8, or holds a control byte (a tab, DEL, an arrow key's ESC
  // sequence) but for the CR of a CR LF line end.
  std::string readLine(std::string_view refused = {}, std::string_view name = "the answer");

  // Sends everything printed so far (a refresh); then, in plain mode or
  // when standard output has been lost, writes `lines` to standard error,
  // each ended by a line end. Standard error's failures throw.
  void reportError(const std::vector<std::string>& lines);
  // Brings the terminal up to date (terminal mode) or sends what was printed.
  void refresh();
  // The last refresh: on a terminal it also selects the default colours, so
  // that the shell's prompt after the program is in the user's own colours.
  void finish();

  // Text and glyphs go to the terminal, and typed characters come from it,
  // in `charset` (UTF-8 until this is called).
  void useCharset(Charset charset) {
    charset_ = charset;
    io_.setCharset(charset);
  }
  Charset charset() const { return charset_; }

  // Takes every cell, the colours and the cursor of `screen` and brings the
  // terminal up to date (SHOW's picture).
  void show(const ScreenModel& screen);
  // Waits for one key on the terminal (a key's whole sequence is taken).
  // Returns at once when input has ended; throws Break after Ctrl-C.
  void waitForKey();

  // Standard output could not be written: everything after that is dropped,
  // and `lostCause` says why ("standard output: No space left on device").
  bool outputLost() const { return lost_; }
  const std::string& lostCause() const { return lostCause_; }

 private:
  void send(std::string_view bytes);
  void loseOutput(const Failure& failure);
  // Brings the terminal up to the model; `last` as TerminalIo::show.
  void showScreen(bool last);
  std::string editLine(std::string_view refused);
  std::string readPlainLine(std::string_view name);
  void drawAnswer(const AnswerLayout& layout, const std::string& text, std::size_t erase);
  [[noreturn]] void showBreakAndStop(bool inputEnded = false);

  // The screen, made when it is first needed: a console in plain mode
  // from the start may print a whole run without it, setting only colours.
  ScreenModel& model() const {
    if (!model_) model_.emplace(unmadeAttr_);
    return *model_;
  }

  TerminalIo& io_;
  bool plain_;
  mutable std::optional<ScreenModel> model_;
  unsigned char unmadeAttr_ = 0x07;  // the screen's colours until it is made
  std::string pendingPlain_;
  bool lost_ = false;
  Charset charset_ = Charset::utf8;
  std::string lostCause_;
};

}  // namespace briskole
