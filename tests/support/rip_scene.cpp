/*
 * Plays a RIP file into a list of drawings with pixel boxes, without making an image, and looks
 * for layout faults in that list. joinedRipLines() first undoes the line continuations, then
 * renderRip() walks the commands of each "!" line, carrying the font and the move position from
 * one to the next. Commands it can not place go into the scene's unknown list, and
 * ripSceneFaults() reports them together with texts that leave their box, overlap or lie in a text
 * window. ripLongLines() works on the file as it stands, before any joining.
 */
#include "support/rip_scene.h"

#include <algorithm>
#include <map>

#include "bulletin/rip_text.h"

namespace briskole::testing {
namespace {

struct Line {
  std::string_view bytes;
  std::string_view end;  // CR LF, LF or nothing
};

std::vector<Line> linesOf(std::string_view rip) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < rip.size();) {
    std::size_t lf = rip.find('\n', start);
    std::size_t next = lf == std::string_view::npos ? rip.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? rip.size() : lf;
    // The CR goes to the line's end part and not to its bytes, so a continuation backslash before
    // CR LF is still the last byte goesOn() sees.
    if (end > start && rip[end - 1] == '\r') --end;
    lines.push_back({rip.substr(start, end - start), rip.substr(end, next - end)});
    start = next;
  }
  return lines;
}

// An odd number of trailing backslashes leaves one unescaped, which continues the line. With two,
// the first escapes the second and the line ends there.
bool goesOn(std::string_view line) {
  std::size_t backslashes = 0;
  while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// The parameters' lengths of the commands the renderer knows; -1 for
// those that end in a text, which runs to the next "|".
const std::map<std::string, int, std::less<>> kParameters = {
    {"w", 10}, {"v", 8}, {"*", 0}, {"e", 0}, {"E", 0}, {"H", 0}, {"g", 4}, {"c", 2}, {"W", 2}, {"m", 4},
    {"T", -1}, {"@", -1}, {"Y", 8}, {"X", 4}, {"L", 8}, {"R", 8}, {"B", 8}, {"F", 6}, {"=", 8}, {"S", 4},
    {"#", 0},  {"1K", 0}, {"1B", 36}, {"1U", -1}, {"a", 4}, {"Q", 32},
};

// The pixels of `text`'s ink in `font`: each glyph's advance at the size,
// rounded down, to the last that is no blank.
int inkPixels(std::string_view text, const RipFont& font) {
  // Trailing blanks leave no ink and are not measured, but blanks before the last visible glyph
  // still move it to the right.
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return 0;
  int sum = 0;
  for (char c : text.substr(0, end + 1)) {
    // pixels() rounds up: one less where that added to the advance.
    long units = font.units(static_cast<unsigned char>(c));
    int up = font.pixels(units);
    // The small tolerance keeps a floating-point rounding error from taking a pixel off an advance
    // that fits exactly.
    sum += (font.unitsIn(up) > static_cast<double>(units) + 1e-9) ? up - 1 : up;
  }
  return sum;
}

// A text's parameter with its escapes undone.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skipping the backslash takes the next byte as it is, so an escaped backslash gives one and
    // "\|" gives "|". A lone backslash at the end is kept.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

int number(std::string_view params, std::size_t at) {
  // Gives -1 when two digits are not left, which can happen for "@", whose length renderRip() does
  // not check beforehand.
  if (at + 2 > params.size()) return -1;
  return readRipNumber(params[at], params[at + 1]);
}

std::string boxText(const RipBox& b) {
  return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
         std::to_string(b.bottom) + ")";
}

std::string named(const RipDrawing& d) {
  std::string what = "line " + std::to_string(d.line) + " |" + d.command;
  if (!d.text.empty()) what += " \"" + d.text + "\"";
  return what + " " + boxText(d.box);
}

}  // namespace

std::string joinedRipLines(std::string_view rip) {
  std::string out;
  bool command = false;
  for (const Line& line : linesOf(rip)) {
    // Stays set through the continuation lines, which need not begin with "!". A backslash at the
    // end of a line outside a command joins nothing.
    command = command || (!line.bytes.empty() && line.bytes[0] == '!');
    if (command && goesOn(line.bytes)) {
      out.append(line.bytes.substr(0, line.bytes.size() - 1));
      continue;
    }
    out.append(line.bytes);
    out.append(line.end);
    command = false;
  }
  return out;
}

std::vector<std::string> ripLongLines(std::string_view rip, std::size_t most) {
  std::vector<std::string> faults;
  bool command = false;
  int number = 0;
  for (const Line& line : linesOf(rip)) {
    ++number;
    command = command || (!line.bytes.empty() && line.bytes[0] == '!');
    // The size leaves out CR LF but counts the continuation backslash.
    if (command && line.bytes.size() > most) {
      faults.push_back("line " + std::to_string(number) + ": " + std::to_string(line.bytes.size()) + " bytes");
    }
    command = command && goesOn(line.bytes);
  }
  return faults;
}

RipScene renderRip(std::string_view rip) {
  RipScene scene;
  std::string joined = joinedRipLines(rip);
  RipFont font;
  int moveX = 0;
  int moveY = 0;
  int lineNumber = 0;
  for (const Line& line : linesOf(joined)) {
    // Counts lines after joining, so a command after a continued line gets a lower number here
    // than its line has in the file.
    ++lineNumber;
    if (line.bytes.empty() || line.bytes[0] != '!') continue;
    std::string_view rest = line.bytes.substr(1);
    while (!rest.empty()) {
      if (rest[0] != '|') {
        scene.unknown.push_back("line " + std::to_string(lineNumber) + ": \"" + std::string(rest) + "\" outside a command");
        break;
      }
      rest.remove_prefix(1);
      // A digit from 1 to 9 belongs to a two-character name such as "1K"; other names are one
      // character.
      std::size_t nameLength = !rest.empty() && rest[0] >= '1' && rest[0] <= '9' ? 2 : 1;
      std::string name(rest.substr(0, nameLength));
      rest.remove_prefix(std::min(nameLength, rest.size()));
      auto known = kParameters.find(name);
      // The command's bytes up to the next "|" that no backslash escapes.
      std::size_t end = 0;
      while (end < rest.size() && rest[end] != '|') end += rest[end] == '\\' ? 2 : 1;
      // Stepping over an escape can pass the end by one when the last byte is a backslash.
      end = std::min(end, rest.size());
      std::string_view params = rest.substr(0, end);
      rest.remove_prefix(end);
      // The exact length check lets the branches below read fixed positions, such as the tenth
      // digit of "w". A command that fails it is noted and skipped, and the rest of the line is
      // still read.
      if (known == kParameters.end() || (known->second >= 0 && params.size() != static_cast<std::size_t>(known->second))) {
        scene.unknown.push_back("line " + std::to_string(lineNumber) + ": |" + name + std::string(params));
        continue;
      }
      RipDrawing d;
      d.command = name;
      d.line = lineNumber;
      auto corners = [&] {
        d.box = {number(params, 0), number(params, 2), number(params, 4), number(params, 6)};
        // Corners may come in either order; sorting them lets the box tests rely on left <= right
        // and top <= bottom.
        if (d.box.left > d.box.right) std::swap(d.box.left, d.box.right);
        if (d.box.top > d.box.bottom) std::swap(d.box.top, d.box.bottom);
      };
      auto text = [&](int x, int y, std::string_view bytes) {
        d.text = unescaped(bytes);
        d.x = x;
        d.y = y;
        int ink = inkPixels(d.text, font);
        // Both edges belong to the box: ink of 24 pixels at x 10 ends at 33. A text without ink
        // still gets a box one pixel wide.
        d.box = {x, y, x + std::max(ink, 1) - 1, y + font.ascent() - 1};
        if (font.vertical) scene.unknown.push_back("line " + std::to_string(lineNumber) + ": vertical text");
        scene.drawings.push_back(d);
      };
      if (name == "w") {
        int size = ripDigit(params[9]);
        int cellWidth = size == 3 || size == 4 ? 7 : size == 2 ? 16 : 8;
        int cellHeight = size == 1 || size == 2 || size == 4 ? 14 : 8;
        // Turns character cells into pixels, with the last cell included: at size 1 (8 by 14),
        // columns 0 to 79 and rows 0 to 24 give (0,0)-(639,349).
        scene.textWindows.push_back({number(params, 0) * cellWidth, number(params, 2) * cellHeight,
                                     (number(params, 4) + 1) * cellWidth - 1, (number(params, 6) + 1) * cellHeight - 1});
      } else if (name == "Y") {
        font = RipFont::of(number(params, 0), number(params, 2), number(params, 4));
      } else if (name == "m") {
        moveX = number(params, 0);
        moveY = number(params, 2);
      } else if (name == "R" || name == "B" || name == "L" || name == "1U") {
        corners();
        scene.drawings.push_back(d);
      } else if (name == "F" || name == "X") {
        // Just the given point is recorded, not the area that a fill would reach.
        d.box = {number(params, 0), number(params, 2), number(params, 0), number(params, 2)};
        scene.drawings.push_back(d);
      } else if (name == "@") {
        text(number(params, 0), number(params, 2), params.substr(std::min<std::size_t>(4, params.size())));
      } else if (name == "T") {
        // The move position stays where it was, so two "T" texts without an "m" between them start
        // at the same point.
        text(moveX, moveY, params);
      }
    }
  }
  return scene;
}

std::vector<std::string> ripSceneFaults(const RipScene& scene) {
  std::vector<std::string> faults;
  for (const std::string& unknown : scene.unknown) faults.push_back("not known: " + unknown);
  std::vector<const RipDrawing*> texts;
  for (const RipDrawing& d : scene.drawings) {
    if (d.command == "@" || d.command == "T") texts.push_back(&d);
  }
  for (const RipDrawing* t : texts) {
    const RipDrawing* box = nullptr;
    for (const RipDrawing& d : scene.drawings) {
      // Boxes may be nested, so the smallest one that holds the text's start is taken as its
      // frame, whether it was drawn before or after the text.
      if ((d.command == "R" || d.command == "B") && d.box.holds(t->x, t->y) && (!box || d.box.area() < box->box.area())) {
        box = &d;
      }
    }
    if (!box) {
      faults.push_back(named(*t) + " starts in no box");
    } else if (t->box.right >= box->box.right) {
      faults.push_back(named(*t) + " reaches the edge of " + named(*box));
    }
    for (const RipDrawing* other : texts) {
      // The pointers lie in one vector, so comparing them takes each pair once and never a text
      // with itself.
      if (other > t && !t->text.empty() && !other->text.empty() && t->box.overlaps(other->box)) {
        faults.push_back(named(*t) + " is over " + named(*other));
      }
    }
  }
  for (const RipBox& window : scene.textWindows) {
    for (const RipDrawing& d : scene.drawings) {
      bool inside = d.box.overlaps(window);
      if (d.command == "R") {
        // An outline crosses the window only with one of its sides.
        RipBox sides[] = {{d.box.left, d.box.top, d.box.right, d.box.top},
                          {d.box.left, d.box.bottom, d.box.right, d.box.bottom},
                          {d.box.left, d.box.top, d.box.left, d.box.bottom},
                          {d.box.right, d.box.top, d.box.right, d.box.bottom}};
        // Testing the sides one by one lets a frame surround the window without a fault, though
        // its full box overlaps it.
        inside = std::any_of(std::begin(sides), std::end(sides), [&](const RipBox& s) { return s.overlaps(window); });
      } else if (d.command == "B") {
        inside = inside && !d.box.holds(window);  // a bar under the whole window is its background
      }
      if (inside) faults.push_back(named(d) + " is in the text window " + boxText(window));
    }
  }
  return faults;
}

}  // namespace briskole::testing
