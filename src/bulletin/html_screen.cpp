#include "bulletin/html_screen.h"

#include <array>
#include <cstring>

#include "bulletin/html_text.h"
#include "screen/ansi_player.h"

namespace briskole {
namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kCols = ScreenModel::kCols;

// The cells that show no glyph: their foreground colour is never seen.
constexpr auto kBlank = [] {
  std::array<bool, 256> blank{};
  blank[' '] = blank[0x00] = blank[0xFF] = true;
  return blank;
}();

constexpr unsigned char kBackground = 0x70;
constexpr unsigned char kColours = 0x7F;  // both colours, without blink

// The screen's own colours, which a run in them needs no element for.
constexpr int kScreenForeground = 7;
constexpr int kScreenBackground = 0;

// Appends `text` at `to`; returns its end.
template <std::size_t N>
char* put(char* to, const char (&text)[N]) {
  std::memcpy(to, text, N - 1);
  return to + N - 1;
}

// The most a row takes: every cell a run of its own, in both classes, and
// a glyph's most bytes.
constexpr std::size_t kRowRoom = kCols * (sizeof "<span class=\"f15 b7\"></span>" - 1 + kHtmlBytesPerByte);

// Row `row` written at `to`; returns its end. Each cell is looked at
// once, on its way out.
char* putRow(char* to, const ScreenModel& screen, int row) {
  const Cell* cells = &screen.cell(row, 1);
  // Blanks on black at the end of the row are the screen's own.
  int last = kCols;
  while (last > 0 && kBlank[cells[last - 1].ch] && (cells[last - 1].attr & kBackground) == 0) --last;
  for (int col = 0; col < last;) {
    // A run is of one background; its glyphs, of one colour, set it, and
    // blanks of that background go with them.
    const unsigned char background = cells[col].attr & kBackground;
    int first = col;
    while (first < last && kBlank[cells[first].ch] && (cells[first].attr & kBackground) == background) ++first;
    const bool glyphs = first < last && (cells[first].attr & kBackground) == background;
    const unsigned char colours = glyphs ? cells[first].attr & kColours : 0;
    const int fg = glyphs ? colours & 0x0F : kScreenForeground;
    const int bg = background >> 4;
    const bool coloured = fg != kScreenForeground;
    const bool filled = bg != kScreenBackground;
    if (coloured || filled) {
      to = put(to, "<span class=\"");
      if (coloured) {
        *to++ = 'f';
        if (fg >= 10) *to++ = '1';
        *to++ = static_cast<char>('0' + fg % 10);
      }
      if (coloured && filled) *to++ = ' ';
      if (filled) {
        *to++ = 'b';
        *to++ = static_cast<char>('0' + bg);
      }
      to = put(to, "\">");
    }
    for (; col < first; ++col) to = putHtmlText(to, cells[col].ch);
    if (glyphs) {
      for (; col < last; ++col) {
        const Cell cell = cells[col];
        if ((cell.attr & kColours) != colours && !(kBlank[cell.ch] && (cell.attr & kBackground) == background)) {
          break;
        }
        to = putHtmlText(to, cell.ch);
      }
    }
    if (coloured || filled) to = put(to, "</span>");
  }
  return to;
}

}  // namespace

const std::string_view kHtmlScreenStyle =
    ".s{display:block;box-sizing:content-box;width:80ch;height:400px;margin:0 0 1.5em;padding:0;"
    "border:2px solid #3c3c3c;background:#000;color:#aaa;font-size:16px;line-height:16px;"
    "font-family:monospace;white-space:pre;overflow:hidden}\n"
    ".s span{display:inline-block;height:16px;vertical-align:top}\n"
    ".f0{color:#000}.f1{color:#00a}.f2{color:#0a0}.f3{color:#0aa}.f4{color:#a00}.f5{color:#a0a}"
    ".f6{color:#a50}.f7{color:#aaa}\n"
    ".f8{color:#555}.f9{color:#55f}.f10{color:#5f5}.f11{color:#5ff}.f12{color:#f55}.f13{color:#f5f}"
    ".f14{color:#ff5}.f15{color:#fff}\n"
    ".b1{background:#00a}.b2{background:#0a0}.b3{background:#0aa}.b4{background:#a00}.b5{background:#a0a}"
    ".b6{background:#a50}.b7{background:#aaa}\n";

void appendHtmlScreen(std::string& out, const ScreenModel& screen, std::string_view label) {
  out += "<pre class=\"s\" role=\"img\" aria-label=\"";
  appendHtmlText(out, label);
  // The parser drops a line end just after <pre>: this one, so that an
  // empty first row keeps its place.
  out += "\">\n";
  char buffer[kRowRoom + 1];
  for (int row = 1; row <= kRows; ++row) {
    char* end = putRow(buffer, screen, row);
    if (row < kRows) *end++ = '\n';
    out.append(buffer, static_cast<std::size_t>(end - buffer));
  }
  out += "</pre>\n";
}

void appendHtmlDisplay(std::string& out, std::string_view ans, std::string_view label) {
  ScreenModel screen;
  AnsiPlayer player(screen);
  player.playAll(ans);
  appendHtmlScreen(out, screen, label);
}

}  // namespace briskole
