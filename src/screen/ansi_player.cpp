/*
 * Plays the bytes of an ANSI art file onto a ScreenModel and turns a finished screen back into
 * text. The playing loop takes one byte at a time: control bytes move an internal cursor, escape
 * sequences change the cursor, colours or cells, and other bytes are drawn as glyphs. Cells go to
 * the model at once, but its cursor follows only when playing pauses or ends. The read position,
 * cursor and colours outlast a pause, so the caller resumes by passing the same bytes again.
 */
#include "screen/ansi_player.h"

#include <algorithm>
#include <vector>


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

// The numbers of a parameter string such as "1;33;41"; an empty one is 0.
std::vector<int> numbers(const std::string& params) {
  // Starting with one zero means the result is never empty, so callers may read the first value
  // unchecked. ";5" gives 0 and 5.
  std::vector<int> out(1, 0);
  for (char c : params) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int: the largest value before capping
      // is 9999 * 10 + 9.
      out.back() = std::min(out.back() * 10 + (c - '0'), 9999);
    }
  }
  return out;
}

// The first number, with 0 or none meaning 1, as cursor moves count.
int count(const std::vector<int>& values, std::size_t i = 0) {
  return i < values.size() && values[i] > 0 ? values[i] : 1;
}

}  // namespace

AnsiPlayer::AnsiPlayer(ScreenModel& screen) : screen_(screen) {
  clearCells(1, 1, kRows, kCols);
  place();
}

// Builds the PC attribute byte: glyph colour in the low four bits, background in the next three,
// blink on top. "1;33;44" gives 6 + 8 = 14 on 1, so 1Eh; with reverse added it is 9 on 6, so 69h.
unsigned char AnsiPlayer::attribute() const {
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

// Clears in reading order, both ends included: rows between the first and the last are cleared
// whole. The blanks take the colours now in force and no longer count as drawn.
void AnsiPlayer::clearCells(int fromRow, int fromCol, int toRow, int toCol) {
  unsigned char attr = attribute();
  for (int row = fromRow; row <= toRow; ++row) {
    int first = row == fromRow ? fromCol : 1;
    int last = row == toRow ? toCol : kCols;
    for (int col = first; col <= last; ++col) {
      screen_.putCell(row, col, ' ', attr);
      drawn_[(row - 1) * kCols + (col - 1)] = false;
    }
  }
}

// The column is left alone. On the bottom row the cursor stays and the picture moves up instead.
void AnsiPlayer::lineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  ++scrolls_;
  // One row is kCols bits, so the shift moves the drawn marks up together with the cells copied
  // below.
  drawn_ >>= kCols;
  // Going from the top down, each row is read before it is overwritten.
  for (int row = 1; row < kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell& below = screen_.cell(row + 1, col);
      screen_.putCell(row, col, below.ch, below.attr);
    }
  }
  clearCells(kRows, 1, kRows, kCols);
}

void AnsiPlayer::glyph(unsigned char b) {
  screen_.putCell(row_, col_, b, attribute());
  drawn_[(row_ - 1) * kCols + (col_ - 1)] = true;
  // Without autowrap, further glyphs overwrite the last column.
  if (col_ == kCols && !wrap_) return;
  // The wrap happens at once, not at the next glyph, so filling the bottom right cell scrolls the
  // screen.
  if (++col_ > kCols) {
    col_ = 1;
    lineFeed();
  }
}

void AnsiPlayer::selectGraphics(const std::string& params) {
  // The numbers apply from left to right, so "0;1;31" resets first. Empty parameters read as 0 and
  // reset too; unknown numbers are skipped.
  for (int p : numbers(params)) {
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = brightColour_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      // Brightness from 90 to 97 is kept apart from bold and survives this.
      bold_ = false;
    } else if (p == 5 || p == 6) {
      blink_ = true;
    } else if (p == 25) {
      blink_ = false;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = p - 30;
      brightColour_ = false;
    } else if (p >= 90 && p <= 97) {
      foreground_ = p - 90;
      brightColour_ = true;
    } else if (p == 39) {
      foreground_ = 7;
      brightColour_ = false;
    } else if (p >= 40 && p <= 47) {
      background_ = p - 40;
    } else if (p == 49) {
      background_ = 0;
    }
  }
}

void AnsiPlayer::sequence(char final, const std::string& params) {
  // Of the private modes only autowrap changes what is drawn.
  if (params == "?7" && (final == 'h' || final == 'l')) wrap_ = final == 'h';
  if (!params.empty() && (params[0] == '?' || params[0] == '=' || params[0] == '>')) return;
  std::vector<int> values = numbers(params);
  switch (final) {
    case 'A': row_ = std::max(1, row_ - count(values)); break;
    case 'B': row_ = std::min(kRows, row_ + count(values)); break;
    case 'C': col_ = std::min(kCols, col_ + count(values)); break;
    case 'D': col_ = std::max(1, col_ - count(values)); break;
    case 'H':
    case 'f':
      // A missing number counts as 1: "5" alone goes to row 5, column 1.
      row_ = std::clamp(count(values, 0), 1, kRows);
      col_ = std::clamp(count(values, 1), 1, kCols);
      break;
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      break;
    case 'K':
      if (values[0] == 0) clearCells(row_, col_, row_, kCols);
      if (values[0] == 1) clearCells(row_, 1, row_, col_);
      if (values[0] == 2) clearCells(row_, 1, row_, kCols);
      break;
    case 'J':
      if (values[0] == 0) clearCells(row_, col_, kRows, kCols);
      if (values[0] == 1) clearCells(1, 1, row_, col_);
      if (values[0] == 2) {
        // As on the PC: the whole screen, and the cursor home.
        clearCells(1, 1, kRows, kCols);
        row_ = col_ = 1;
      }
      break;
    case 'm': selectGraphics(params); break;
    default: break;  // a sequence the terminal does not know draws nothing
  }
}

AnsiPlayer::Stop AnsiPlayer::play(std::string_view file) {
  while (at_ < file.size()) {
    char c = file[at_++];
    unsigned char b = static_cast<unsigned char>(c);
    if (c == kEndOfFile) {
      // Skips whatever follows the end mark, so that another call also ends at once.
      at_ = file.size();
      break;
    }
    // Near the end of the file substr yields fewer bytes and does not match; the percent sign is
    // then drawn as a glyph.
    if (c == '%' && file.substr(at_, 2) == "CL") {
      at_ += 2;
      clearCells(1, 1, kRows, kCols);
      row_ = col_ = 1;
      continue;
    }
    if (c == '%' && file.substr(at_, 2) == "PA") {
      at_ += 2;
      // The model's cursor must be right here, since the caller gets the screen back during the
      // pause.
      place();
      return Stop::pause;
    }
    if (c == kEscape) {
      if (at_ < file.size() && file[at_] == '[') {
        std::size_t start = ++at_;
        // Parameters and intermediates run to the final byte, 40h-7Eh.
        while (at_ < file.size() && (static_cast<unsigned char>(file[at_]) < 0x40 ||
                                     static_cast<unsigned char>(file[at_]) > 0x7E)) {
          ++at_;
        }
        // A sequence cut off by the end of the file is dropped without effect.
        if (at_ >= file.size()) break;
        sequence(file[at_], std::string(file.substr(start, at_ - start)));
        ++at_;
      } else if (at_ < file.size()) {
        ++at_;  // ESC and one byte: nothing a BBS terminal draws
      }
      continue;
    }
    switch (c) {
      case '\r': col_ = 1; break;
      case '\n': lineFeed(); break;
      case '\b': col_ = std::max(1, col_ - 1); break;
      // Moves to the next stop without drawing: columns 1 to 8 go to 9, and 9 goes to 17. The last
      // column is the limit, so a tab never wraps.
      case '\t': col_ = std::min(kCols, (col_ - 1) / kTabWidth * kTabWidth + kTabWidth + 1); break;
      case '\0':
      case '\a': break;
      default: glyph(b); break;
    }
  }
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
