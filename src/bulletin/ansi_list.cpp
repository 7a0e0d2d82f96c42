// The ANSI list: "LAST CALLERS" in green block letters, the board's name,
// then a red panel with a heading row and one row a caller, and the credit.
// Every line starts at an absolute position, so no CR LF moves the drawing;
// with the most callers the picture and the BBS's pause code fit a 25-row
// screen without scrolling.

#include <algorithm>
#include <array>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/list_bulletins.h"
#include "config/own_settings.h"

namespace briskole {
namespace {

// Three rows a letter: '#' a full block, '^' the upper half, '_' the lower.
struct Glyph {
  char letter;
  const char* rows[3];
};
constexpr Glyph kGlyphs[] = {
    {'A', {"_^^^_", "#___#", "#   #"}}, {'C', {"_^^^^", "#    ", "^____"}},
    {'E', {"#^^^^", "#^^^ ", "#____"}}, {'L', {"#    ", "#    ", "#____"}},
    {'R', {"#^^^_", "#___^", "#  ^_"}}, {'S', {"_^^^^", "^___ ", "____^"}},
    {'T', {"^^#^^", "  #  ", "  #  "}},
};
constexpr char kTitle[] = "LAST CALLERS";

// The panel spans columns 4 to 74, as in the bulletin; the entries' rows
// sit in its columns 6 to 72, with a column of fill on either side.
constexpr int kPanelLeft = 4;
constexpr int kPanelRight = 74;
constexpr int kPanelWidth = kPanelRight - kPanelLeft + 1;
constexpr int kScreenWidth = 80;
constexpr int kTitleRows = 3;
constexpr int kNameRow = 4;
constexpr int kPanelTop = 5;

const char* const kBrightRedOnRed = "\x1b[1;31;41m";
const char* const kGreyOnRed = "\x1b[0;37;41m";
const char* const kYellowOnRed = "\x1b[1;33;41m";

std::string at(int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

char blockByte(char shape) {
  switch (shape) {
    case '#': return '\xDB';
    case '^': return '\xDF';
    case '_': return '\xDC';
    default: return ' ';
  }
}

// The title's shapes, one string per row, with two gap columns after each
// letter: the first for its shadow.
std::array<std::string, kTitleRows> titleShapes() {
  std::array<std::string, kTitleRows> shapes;
  for (const char* c = kTitle; *c != '\0'; ++c) {
    for (int row = 0; row < kTitleRows; ++row) {
      if (*c == ' ') {
        shapes[row] += " ";
        continue;
      }
      for (const Glyph& glyph : kGlyphs) {
        if (glyph.letter == *c) shapes[row] += glyph.rows[row];
      }
      shapes[row] += "  ";
    }
  }
  return shapes;
}

// Bright green letters with a dark green shadow in the column after each
// stroke, as the bulletin's letters have.
void writeTitle(BulletinWriter& out) {
  std::array<std::string, kTitleRows> shapes = titleShapes();
  // Centred on the screen: it is wider than the panel.
  int col = 1 + (kScreenWidth - static_cast<int>(shapes[0].size() - 1)) / 2;
  for (int row = 0; row < kTitleRows; ++row) {
    const std::string& shape = shapes[row];
    std::string line = row == 0 ? "\x1b[40m\x1b[2J" : "";
    line += at(row + 1, col);
    int colour = -1;  // 1 bright, 0 shadow, -1 none yet
    int skipped = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      char here = shape[i];
      bool shadow = here == ' ' && i > 0 && shape[i - 1] != ' ';
      if (here == ' ' && !shadow) {
        ++skipped;
        continue;
      }
      if (skipped > 0) line += skipped == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(skipped) + "C";
      skipped = 0;
      int wanted = shadow ? 0 : 1;
      if (wanted != colour) line += wanted == 1 ? "\x1b[1;32m" : "\x1b[0;32m";
      colour = wanted;
      line += blockByte(shadow ? shape[i - 1] : here);
    }
    out.line(line);
  }
}

bool inColumn(const ListColumns& columns, int i) {
  return std::any_of(columns.begin(), columns.end(),
                     [i](const ListColumn& c) { return i >= c.offset && i < c.offset + c.width; });
}

// A panel row: the edges, fill in the gaps, `cells` in their columns (in
// every cell of the row without `columns`).
std::string panelRow(int row, const std::string& cells, const std::string& cellColour,
                     const ListColumns* columns) {
  std::string line = at(row, kPanelLeft) + kBrightRedOnRed + "\xC6\xD8";
  bool cellColourOn = false;
  for (int i = 0; i < kListRowWidth; ++i) {
    bool cell = columns == nullptr || inColumn(*columns, i);
    if (cell != cellColourOn) line += cell ? cellColour : kBrightRedOnRed;
    cellColourOn = cell;
    line += cell ? cells[static_cast<std::size_t>(i)] : '\xD8';
  }
  if (cellColourOn) line += kBrightRedOnRed;
  return line + "\xD8\xB5";
}


std::string edgeRow(int row, char left, char fill, char right) {
  return at(row, kPanelLeft) + kBrightRedOnRed + left + std::string(kPanelWidth - 2, fill) + right;
}

}  // namespace

std::string ansiList(const Settings& settings, const std::vector<CallerFields>& callers) {
  BulletinWriter out;
  out.line("");
  writeTitle(out);
  std::string name = settings.bbsName.substr(0, kPanelWidth);
  out.line(at(kNameRow, kPanelLeft + (kPanelWidth - static_cast<int>(name.size())) / 2) + "\x1b[0;1;35m" + name);

  int row = kPanelTop;
  out.line(edgeRow(row++, '\xD5', '\xD1', '\xB8'));
  std::vector<CallerFields> shownCallers = shownInList(callers);
  ListColumns columns = listColumns(shownCallers);
  out.line(panelRow(row++, listRow(listHeadings(columns), columns), kGreyOnRed, &columns));
  for (const CallerFields& caller : shownCallers) {
    out.line(panelRow(row++, listRow(listCells(caller, columns), columns), kYellowOnRed, &columns));
  }
  if (shownCallers.empty()) {
    std::string text(kNoCallersText);
    std::string centred(kListRowWidth, ' ');
    centred.replace((kListRowWidth - text.size()) / 2, text.size(), text);
    out.line(panelRow(row++, centred, kYellowOnRed, nullptr));
  }
  out.line(edgeRow(row++, '\xD4', '\xCF', '\xBE'));
  out.line(at(row, kPanelLeft) + "\x1b[0;1;30;40m-\x1b[CBRISKOLE\x1b[Cv1.20\x1b[C-\x1b[CBy\x1b[CKestrune\x1b[0m");
  if (wantsPause(settings)) out.line("%PA");
  return out.bytes();
}

}  // namespace briskole
