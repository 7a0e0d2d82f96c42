#include "console/console.h"

#include "base/cp437.h"
#include "base/platform.h"
#include "console/keys.h"
#include "console/line_editor.h"

namespace briskole {
namespace {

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

Console::Console(TerminalIo& io) : io_(io), plain_(!io.outputIsTerminal()) {}

void Console::print(std::string_view text, bool endLine) {
  model_.print(text, endLine);
  if (plain_) {
    pendingPlain_ += toUtf8(text);
    if (endLine) pendingPlain_ += kLineEnd;
  } else if (endLine) {
    refresh();
  }
}

bool Console::textModeOk() {
  if (plain_) return false;
  int rows = 0, cols = 0;
  io_.size(rows, cols);
  return cols >= ScreenModel::kCols && rows >= 24;
}

void Console::refresh() {
  if (plain_) {
    if (!pendingPlain_.empty()) {
      std::string out;
      out.swap(pendingPlain_);
      io_.writeOut(out);
    }
    return;
  }
  if (io_.drawCells(model_)) return;
  int rows = 0, cols = 0;
  io_.size(rows, cols);
  if (rows <= 0 || cols <= 0) {
    rows = ScreenModel::kRows;
    cols = ScreenModel::kCols;
  }
  io_.writeOut(renderer_.refresh(model_, rows, cols));
}

void Console::reportError(const std::vector<std::string>& lines) {
  refresh();
  if (!plain_) return;
  std::string out;
  for (const std::string& line : lines) out += toUtf8(line) + std::string(kLineEnd);
  io_.writeErr(out);
}

std::string Console::readLine() {
  if (!plain_ && io_.inputIsTerminal()) return editLine();
  return readPlainLine();
}

void Console::interrupted() {
  print("*Break*", true);
  refresh();
  throw Break{};
}

// Writes the answer into the cells from its start on, and blanks `erase`
// further cells where longer text stood.
void Console::drawAnswer(int startRow, int startCol, const std::string& text, std::size_t erase) {
  std::size_t cells = text.size() + erase;
  unsigned char attr = model_.attribute();
  for (std::size_t i = 0; i < cells; ++i) {
    std::size_t linear = static_cast<std::size_t>(startCol - 1) + i;
    int row = startRow + static_cast<int>(linear / ScreenModel::kCols);
    int col = static_cast<int>(linear % ScreenModel::kCols) + 1;
    model_.putCell(row, col, i < text.size() ? static_cast<unsigned char>(text[i]) : ' ', attr);
  }
}

std::string Console::editLine() {
  RawMode raw(io_);
  LineEditor editor;
  int startRow = model_.cursorRow();
  int startCol = model_.cursorCol() > ScreenModel::kCols ? ScreenModel::kCols : model_.cursorCol();
  std::size_t shownLength = 0;
  auto place = [&](std::size_t index) {
    std::size_t linear = static_cast<std::size_t>(startCol - 1) + index;
    int row = startRow + static_cast<int>(linear / ScreenModel::kCols);
    // The answer may have to push the screen up to stay above row 25.
    while (row > 24 && startRow > 1 && startRow <= 24) {
      model_.scrollUp();
      --startRow;
      --row;
    }
    model_.moveCursor(row, static_cast<int>(linear % ScreenModel::kCols) + 1);
  };
  auto show = [&]() {
    place(editor.text().size());
    std::size_t erase = shownLength > editor.text().size() ? shownLength - editor.text().size() : 0;
    drawAnswer(startRow, startCol, editor.text(), erase);
    shownLength = editor.text().size();
    place(editor.cursor());
    refresh();
  };
  // "*Break*" goes after the answer as it stands.
  auto breakOff = [&]() {
    place(editor.text().size());
    interrupted();
  };
  refresh();

  std::string pending;
  for (;;) {
    int b = io_.readByte(pending.empty() ? -1 : kEscapeTimeoutMs);
    if (b == TerminalIo::kInterrupted || b == TerminalIo::kEnd) breakOff();
    bool final = b == TerminalIo::kTimeout;
    if (!final) pending += static_cast<char>(b);
    while (!pending.empty()) {
      DecodedKey decoded = decodeKey(pending, final);
      if (decoded.incomplete) break;
      pending.erase(0, decoded.used);
      switch (editor.apply(decoded.key)) {
        case LineEditor::Outcome::edited: show(); break;
        case LineEditor::Outcome::bell: io_.writeOut("\a"); break;
        case LineEditor::Outcome::interrupted: breakOff(); break;
        case LineEditor::Outcome::done: {
          // The cursor ends up just past the answer, as if it had been
          // printed, and then goes to the next line.
          std::string answer = editor.text();
          if (answer.empty()) {
            model_.moveCursor(startRow, startCol);
          } else {
            place(answer.size() - 1);
            model_.writeByte(static_cast<unsigned char>(answer.back()));
          }
          model_.lineEnd();
          refresh();
          return answer;
        }
        case LineEditor::Outcome::none: break;
      }
    }
  }
}

// A line of standard input (not a terminal, or with plain output): up to LF,
// a CR before it dropped, taken as UTF-8 like typed keys, then shown as if
// typed.
std::string Console::readPlainLine() {
  refresh();
  std::string raw;
  bool any = false;
  for (;;) {
    int b = io_.readByte(-1);
    if (b == TerminalIo::kInterrupted) interrupted();
    if (b == TerminalIo::kEnd) {
      if (!any) interrupted();
      break;
    }
    any = true;
    if (b == '\n') break;
    raw += static_cast<char>(b);
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();

  std::string answer;
  std::string_view rest(raw);
  while (!rest.empty()) {
    DecodedKey decoded = decodeKey(rest, true);
    rest.remove_prefix(decoded.used == 0 ? 1 : decoded.used);
    if (decoded.key.type == KeyType::character && answer.size() < LineEditor::kMaxLength) {
      answer += static_cast<char>(decoded.key.byte);
    }
  }
  for (unsigned char c : answer) model_.writeByte(c);
  model_.lineEnd();
  if (plain_ && !io_.inputIsTerminal()) {
    pendingPlain_ += toUtf8(answer);
    pendingPlain_ += kLineEnd;
  }
  refresh();
  return answer;
}

}  // namespace briskole
