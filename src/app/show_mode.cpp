#include "app/show_mode.h"

#include <algorithm>

#include "app/error_trap.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "base/files.h"
#include "base/platform.h"
#include "bulletin/html_page.h"
#include "config/settings.h"
#include "console/console.h"
#include "screen/ansi_player.h"

namespace briskole {
namespace {

// A display file is shown whole; a larger one is no bulletin.
constexpr std::size_t kShowReadLimit = 1024 * 1024;

constexpr std::string_view kPauseLine = "Press any key to continue";

std::string upperCased(std::string text) {
  for (char& c : text) c = upperCaseAscii(c);
  return text;
}

bool endsWith(const std::string& text, std::string_view end) {
  // The length test must come first: for a shorter text the unsigned difference would wrap, and
  // compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The file SHOW plays when none is named: the .ans bulletin of the settings.
std::string bulletinToShow() {
  FileHandle settingsFile = openSettingsFile();
  Settings settings = readSettings(settingsFile);
  settingsFile.close();
  return settings.bulletinBase + ".ans";
}

std::string readDisplayFile(const std::string& path) {
  FileHandle file;
  if (openForReading(path, file) != LookupResult::opened) fail(path, "show", "no such file");
  // One byte more than the limit is asked for, so a file of exactly 1 MiB passes and a longer one
  // shows itself without being read to its end.
  std::string bytes(kShowReadLimit + 1, '\0');
  bytes.resize(file.readUpTo(bytes.data(), bytes.size()));
  file.close();
  if (bytes.size() > kShowReadLimit) fail(path, "show", "larger than 1 MiB: no display file");
  return bytes;
}

// The pause line at the cursor, in the colours the file has chosen, until
// a key; then the cells it covered come back.
void pause(Console& console, ScreenModel& screen, unsigned char attr) {
  ScreenModel before = screen;
  int row = screen.cursorRow();
  int col = screen.cursorCol();
  // Columns count from 1 and the text is cut at the right edge: from column 70 of 80, only 11
  // characters are drawn.
  for (std::size_t i = 0; i < kPauseLine.size() && col + static_cast<int>(i) <= ScreenModel::kCols; ++i) {
    screen.putCell(row, col + static_cast<int>(i), static_cast<unsigned char>(kPauseLine[i]), attr);
  }
  screen.moveCursor(row, std::min(ScreenModel::kCols, col + static_cast<int>(kPauseLine.size())));
  console.show(screen);
  console.waitForKey();
  screen = before;
}

// The final screen of `file` as 25 lines of text, as a pipe gets it.
void printScreen(const std::string& file, TerminalIo& io, Charset charset) {
  ScreenModel screen;
  AnsiPlayer(screen).playAll(file);
  io.writeOut(plainLines(screenText(screen, charset)));
}

// What is wrong with a terminal smaller than the screen SHOW plays, where
// a drawn screen would be cut ("is 79x25, smaller than the 80x25 SHOW
// needs"); empty for a larger one, or for no terminal.
std::string smallTerminal(TerminalIo& io) {
  if (!io.outputIsTerminal()) return "";
  int rows = 0, cols = 0;
  io.size(rows, cols);
  if (rows <= 0 || cols <= 0) return "does not tell its size, and SHOW needs 80x25";
  if (rows >= ScreenModel::kRows && cols >= ScreenModel::kCols) return "";
  return "is " + std::to_string(cols) + "x" + std::to_string(rows) + ", smaller than the 80x25 SHOW needs";
}

int show(const std::string& path, Console& console, TerminalIo& io) {
  std::string file = readDisplayFile(path);
  if (console.plain()) {
    printScreen(file, io, console.charset());
    return kExitOk;
  }
  ScreenModel screen;
  AnsiPlayer player(screen);
  while (player.play(file) == AnsiPlayer::Stop::pause) pause(console, screen, player.attribute());
  console.show(screen);
  console.waitForKey();
  return kExitOk;
}

// The page of --html, titled with the file's own name.
std::string htmlPage(const std::string& path) {
  std::size_t name = path.find_last_of(kPathStyle.separators);
  return displayPage(name == std::string::npos ? path : path.substr(name + 1), readDisplayFile(path));
}

}  // namespace

bool selectsShowMode(const std::vector<std::string>& args) {
  return !args.empty() && upperCased(args[0]) == "SHOW";
}

int runShowMode(const std::vector<std::string>& args, TerminalIo& io, Charset charset, bool html) {
  auto report = [&](const std::string& line, int status) {
    try {
      io.writeErr(encodeText("briskole: " + line, charset) + std::string(kLineEnd));
    } catch (const Failure&) {
    }
    return status;
  };
  if (args.size() > 2) return report("SHOW shows one file: SHOW [--html] [FILE]", kExitUsage);
  std::string path;
  try {
    path = args.size() == 2 ? args[1] : bulletinToShow();
  } catch (const Failure& failure) {
    return report(failure.cause(), kExitNoInput);
  }
  if (endsWith(upperCased(path), ".RIP")) {
    return report(path + ": a RIPscrip scene needs a RIP terminal; SHOW plays .ans and .asc files", kExitUsage);
  }
  if (html) {
    std::string page;
    try {
      page = htmlPage(path);
    } catch (const Failure& failure) {
      return report(failure.cause(), kExitNoInput);
    }
    try {
      io.writeOut(page);
    } catch (const Failure& failure) {
      return report(failure.cause(), kExitConsoleLost);
    }
    return kExitOk;
  }
  if (std::string small = smallTerminal(io); !small.empty()) {
    try {
      printScreen(readDisplayFile(path), io, charset);
    } catch (const Failure& failure) {
      return report(failure.cause(), kExitNoInput);
    }
    return report("the terminal " + small + ": the screen is the 25 lines of text above", kExitOk);
  }
  Console console(io);
  console.useCharset(charset);
  int status = kExitOk;
  try {
    status = show(path, console, io);
  } catch (const Failure& failure) {
    status = report(failure.cause(), kExitNoInput);
  } catch (const Break&) {
    status = kExitBreak;
  }
  try {
    console.finish();
  } catch (const Failure&) {
  }
  if (console.outputLost() && status == kExitOk) status = report(console.lostCause(), kExitConsoleLost);
  return status;
}

}  // namespace briskole
