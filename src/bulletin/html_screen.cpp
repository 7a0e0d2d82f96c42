#include "bulletin/html_screen.h"

#include "bulletin/html_text.h"
#include "screen/ansi_player.h"

namespace briskole {
namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kCols = ScreenModel::kCols;

// A cell that shows no glyph: its foreground colour is never seen.
bool blank(unsigned char ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }
int foreground(const Cell& cell) { return cell.attr & 0x0F; }
int background(const Cell& cell) { return (cell.attr >> 4) & 0x07; }

// The screen's own colours, which a run in them needs no element for.
constexpr int kScreenForeground = 7;
constexpr int kScreenBackground = 0;

void appendRow(std::string& out, const ScreenModel& screen, int row) {
  // Blanks on black at the end of the row are the screen's own.
  int last = kCols;
  while (last > 0 && blank(screen.cell(row, last).ch) && background(screen.cell(row, last)) == kScreenBackground) {
    --last;
  }
  char glyphs[kCols];
  for (int col = 1; col <= last;) {
    const int bg = background(screen.cell(row, col));
    int fg = -1;  // none yet: only blanks so far
    int end = col;
    std::size_t size = 0;
    for (; end <= last; ++end) {
      const Cell& cell = screen.cell(row, end);
      if (background(cell) != bg) break;
      if (!blank(cell.ch)) {
        if (fg == -1) fg = foreground(cell);
        if (foreground(cell) != fg) break;
      }
      glyphs[size++] = static_cast<char>(cell.ch);
    }
    bool coloured = fg != -1 && fg != kScreenForeground;
    bool filled = bg != kScreenBackground;
    if (coloured || filled) {
      out += "<span class=\"";
      if (coloured) {
        out += 'f';
        out += std::to_string(fg);
      }
      if (filled) {
        if (coloured) out += ' ';
        out += 'b';
        out += static_cast<char>('0' + bg);
      }
      out += "\">";
    }
    appendHtmlText(out, std::string_view(glyphs, size));
    if (coloured || filled) out += "</span>";
    col = end;
  }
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
  for (int row = 1; row <= kRows; ++row) {
    appendRow(out, screen, row);
    if (row < kRows) out += '\n';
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
