// A CP437 terminal (BRISKOLE_CHARSET=cp437, or a BBS terminal's TERM):
// what the program sends to it, captured from the terminal's side, holds
// CP437 bytes and no UTF-8.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/screen_model.h"
#include "screen/ansi_player.h"
#include "screen/crunched_image.h"
#include "screen/form_image.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Whether `bytes` hold a well-formed UTF-8 sequence of two to four bytes.
bool holdsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) continue;
    bool follows = true;
    for (std::size_t k = 1; k < length; ++k) follows = follows && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (follows) return true;
  }
  return false;
}

std::string waitForBytes(const TempDir& dir, const std::string& name, const std::string& ending) {
  for (int i = 0; i < 200; ++i) {
    if (dir.exists(name)) {
      std::string bytes = dir.read(name);
      if (bytes.find(ending) != std::string::npos) return bytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return dir.exists(name) ? dir.read(name) : "";
}

void expectForm(const std::string& sent);

TEST(Cp437Terminal, TheFormGoesAsCp437BytesCellForCell) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  if (windowsProgram()) GTEST_SKIP() << "the Windows console is drawn cell by cell, not with bytes";
  // Chosen outright, and a BBS terminal over SSH, whose login is UTF-8.
  for (const char* environment : {"BRISKOLE_CHARSET=cp437", "TERM=syncterm LANG=C.UTF-8 LC_ALL="}) {
    SCOPED_TRACE(environment);
    TempDir dir;
    // The program waits for the go until its output is being captured.
    std::string go = dir.file("go");
    TmuxSession t(dir.path(), {"CONFIG"}, 25, 80,
                  "while [ ! -e " + shellQuote(go) + " ]; do sleep 0.02; done; export " + environment);
    t.tmux("pipe-pane -o -t 0 " + shellQuote("cat > " + shellQuote(dir.file("sent"))));
    dir.write("go", "");
    // The whole form comes in one write that ends with the cursor shown.
    std::string sent = waitForBytes(dir, "sent", "Would you like a pause");
    sent = waitForBytes(dir, "sent", "\x1b[?25h");
    t.keys("C-c");
    EXPECT_EQ(t.waitForExit(), 130);
    ASSERT_NE(sent.find("\x1b[?25h"), std::string::npos) << sent.size() << " bytes";
    EXPECT_FALSE(holdsUtf8(sent));
    EXPECT_NE(sent.find('\xB0'), std::string::npos);  // the shading, as its own byte
    expectForm(sent);
  }
}

// The screen that `sent` draws is the form's picture, cell for cell.
void expectForm(const std::string& sent) {
  ScreenModel expected;
  expected.clear();
  decodeCrunched(expected, formImage(), 0);
  ScreenModel read;
  AnsiPlayer(read).playAll(sent);
  int wrong = 0;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int col = 1; col <= ScreenModel::kCols && wrong < 5; ++col) {
      if (read.cell(row, col) == expected.cell(row, col)) continue;
      ++wrong;
      ADD_FAILURE() << "row " << row << " col " << col << ": " << int(read.cell(row, col).ch) << "/"
                    << int(read.cell(row, col).attr) << ", not " << int(expected.cell(row, col).ch) << "/"
                    << int(expected.cell(row, col).attr);
    }
  }
}

TEST(Cp437Terminal, ABadCharsetFailsClearly) {
  TempDir dir;
  setenv("BRISKOLE_CHARSET", "latin1", 1);
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  unsetenv("BRISKOLE_CHARSET");
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, programLines("briskole: BRISKOLE_CHARSET is \"latin1\"; it may be cp437 or utf-8\n"));
  EXPECT_EQ(dir.listing(), "");
}

}  // namespace
}  // namespace briskole
