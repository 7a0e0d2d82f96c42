#include "console/console.h"

#include <optional>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/platform.h"
#include "base/utf8.h"
#include "console/keys.h"
#include "console/line_editor.h"

namespace briskole {
namespace {

// What the plain lines of a run come to, and a little more.
constexpr std::size_t kPlainRoom = 256;

// "09h (tab)" for a control byte (00h-1Fh, 7Fh), empty for any other.
std::string controlByteName(unsigned char b) {
  if (b >= 0x20 && b != 0x7F) return "";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text{kHex[b >> 4], kHex[b & 15], 'h'};
  switch (b) {
    case 0x00: return text + " (NUL)";
    case 0x08: return text + " (backspace)";
    case 0x09: return text + " (tab)";
    case 0x0D: return text + " (CR)";
    case 0x1B: return text + " (ESC, as an arrow or function key sends it)";
    case 0x7F: return text + " (DEL)";
    default: return text;
  }
}

// How long an ESC may wait for the rest of a key's sequence.
constexpr int kEscapeTimeoutMs = 50;

// Leaves raw mode on every way out of an answer.
class RawMode {
 public:
  explicit RawMode(TerminalIo& io) : io_(io) { io_.enterRaw(); }
  ~RawMode() { io_.leaveRaw(); }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  TerminalIo& io_;
};

}  // namespace

Console::Console(TerminalIo& io) : io_(io), plain_(!io.outputIsTerminal()) {
  // A screen that is drawn is needed at once.
  if (!plain_) model_.emplace();
  // Room for a run's lines at once, rather than growing line by line.
  if (plain_) pendingPlain_.reserve(kPlainRoom);
}

void Console::print(std::string_view text, bool endLine) {
  // Plain lines are never drawn from the model, so it is left as it is.
  if (plain_) {
    // Plain ASCII, as most messages are, needs no glyph looked up.
    if (printableAsciiRun(text, 0) == text.size()) {
      pendingPlain_.append(text);
    } else {
      appendText(pendingPlain_, text, charset_);
    }
    if (endLine) pendingPlain_ += kLineEnd;
    return;
  }
  model().print(text, endLine);
  if (endLine) refresh();
}

void Console::printAscii(AsciiText text, bool endLine) {
  if (!plain_) {
    print(text.view(), endLine);
    return;
  }
  pendingPlain_.append(text.view());
  if (endLine) pendingPlain_ += kLineEnd;
}

bool Console::textModeOk() {
  if (plain_) return false;
  int rows = 0, cols = 0;
  io_.size(rows, cols);
  return cols >= ScreenModel::kCols && rows >= ScreenModel::kScrollRows;
}

void Console::usePlainLines() {
  // The plain lines come in the terminal's own colours.
  showScreen(true);
  plain_ = true;
}

void Console::send(std::string_view bytes) {
  if (lost_) return;
  try {
    io_.writeOut(bytes);
  } catch (const Failure& failure) {
    loseOutput(failure);
  }
}

void Console::loseOutput(const Failure& failure) {
  // The files are what the program is for: it goes on without a screen.
  lost_ = true;
  lostCause_ = failure.cause();
}

void Console::refresh() {
  if (!plain_) {
    showScreen(false);
    return;
  }
  if (!pendingPlain_.empty()) {
    std::string out;
    out.swap(pendingPlain_);
    send(out);
  }
}

void Console::showScreen(bool last) {
  if (lost_) return;
  try {
    io_.show(model(), last);
  } catch (const Failure& failure) {
    loseOutput(failure);
  }
}

void Console::finish() {
  if (plain_) {
    refresh();
  } else {
    showScreen(true);
  }
}

void Console::reportError(const std::vector<std::string>& lines) {
  refresh();
  if (!plain_ && !lost_) return;
  std::string out;
  for (const std::string& line : lines) out += encodeText(line, charset_) + std::string(kLineEnd);
  io_.writeErr(out);
}

std::string Console::readLine(std::string_view refused, std::string_view name) {
  if (!plain_ && io_.inputIsTerminal()) return editLine(refused);
  return readPlainLine(name);
}

void Console::showBreakAndStop(bool inputEnded) {
  print("*Break*", true);
  refresh();
  throw Break{inputEnded};
}

// Writes the answer into the cells from its start on, and blanks `erase`
// further cells where longer text stood.
void Console::drawAnswer(const AnswerLayout& layout, const std::string& text, std::size_t erase) {
  std::size_t cells = text.size() + erase;
  unsigned char attr = model().attribute();
  for (std::size_t i = 0; i < cells; ++i) {
    CellPosition at = layout.cellOf(i);
    model().putCell(at.row, at.col, i < text.size() ? static_cast<unsigned char>(text[i]) : ' ', attr);
  }
}

std::string Console::editLine(std::string_view refused) {
  RawMode raw(io_);
  LineEditor editor(refused);
  AnswerLayout layout(model().cursorRow(), model().cursorCol());
  std::size_t shownLength = 0;
  // Scrolls first when byte `index` would reach row 25, then puts the cursor there.
  auto pushUpAndPlace = [&](std::size_t index) {
    for (int n = layout.pushUpFor(index); n > 0; --n) model().scrollUp();
    CellPosition at = layout.cellOf(index);
    model().moveCursor(at.row, at.col);
  };
  auto show = [&]() {
    pushUpAndPlace(editor.text().size());
    std::size_t erase = shownLength > editor.text().size() ? shownLength - editor.text().size() : 0;
    drawAnswer(layout, editor.text(), erase);
    shownLength = editor.text().size();
    pushUpAndPlace(editor.cursor());
    refresh();
  };
  // "*Break*" goes after the answer as it stands.
  auto breakAfterAnswer = [&]() {
    pushUpAndPlace(editor.text().size());
    showBreakAndStop();
  };
  refresh();

  std::string pending;
  for (;;) {
    int b = io_.readByte(pending.empty() ? -1 : kEscapeTimeoutMs);
    if (b == TerminalIo::kInterrupted || b == TerminalIo::kEnd) breakAfterAnswer();
    if (b == TerminalIo::kRedraw) {
      refresh();
      continue;
    }
    bool timedOut = b == TerminalIo::kTimeout;
    if (!timedOut) pending += static_cast<char>(b);
    while (!pending.empty()) {
      DecodedKey decoded = decodeKey(pending, timedOut, charset_);
      if (decoded.incomplete) break;
      pending.erase(0, decoded.used);
      switch (editor.apply(decoded.key)) {
        case LineEditor::Outcome::edited: show(); break;
        case LineEditor::Outcome::bell: send("\a"); break;
        case LineEditor::Outcome::interrupted: breakAfterAnswer(); break;
        // The terminal says kRedraw once the program is continued.
        case LineEditor::Outcome::suspend: io_.suspend(); break;
        case LineEditor::Outcome::done: {
          // The cursor ends up just past the answer, as if it had been
          // printed, and then goes to the next line.
          std::string answer = editor.text();
          if (answer.empty()) {
            CellPosition at = layout.start();
            model().moveCursor(at.row, at.col);
          } else {
            pushUpAndPlace(answer.size() - 1);
            model().writeByte(static_cast<unsigned char>(answer.back()));
          }
          model().lineEnd();
          refresh();
          return answer;
        }
        case LineEditor::Outcome::none: break;
      }
    }
  }
}

void Console::show(const ScreenModel& screen) {
  model() = screen;
  refresh();
}

void Console::waitForKey() {
  std::optional<RawMode> raw;
  if (io_.inputIsTerminal()) raw.emplace(io_);
  for (;;) {
    int b = io_.readByte(-1);
    if (b == TerminalIo::kEnd) return;
    if (b == TerminalIo::kInterrupted || b == 0x03) throw Break{};
    if (b == TerminalIo::kRedraw) {
      refresh();
      continue;
    }
    if (b == TerminalIo::kTimeout) continue;
    // The rest of a key's sequence (an arrow, a function key) is part of
    // this key, not the next one's.
    std::string pending(1, static_cast<char>(b));
    while (decodeKey(pending, false, charset_).incomplete) {
      int next = io_.readByte(kEscapeTimeoutMs);
      if (next < 0) break;
      pending += static_cast<char>(next);
    }
    return;
  }
}

// A line of standard input (not a terminal, or with plain output): up to LF,
// taken as UTF-8 like typed keys, then shown as if typed. A CR before the LF
// ends the line as well; any other control byte fails, since what it stands
// for (a tab, an arrow key moving the cursor) would be dropped and something
// else than was meant stored ("lastcall" for "last ESC[D call").
std::string Console::readPlainLine(std::string_view name) {
  refresh();
  std::string answer;
  std::string line;  // as it came
  std::string pending;
  auto take = [&](bool lineEnded) {
    while (!pending.empty()) {
      DecodedKey decoded = decodeKey(pending, lineEnded, charset_);
      if (decoded.incomplete) return;
      pending.erase(0, decoded.used);
      if (decoded.key.type != KeyType::character) continue;
      // Cutting the answer would store something else than was meant, a
      // path to another directory for one.
      if (answer.size() == LineEditor::kMaxLength) {
        fail("standard input", "read an answer from", std::string(name) + " is longer than 255 characters");
      }
      answer += static_cast<char>(decoded.key.byte);
    }
  };
  auto refuse = [&](unsigned char b) {
    fail("standard input", "read an answer from", std::string(name) + " holds the control byte " + controlByteName(b));
  };
  bool any = false;
  bool afterReturn = false;
  for (;;) {
    int b = io_.readByte(-1);
    if (b == TerminalIo::kInterrupted) showBreakAndStop();
    if (b == TerminalIo::kRedraw || b == TerminalIo::kTimeout) continue;
    if (b == TerminalIo::kEnd) {
      if (!any) showBreakAndStop(true);
      break;
    }
    any = true;
    if (b == '\n') break;
    if (afterReturn) refuse('\r');
    if (b == '\r') {
      afterReturn = true;
      continue;
    }
    if (!controlByteName(static_cast<unsigned char>(b)).empty()) refuse(static_cast<unsigned char>(b));
    // No character takes more than four bytes.
    if (line.size() == 4 * LineEditor::kMaxLength) {
      fail("standard input", "read an answer from", std::string(name) + " is longer than 255 characters");
    }
    line += static_cast<char>(b);
    pending += static_cast<char>(b);
    take(false);
  }
  take(true);
  // Bytes that are no text at all would be dropped, and something else
  // than was meant stored ("Caf" for "Caf\xE9").
  if (!isValidUtf8(line)) fail("standard input", "read an answer from", std::string(name) + " is not UTF-8 text");

  for (unsigned char c : answer) model().writeByte(c);
  model().lineEnd();
  if (plain_ && !io_.inputIsTerminal()) {
    pendingPlain_ += encodeText(answer, charset_);
    pendingPlain_ += kLineEnd;
  }
  refresh();
  return answer;
}

}  // namespace briskole
