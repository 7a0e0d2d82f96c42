/*
 * Drives Console against a scripted FakeTerminal and compares what reaches the terminal with what
 * the 80x25 model holds. The first two tests run in plain mode, where printed text collects until
 * finish() sends it and the model is made only on request. The table test runs readLine once per
 * row with terminal output, taking the editing path for typed keys and the line path for piped
 * input. Input is queued before readLine starts, and the screen, cursor, writes and raw mode calls
 * are inspected after it has returned or thrown.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/failure.h"
#include "base/platform.h"
#include "support/fake_terminal.h"

namespace briskole {
namespace {

using briskole::testing::FakeTerminal;

constexpr int kRedraw = TerminalIo::kRedraw;

// How readLine was left: by returning an answer, by throwing Break, or by throwing Failure.
enum class Ends { answer, breaks, fails };

// Text expected from one cell rightwards on a single row. It must not run past column 80, so a
// wrapped answer takes one entry per row; a trailing blank in `text` also checks that nothing
// stands after the answer.
struct Shown {
  int row, col;
  std::string text;
};

struct ConsoleCase {
  const char* name;
  bool typed;  // keys on a terminal; otherwise a line of standard input
  // Where the cursor stands when readLine is called, and so the cell of the answer's first byte.
  CellPosition start;
  std::function<void(FakeTerminal&)> script;
  Ends ends;
  std::string result;  // the answer, or the failure's cause
  // Cells to compare; when empty, only the cursor shows where a long answer ended.
  std::vector<Shown> shown;
  CellPosition cursor;  // after the answer
  int bells;
  int fullRedraws;    // refreshes that draw every row
  std::string calls;  // raw mode and stops, in order
};

// Reads `length` cells of a row back as a string. Rows and columns count from 1, and the result
// holds the screen's own bytes, so a typed é is compared as 82h and not as UTF-8.
std::string text(const ScreenModel& m, int row, int col, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(m.cell(row, col + static_cast<int>(i)).ch);
  return out;
}

// Looks for cursor moves to the start of both row 1 and row 25 in one write, which tells a full
// redraw from an update of a few rows.
bool drawsEveryRow(const std::string& write) {
  return write.find("\x1b[1;1H") != std::string::npos && write.find("\x1b[25;1H") != std::string::npos;
}

// Plain lines: printable ASCII goes as it is, every other byte as its
// glyph in the terminal's character set, and the lines go in one write.
TEST(Console, PlainLinesInEitherCharacterSet) {
  // The same printed bytes give different output: 82h is é in UTF-8 but stays one byte in CP437,
  // while 01h and 7Fh have glyphs in UTF-8 and come out as question marks in CP437.
  struct Case {
    Charset charset;
    std::string want;
  } cases[] = {
      {Charset::utf8, "Reading C:\\BBS\\Caf\u00E9\\LASTON.DAT \u263A\u2302~\nAll Done.....\n"},
      {Charset::cp437, "Reading C:\\BBS\\Caf\x82\\LASTON.DAT ??~\nAll Done.....\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset == Charset::utf8 ? "utf-8" : "cp437");
    FakeTerminal io(false, false);
    Console console(io);
    console.useCharset(c.charset);
    // Without a line end the text stays open, so the next print continues the same line.
    console.print("Reading ", false);
    console.print("C:\\BBS\\Caf\x82\\LASTON.DAT \x01\x7F~");
    console.print("All Done.....");
    console.finish();
    EXPECT_EQ(io.writes(), std::vector<std::string>{plainLines(c.want)});
  }
}

// A console in plain mode makes its screen only when something asks for
// it: the colours set before then are the screen's, its cells blank.
TEST(Console, APlainConsolesScreenHasTheColoursSetBeforeItWasMade) {
  FakeTerminal io(false, false);
  Console console(io);
  console.setColour(12);
  // Foreground 14 and background 1 make attribute 1Eh, kept outside the model because no screen
  // exists yet.
  console.setColour(14, 1);
  console.printAscii("All Done.....");
  // The first call to screen() makes the model, which takes over the stored colours.
  EXPECT_EQ(console.screen().attribute(), 0x1E);
  // Blank cells show that the plain print went to the pending lines and left the model alone.
  EXPECT_EQ(text(console.screen(), 1, 1, ScreenModel::kCols), std::string(ScreenModel::kCols, ' '));
  // 1Ah is 16 + 10: the 16 sets the blink bit 80h, background 1 stays as 10h, and colour 10 gives
  // 0Ah, together 9Ah.
  console.setColour(0x1A);  // blinking light green, once the screen is made
  EXPECT_EQ(console.screen().attribute(), 0x9A);
  console.finish();
  EXPECT_EQ(io.writes(), std::vector<std::string>{plainLines("All Done.....\n")});
}

TEST(Console, ReadLineTable) {
  // A left arrow moves the cursor back into the answer, so those rows prove that "*Break*" is
  // placed after the last byte and not at the cursor.
  const std::string left = "\x1b[D";
  // Positions follow from the start cell. From column 47, 34 bytes fit up to column 80, so 37
  // bytes leave three on row 9. From row 24, column 70, 11 of 15 bytes fit; the wrap scrolls once
  // and the final line end once more, so the answer starts on row 22 while row 25 keeps its "Y".
  // The 1021 piped bytes are one more than 4 * 255, the limit on raw bytes.
  ConsoleCase cases[] = {
      {"wraps past column 80", true, {8, 47}, [](FakeTerminal& t) { t.type(std::string(37, 'w') + "\r"); },
       Ends::answer, std::string(37, 'w'), {{8, 47, std::string(34, 'w')}, {9, 1, "www "}}, {10, 1}, 0, 1,
       "raw cooked"},
      {"pushes rows 1-24 up at row 25", true, {24, 70}, [](FakeTerminal& t) { t.type(std::string(15, 'p') + "\r"); },
       Ends::answer, std::string(15, 'p'),
       {{1, 1, "C"}, {22, 1, "X"}, {22, 70, std::string(11, 'p')}, {23, 1, "pppp "}, {24, 1, " "}, {25, 1, "Y"}},
       {24, 1}, 0, 1, "raw cooked"},
      {"Ctrl-C: *Break* after the answer", true, {11, 47}, [&](FakeTerminal& t) { t.type("/tmp" + left + left + "\x03"); },
       Ends::breaks, "", {{11, 47, "/tmp*Break*"}}, {12, 1}, 0, 1, "raw cooked"},
      {"SIGINT: *Break* after the answer", true, {11, 47},
       [&](FakeTerminal& t) { t.type("/tmp" + left).then(TerminalIo::kInterrupted); }, Ends::breaks, "",
       {{11, 47, "/tmp*Break*"}}, {12, 1}, 0, 1, "raw cooked"},
      {"end of input: *Break*", true, {11, 47}, [](FakeTerminal& t) { t.type("/tmp"); }, Ends::breaks, "",
       {{11, 47, "/tmp*Break*"}}, {12, 1}, 0, 1, "raw cooked"},
      {"*Break* that does not fit starts the next row", true, {11, 70},
       [](FakeTerminal& t) { t.type("abcdefgh").then(TerminalIo::kInterrupted); }, Ends::breaks, "",
       {{11, 70, "abcdefgh  "}, {12, 1, "*Break*"}}, {13, 1}, 0, 1, "raw cooked"},
      {"the bell past 255 bytes", true, {8, 47}, [](FakeTerminal& t) { t.type(std::string(256, 'a') + "\r"); },
       Ends::answer, std::string(255, 'a'), {}, {12, 1}, 1, 1, "raw cooked"},
      {"the bell for a refused or unmappable key", true, {8, 47},
       [](FakeTerminal& t) { t.type("a\"b\xe2\x82\xac\r"); }, Ends::answer, "ab", {{8, 47, "ab "}}, {9, 1}, 2, 1,
       "raw cooked"},
      {"a lone Escape after the timeout clears", true, {8, 47},
       [](FakeTerminal& t) { t.type("abc\x1b").then(TerminalIo::kTimeout).type("d\r"); }, Ends::answer, "d",
       {{8, 47, "d  "}}, {9, 1}, 0, 1, "raw cooked"},
      {"a new size redraws every row", true, {8, 47},
       [](FakeTerminal& t) { t.type("a").resize(30, 100).type("b\r"); }, Ends::answer, "ab", {{8, 47, "ab"}}, {9, 1},
       0, 2, "raw cooked"},
      {"kRedraw redraws every row", true, {8, 47}, [](FakeTerminal& t) { t.type("a").then(kRedraw).type("b\r"); },
       Ends::answer, "ab", {{8, 47, "ab"}}, {9, 1}, 0, 2, "raw cooked"},
      {"Ctrl-Z stops, and the screen is drawn again", true, {8, 47},
       [](FakeTerminal& t) { t.type("a\x1a").then(kRedraw).type("b\r"); }, Ends::answer, "ab", {{8, 47, "ab"}},
       {9, 1}, 0, 2, "raw suspend cooked"},
      {"a piped line is shown as typed", false, {8, 47},
       [](FakeTerminal& t) { t.type("x\xc3\xa9" + std::string(40, 'y') + "\r\n"); }, Ends::answer,
       "x\x82" + std::string(40, 'y'), {{8, 47, "x\x82" + std::string(32, 'y')}, {9, 1, "yyyyyyyy "}}, {10, 1}, 0,
       1, ""},
      {"a piped line of 255 bytes", false, {8, 47}, [](FakeTerminal& t) { t.type(std::string(255, 'a') + "\n"); },
       Ends::answer, std::string(255, 'a'), {}, {12, 1}, 0, 1, ""},
      {"a piped line of 256 bytes fails", false, {8, 47},
       [](FakeTerminal& t) { t.type(std::string(256, 'a') + "\n"); }, Ends::fails,
       "standard input: the answer is longer than 255 characters", {}, {8, 47}, 0, 1, ""},
      // Keys that are no characters would be dropped, and something else stored.
      {"a piped tab fails naming it", false, {8, 47}, [](FakeTerminal& t) { t.type("last\tcall\n"); }, Ends::fails,
       "standard input: the answer holds the control byte 09h (tab)", {}, {8, 47}, 0, 1, ""},
      {"a piped arrow key fails at its ESC", false, {8, 47}, [](FakeTerminal& t) { t.type("last \x1b[D call\n"); },
       Ends::fails, "standard input: the answer holds the control byte 1Bh (ESC, as an arrow or function key sends it)",
       {}, {8, 47}, 0, 1, ""},
      {"a piped DEL fails", false, {8, 47}, [](FakeTerminal& t) { t.type("ab\x7f\n"); }, Ends::fails,
       "standard input: the answer holds the control byte 7Fh (DEL)", {}, {8, 47}, 0, 1, ""},
      {"a piped CR that ends no line fails", false, {8, 47}, [](FakeTerminal& t) { t.type("a\rb\n"); }, Ends::fails,
       "standard input: the answer holds the control byte 0Dh (CR)", {}, {8, 47}, 0, 1, ""},
      {"a piped CR LF ends the line", false, {8, 47}, [](FakeTerminal& t) { t.type("ab\r\nc\n"); }, Ends::answer, "ab",
       {{8, 47, "ab "}}, {9, 1}, 0, 1, ""},
      {"a piped CR at the end of input ends the line", false, {8, 47}, [](FakeTerminal& t) { t.type("ab\r"); },
       Ends::answer, "ab", {{8, 47, "ab "}}, {9, 1}, 0, 1, ""},
      {"a piped line of bytes that never make a character is cut off", false, {8, 47},
       [](FakeTerminal& t) { t.type(std::string(1021, '\x80') + "\n"); }, Ends::fails,
       "standard input: the answer is longer than 255 characters", {}, {8, 47}, 0, 1, ""},
      {"a piped line keeps a refused byte", false, {8, 47}, [](FakeTerminal& t) { t.type("a\"b"); }, Ends::answer,
       "a\"b", {{8, 47, "a\"b "}}, {9, 1}, 0, 1, ""},
      {"no line at all: *Break*", false, {8, 47}, [](FakeTerminal&) {}, Ends::breaks, "", {{8, 47, "*Break*"}},
       {9, 1}, 0, 1, ""},
  };
  for (const auto& c : cases) {
    // Output is a terminal in every row, so the model is drawn; only the input side changes, which
    // decides between editing and reading a line.
    FakeTerminal terminal(true, c.typed);
    c.script(terminal);
    Console console(terminal);
    console.clearScreen();
    // Marks rows 1 to 25 with "A" to "Y", so that a scroll shows: after two, row 1 holds "C".
    for (int row = 1; row <= ScreenModel::kRows; ++row) console.putCell(row, 1, static_cast<unsigned char>('A' + row - 1), 0x07);
    console.setColour(0, 4);
    console.moveCursor(c.start.row, c.start.col);
    std::string answer;
    std::string cause;
    Ends ends = Ends::answer;
    try {
      // The quote is refused, which rings the bell for a typed key but leaves a piped one in the
      // answer.
      answer = console.readLine("\"");
    } catch (const Break&) {
      // Break does not derive from std::exception, so it needs a handler of its own.
      ends = Ends::breaks;
    } catch (const Failure& failure) {
      ends = Ends::fails;
      cause = failure.cause();
    }
    EXPECT_EQ(ends, c.ends) << c.name;
    // After a Break `answer` is still empty, which is why those rows expect an empty result.
    EXPECT_EQ(c.ends == Ends::fails ? cause : answer, c.result) << c.name;
    const ScreenModel& screen = console.screen();
    for (const Shown& s : c.shown) EXPECT_EQ(text(screen, s.row, s.col, s.text.size()), s.text) << c.name << " row " << s.row;
    // A failed line leaves the cursor at the start, since a piped answer is written to the model
    // only after the whole line has been accepted. The outer parentheses keep the macro from
    // splitting the braces at their comma.
    EXPECT_EQ((CellPosition{screen.cursorRow(), screen.cursorCol()}), c.cursor) << c.name;
    int bells = 0;
    int fullRedraws = 0;
    for (const std::string& write : terminal.writes()) {
      // A bell is sent as a write of its own, so comparing the whole write counts it exactly.
      bells += write == "\a";
      // The first refresh draws every row, hence at least one; a resize or kRedraw adds another.
      fullRedraws += drawsEveryRow(write);
    }
    EXPECT_EQ(bells, c.bells) << c.name;
    EXPECT_EQ(fullRedraws, c.fullRedraws) << c.name;
    std::string calls;
    // Joins the calls with single spaces. A closing "cooked" on the Break rows shows that raw mode
    // is left while the exception unwinds; piped input never enters it, so its string is empty.
    for (const std::string& call : terminal.calls()) calls += (calls.empty() ? "" : " ") + call;
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

}  // namespace
}  // namespace briskole
