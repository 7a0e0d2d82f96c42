#include "screen/ansi_player.h"

#include <algorithm>


namespace briskole {
namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kCols = ScreenModel::kCols;
constexpr char kEscape = '\x1b';
constexpr char kEndOfFile = '\x1a';
constexpr int kTabWidth = 8;

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The number at `index` of a parameter string such as "1;33;41" (an empty
// one is 0, a longer one stops at 9999), or -1 when it has fewer. Read in
// place: a display file has hundreds of sequences.
int numberAt(std::string_view params, int index) {
  int value = 0;
  int at = 0;
  for (char c : params) {
    if (c == ';') {
      if (at == index) return value;
      ++at;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
    }
  }
  return at == index ? value : -1;
}

// The number at `index`, with 0 or none meaning 1, as cursor moves count.
int count(std::string_view params, int index = 0) {
  int value = numberAt(params, index);
  return value > 0 ? value : 1;
}

}  // namespace

AnsiPlayer::AnsiPlayer(ScreenModel& screen) : screen_(screen) {
  clearCells(1, 1, kRows, kCols);
  place();
}

unsigned char AnsiPlayer::attributeOfPen() const {
  int bright = bold_ || brightColour_ ? 8 : 0;
  int fg = kPcColour[foreground_] + bright;
  int bg = kPcColour[background_];
  // Reverse swaps the colours; the brightness stays with the glyph.
  if (reverse_) {
    fg = kPcColour[background_] + bright;
    bg = kPcColour[foreground_];
  }
  return static_cast<unsigned char>(fg | bg << 4 | (blink_ ? 0x80 : 0));
}

void AnsiPlayer::place() { screen_.moveCursor(row_, col_); }

void AnsiPlayer::clearCells(int fromRow, int fromCol, int toRow, int toCol) {
  screen_.fill(fromRow, fromCol, toRow, toCol, Cell{' ', attr_});
  std::fill(drawn_.begin() + (fromRow - 1) * kCols + (fromCol - 1), drawn_.begin() + (toRow - 1) * kCols + toCol,
            false);
}

void AnsiPlayer::lineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  ++scrolls_;
  std::copy(drawn_.begin() + kCols, drawn_.end(), drawn_.begin());
  for (int row = 1; row < kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell& below = screen_.cell(row + 1, col);
      screen_.putCell(row, col, below.ch, below.attr);
    }
  }
  clearCells(kRows, 1, kRows, kCols);
}

void AnsiPlayer::glyph(unsigned char b) {
  screen_.putCell(row_, col_, b, attr_);
  drawn_[(row_ - 1) * kCols + (col_ - 1)] = true;
  if (col_ == kCols && !wrap_) return;
  if (++col_ > kCols) {
    col_ = 1;
    lineFeed();
  }
}

void AnsiPlayer::selectGraphics(std::string_view params) {
  const char* c = params.data();
  const char* const end = c + params.size();
  for (;;) {
    int p = 0;
    for (; c != end && *c != ';'; ++c) {
      unsigned digit = static_cast<unsigned char>(*c) - '0';
      if (digit < 10) p = p < 1000 ? p * 10 + static_cast<int>(digit) : 9999;
    }
    switch (p) {
      case 0:
        foreground_ = 7;
        background_ = 0;
        bold_ = blink_ = reverse_ = brightColour_ = false;
        break;
      case 1: bold_ = true; break;
      case 22: bold_ = false; break;
      case 5:
      case 6: blink_ = true; break;
      case 25: blink_ = false; break;
      case 7: reverse_ = true; break;
      case 27: reverse_ = false; break;
      case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
        foreground_ = p - 30;
        brightColour_ = false;
        break;
      case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97:
        foreground_ = p - 90;
        brightColour_ = true;
        break;
      case 39:
        foreground_ = 7;
        brightColour_ = false;
        break;
      case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: background_ = p - 40; break;
      case 49: background_ = 0; break;
      default: break;
    }
    if (c == end) break;
    ++c;
  }
  attr_ = attributeOfPen();
}

void AnsiPlayer::sequence(char final, std::string_view params) {
  // Of the private modes only autowrap changes what is drawn.
  if (params == "?7" && (final == 'h' || final == 'l')) wrap_ = final == 'h';
  if (!params.empty() && (params[0] == '?' || params[0] == '=' || params[0] == '>')) return;
  switch (final) {
    case 'A': row_ = std::max(1, row_ - count(params)); break;
    case 'B': row_ = std::min(kRows, row_ + count(params)); break;
    case 'C': col_ = std::min(kCols, col_ + count(params)); break;
    case 'D': col_ = std::max(1, col_ - count(params)); break;
    case 'H':
    case 'f':
      row_ = std::clamp(count(params, 0), 1, kRows);
      col_ = std::clamp(count(params, 1), 1, kCols);
      break;
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      break;
    case 'K': {
      const int first = numberAt(params, 0);
      if (first == 0) clearCells(row_, col_, row_, kCols);
      if (first == 1) clearCells(row_, 1, row_, col_);
      if (first == 2) clearCells(row_, 1, row_, kCols);
      break;
    }
    case 'J': {
      const int first = numberAt(params, 0);
      if (first == 0) clearCells(row_, col_, kRows, kCols);
      if (first == 1) clearCells(1, 1, row_, col_);
      if (first == 2) {
        // As on the PC: the whole screen, and the cursor home.
        clearCells(1, 1, kRows, kCols);
        row_ = col_ = 1;
      }
      break;
    }
    case 'm': selectGraphics(params); break;
    default: break;  // a sequence the terminal does not know draws nothing
  }
}

AnsiPlayer::Stop AnsiPlayer::play(std::string_view file) {
  // Kept in a local while the file is read, and stored on the way out.
  std::size_t at = at_;
  const std::size_t size = file.size();
  auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  while (at < size) {
    const unsigned char b = byteAt(at++);
    if (b >= 0x20 && b != '%') {
      if (col_ == kCols) {
        glyph(b);  // it may wrap
        continue;
      }
      // The glyphs up to the next code, sequence or control go in at
      // once, short of the row's last cell.
      const std::size_t start = at - 1;
      const std::size_t limit = std::min(size, start + static_cast<std::size_t>(kCols - col_));
      while (at < limit && byteAt(at) >= 0x20 && byteAt(at) != '%') ++at;
      const int count = static_cast<int>(at - start);
      screen_.putRow(row_, col_, file.substr(start, at - start), attr_);
      std::fill_n(drawn_.begin() + (row_ - 1) * kCols + (col_ - 1), count, true);
      col_ += count;
      continue;
    }
    if (b == kEscape) {
      if (at < size && file[at] == '[') {
        const std::size_t start = ++at;
        // Parameters and intermediates run to the final byte, 40h-7Eh.
        while (at < size && (byteAt(at) < 0x40 || byteAt(at) > 0x7E)) ++at;
        if (at >= size) break;
        sequence(file[at], file.substr(start, at - start));
        ++at;
      } else if (at < size) {
        ++at;  // ESC and one byte: nothing a BBS terminal draws
      }
      continue;
    }
    if (b == '%') {
      std::string_view code = file.substr(at, 2);
      if (code == "CL") {
        at += 2;
        clearCells(1, 1, kRows, kCols);
        row_ = col_ = 1;
      } else if (code == "PA") {
        at_ = at + 2;
        place();
        return Stop::pause;
      } else {
        glyph(b);
      }
      continue;
    }
    if (b == kEndOfFile) {
      at = size;
      break;
    }
    switch (b) {
      case '\r': col_ = 1; break;
      case '\n': lineFeed(); break;
      case '\b': col_ = std::max(1, col_ - 1); break;
      case '\t': col_ = std::min(kCols, (col_ - 1) / kTabWidth * kTabWidth + kTabWidth + 1); break;
      case '\0':
      case '\a': break;
      default: glyph(b); break;
    }
  }
  at_ = at;
  place();
  return Stop::end;
}

void AnsiPlayer::playAll(std::string_view file) {
  // Pauses are passed over without waiting; the next call continues behind the mark.
  while (play(file) == Stop::pause) {
  }
}

// Gives one line for each row, without colours. Trailing spaces and zero cells are cut, so a blank
// row becomes a bare newline.
std::string screenText(const ScreenModel& screen, Charset charset) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    int last = kCols;
    while (last > 0 && (screen.cell(row, last).ch == ' ' || screen.cell(row, last).ch == 0)) --last;
    for (int col = 1; col <= last; ++col) appendGlyph(out, screen.cell(row, col).ch, charset);
    out += '\n';
  }
  return out;
}

}  // namespace briskole
