// The console's connection to a Windows console: the model's cells drawn
// with the console API, keys read as input records and turned into the
// bytes a terminal would send, Ctrl-C and Ctrl-Break from the control
// handler.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/files_win32.h"
#include "base/utf8.h"
#include "console/terminal.h"

namespace briskole {
namespace {

// Set by the control handler, which runs on a thread of its own.
volatile LONG gInterrupted = 0;
volatile LONG gReadingPipe = 0;
HANDLE gInterruptEvent = nullptr;
HANDLE gMainThread = nullptr;

BOOL WINAPI onControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&gInterrupted, 1);
  SetEvent(gInterruptEvent);
  // A read of piped input would not end by itself. Only that read is
  // cancelled: console calls are I/O too, and one cut off half way would
  // fail the refresh.
  if (gReadingPipe) CancelSynchronousIo(gMainThread);
  return TRUE;
}

// A process started with no console and no redirection (by a BBS that is a
// windowed program, or a scheduled task) has no handle at all, or one left
// over from its parent that is not valid here. Output to it goes nowhere:
// its files still tell how the run went. A handle that is there and fails
// stays a failure.
bool absent(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
  return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() == ERROR_INVALID_HANDLE;
}

std::wstring wideFromUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return wide;
}

// The bytes a VT terminal sends for the keys that carry no character.
const char* keySequence(WORD virtualKey) {
  switch (virtualKey) {
    case VK_LEFT: return "\x1b[D";
    case VK_RIGHT: return "\x1b[C";
    case VK_UP: return "\x1b[A";
    case VK_DOWN: return "\x1b[B";
    case VK_HOME: return "\x1b[H";
    case VK_END: return "\x1b[F";
    case VK_INSERT: return "\x1b[2~";
    case VK_DELETE: return "\x1b[3~";
    default: return nullptr;
  }
}

class Win32Terminal : public TerminalIo {
 public:
  Win32Terminal()
      : in_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
    DWORD mode = 0;
    // Not _isatty: a redirected NUL device counts as a character device.
    consoleOut_ = GetConsoleMode(out_, &mode) != 0;
    consoleErr_ = GetConsoleMode(err_, &mode) != 0;
    absentOut_ = absent(out_);
    absentErr_ = absent(err_);
    const char* term = std::getenv("TERM");
    outputTerminal_ = consoleOut_ && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  }

  ~Win32Terminal() override { leaveRaw(); }

  bool outputIsTerminal() override { return outputTerminal_; }

  bool inputIsTerminal() override {
    DWORD mode = 0;
    if (inputTerminal_ < 0) inputTerminal_ = GetConsoleMode(in_, &mode) != 0 ? 1 : 0;
    return inputTerminal_ == 1;
  }

  void size(int& rows, int& cols) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) {
      rows = cols = 0;
      return;
    }
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
  }

  // One WriteConsoleOutputW of the rectangle that holds every changed
  // cell, then the cursor. The model's attribute byte is the console's.
  bool drawsCells() override { return true; }

  void drawCells(const ScreenModel& model) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) failWin32("the console", "draw on", GetLastError());
    SMALL_RECT window = info.srWindow;
    int rows = std::min<int>(window.Bottom - window.Top + 1, ScreenModel::kRows);
    int cols = std::min<int>(window.Right - window.Left + 1, ScreenModel::kCols);
    if (window.Left != lastWindow_.Left || window.Top != lastWindow_.Top || window.Right != lastWindow_.Right ||
        window.Bottom != lastWindow_.Bottom) {
      valid_ = false;
    }
    lastWindow_ = window;

    int top = rows + 1, bottom = 0, left = cols + 1, right = 0;
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= cols; ++col) {
        if (valid_ && model.cell(row, col) == shown_[index(row, col)]) continue;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, col);
        right = std::max(right, col);
      }
    }
    if (bottom > 0) {
      int width = right - left + 1, height = bottom - top + 1;
      std::array<CHAR_INFO, ScreenModel::kRows * ScreenModel::kCols> cells;
      for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
          const Cell& cell = model.cell(row, col);
          CHAR_INFO& info = cells[(row - top) * width + (col - left)];
          info.Char.UnicodeChar = static_cast<WCHAR>(cp437Glyph(cell.ch));
          info.Attributes = cell.attr;
          shown_[index(row, col)] = cell;
        }
      }
      SMALL_RECT area{static_cast<SHORT>(window.Left + left - 1), static_cast<SHORT>(window.Top + top - 1),
                      static_cast<SHORT>(window.Left + right - 1), static_cast<SHORT>(window.Top + bottom - 1)};
      COORD size{static_cast<SHORT>(width), static_cast<SHORT>(height)};
      if (!WriteConsoleOutputW(out_, cells.data(), size, COORD{0, 0}, &area)) {
        failWin32("the console", "draw on", GetLastError());
      }
    }
    valid_ = true;

    int cursorRow = std::min(model.cursorRow(), std::max(rows, 1));
    int cursorCol = std::min({model.cursorCol(), ScreenModel::kCols, std::max(cols, 1)});
    COORD cursor{static_cast<SHORT>(window.Left + cursorCol - 1), static_cast<SHORT>(window.Top + cursorRow - 1)};
    if (!SetConsoleCursorPosition(out_, cursor)) failWin32("the console", "place the cursor on", GetLastError());
    CONSOLE_CURSOR_INFO shape;
    if (GetConsoleCursorInfo(out_, &shape) && !shape.bVisible) {
      shape.bVisible = TRUE;
      SetConsoleCursorInfo(out_, &shape);
    }
  }

  void writeOut(std::string_view bytes) override {
    if (!absentOut_) write(out_, consoleOut_, bytes, "standard output");
  }

  void writeErr(std::string_view bytes) override {
    if (!absentErr_) write(err_, consoleErr_, bytes, "standard error");
  }

  void enterRaw() override {
    if (raw_) return;
    if (!GetConsoleMode(in_, &savedMode_)) failWin32("the console", "set the modes of", GetLastError());
    // Ctrl-C then arrives as the key 03h; Ctrl-Break still goes to the handler.
    // A change of the window's size comes as an input record too.
    DWORD raw = (savedMode_ & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                ENABLE_WINDOW_INPUT;
    if (!SetConsoleMode(in_, raw)) failWin32("the console", "set the modes of", GetLastError());
    raw_ = true;
  }

  void leaveRaw() override {
    if (!raw_) return;
    SetConsoleMode(in_, savedMode_);
    raw_ = false;
  }

  // Windows has no job control: Ctrl-Z is a key like any other there, and
  // suspend() keeps the default, which does nothing.

  int readByte(int timeoutMs) override {
    installHandler();
    ULONGLONG deadline = timeoutMs >= 0 ? GetTickCount64() + static_cast<ULONGLONG>(timeoutMs) : 0;
    for (;;) {
      if (gInterrupted) return kInterrupted;
      if (resized_) {
        resized_ = false;
        return kRedraw;
      }
      if (next_ < pending_.size()) return static_cast<unsigned char>(pending_[next_++]);
      pending_.clear();
      next_ = 0;
      // Outside raw mode the console edits and echoes the line itself.
      if (!raw_) return readLine();
      DWORD wait = INFINITE;
      if (timeoutMs >= 0) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return kTimeout;
        wait = static_cast<DWORD>(deadline - now);
      }
      HANDLE handles[2] = {gInterruptEvent, in_};
      DWORD ready = WaitForMultipleObjects(2, handles, FALSE, wait);
      if (ready == WAIT_TIMEOUT) return kTimeout;
      if (ready == WAIT_OBJECT_0) continue;
      if (ready != WAIT_OBJECT_0 + 1) failWin32("standard input", "wait for", GetLastError());
      readRecords();
    }
  }

 private:
  static int index(int row, int col) { return (row - 1) * ScreenModel::kCols + (col - 1); }

  void installHandler() {
    if (handlerInstalled_) return;
    gInterruptEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gMainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(onControl, TRUE);
    handlerInstalled_ = true;
  }

  int readLine() {
    DWORD got = 0;
    bool ok;
    if (inputIsTerminal()) {
      wchar_t wide[1024];
      ok = ReadConsoleW(in_, wide, 1024, &got, nullptr) != 0;
      for (DWORD i = 0; ok && i < got; ++i) appendUtf8(pending_, wide[i]);
    } else {
      char buffer[4096];
      InterlockedExchange(&gReadingPipe, 1);
      ok = !gInterrupted && ReadFile(in_, buffer, sizeof buffer, &got, nullptr) != 0;
      InterlockedExchange(&gReadingPipe, 0);
      if (ok) pending_.assign(buffer, got);
    }
    if (gInterrupted) return kInterrupted;
    if (!ok) {
      DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return kEnd;
      failWin32("standard input", "read", error);
    }
    if (pending_.empty()) return kEnd;
    next_ = 1;
    return static_cast<unsigned char>(pending_[0]);
  }

  // Turns the waiting key presses into bytes: characters as UTF-8, the
  // editing keys as VT sequences, for the key decoder.
  void readRecords() {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(in_, records, 64, &count)) failWin32("standard input", "read", GetLastError());
    for (DWORD i = 0; i < count; ++i) {
      // The drawing notices the new window and draws everything again.
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      if (!key.bKeyDown) continue;
      std::string bytes;
      if (const char* sequence = keySequence(key.wVirtualKeyCode)) {
        bytes = sequence;
      } else if (char16_t unit = key.uChar.UnicodeChar; unit != 0) {
        if (unit >= 0xD800 && unit < 0xDC00) {
          highSurrogate_ = unit;
          continue;
        }
        char32_t cp = unit;
        if (unit >= 0xDC00 && unit < 0xE000) {
          if (highSurrogate_ == 0) continue;
          cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
        }
        highSurrogate_ = 0;
        appendUtf8(bytes, cp);
      }
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) pending_ += bytes;
    }
  }

  void write(HANDLE handle, bool console, std::string_view bytes, const char* name) {
    if (console) {
      // The console shows UTF-16 whatever its code page.
      std::wstring wide = wideFromUtf8(bytes);
      std::wstring_view rest(wide);
      while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
          failWin32(name, "write", GetLastError());
        }
        rest.remove_prefix(written);
      }
      return;
    }
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        failWin32(name, "write", GetLastError());
      }
      bytes.remove_prefix(written);
    }
  }

  HANDLE in_;
  HANDLE out_;
  HANDLE err_;
  bool consoleOut_ = false;
  bool consoleErr_ = false;
  bool absentOut_ = false;
  bool absentErr_ = false;
  bool outputTerminal_ = false;
  int inputTerminal_ = -1;
  bool handlerInstalled_ = false;
  bool raw_ = false;
  DWORD savedMode_ = 0;
  std::string pending_;
  std::size_t next_ = 0;
  char16_t highSurrogate_ = 0;
  bool resized_ = false;
  std::array<Cell, ScreenModel::kRows * ScreenModel::kCols> shown_{};
  bool valid_ = false;
  SMALL_RECT lastWindow_{};
};

}  // namespace

std::unique_ptr<TerminalIo> makeTerminal() { return std::make_unique<Win32Terminal>(); }

}  // namespace briskole
