#pragma once
// A RIPscrip scene as a RIP terminal would draw it, far enough to know
// where each thing lands: the commands the program's and the example
// art's .rip files use, each text's extent from the fonts' widths (each
// glyph's advance rounded down, as terminals add them up). No RIP
// renderer is packaged in Debian; this one draws no pixel.

#include <string>
#include <string_view>
#include <vector>

namespace briskole::testing {

// A .rip's lines with every "\" line continuation of its command lines
// undone: the commands as a terminal reads them.
std::string joinedRipLines(std::string_view rip);

// The command lines of `rip` (as written) longer than `most` bytes, as
// "line N: M bytes".
std::vector<std::string> ripLongLines(std::string_view rip, std::size_t most = 79);

// Pixels of the 640x350 screen, both corners inside.
struct RipBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool overlaps(const RipBox& other) const {
    return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
  }
  bool holds(const RipBox& other) const { return holds(other.left, other.top) && holds(other.right, other.bottom); }
  long area() const { return static_cast<long>(right - left + 1) * (bottom - top + 1); }
};

struct RipDrawing {
  std::string command;  // "R", "B", "@", "1U", ...
  RipBox box;           // what it covers; a text from its x, y to the end of its ink and the font's top
  std::string text;     // a text's bytes, its escapes undone
  int line = 0;         // the line of the joined file
  int x = 0, y = 0;     // where a text starts
};

struct RipScene {
  std::vector<RipDrawing> drawings;
  std::vector<RipBox> textWindows;  // each |w, in pixels
  std::vector<std::string> unknown;  // commands the renderer does not know
};

RipScene renderRip(std::string_view rip);

// What is wrong in a scene: a command not known; a text that starts in no
// box, or whose ink reaches its box's right edge (the smallest rectangle
// or bar that holds its start); two texts over each other; anything drawn
// inside a text window (an outline or a line crossing it, a bar over part
// of it, a fill, a text or a button in it).
std::vector<std::string> ripSceneFaults(const RipScene& scene);

}  // namespace briskole::testing
