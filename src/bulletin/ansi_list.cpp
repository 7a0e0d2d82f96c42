// The ANSI form of a list, in one of two looks. A panel: "LAST CALLERS"
// in green block letters, the board's name, then a red panel with a
// heading row and one row an entry, its columns set apart by fill, and the
// credit. A box: a blue box with the list's title, the board's name, a
// heading row and one row an entry, then the credit. Every line starts at
// an absolute position, so no CR LF moves the drawing; with the most rows
// either fills a 25-row screen without scrolling, the BBS's pause code
// included.

#include <algorithm>
#include <cstring>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/list_forms.h"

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

// The panel spans columns 4 to 74, as in the bulletin; the rows sit in
// its columns 6 to 72, with a column of fill on either side.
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

// A cursor position, written at `out`; returns the bytes written.
constexpr std::size_t putAt(char* out, int row, int col) {
  std::size_t size = 0;
  auto number = [&](int value) {
    if (value >= 100) out[size++] = static_cast<char>('0' + value / 100);
    if (value >= 10) out[size++] = static_cast<char>('0' + value / 10 % 10);
    out[size++] = static_cast<char>('0' + value % 10);
  };
  out[size++] = '\x1b';
  out[size++] = '[';
  number(row);
  out[size++] = ';';
  number(col);
  out[size++] = 'H';
  return size;
}

// A cursor position.
void writeAt(BulletinWriter& out, int row, int col) {
  char text[16];
  out.writeText(std::string_view(text, putAt(text, row, col)));
}

constexpr char blockByte(char shape) {
  switch (shape) {
    case '#': return '\xDB';
    case '^': return '\xDF';
    case '_': return '\xDC';
    default: return ' ';
  }
}

// The title's shapes, one row of text each, with two gap columns after
// each letter: the first for its shadow.
struct TitleShapes {
  static constexpr std::size_t kMostWidth = 7 * (sizeof kTitle - 1);
  char rows[kTitleRows][kMostWidth]{};
  std::size_t width = 0;
};

constexpr TitleShapes titleShapes() {
  TitleShapes shapes;
  for (const char* c = kTitle; *c != '\0'; ++c) {
    std::size_t at = shapes.width;
    for (int row = 0; row < kTitleRows; ++row) {
      std::size_t w = at;
      if (*c == ' ') {
        shapes.rows[row][w++] = ' ';
      } else {
        for (const Glyph& glyph : kGlyphs) {
          if (glyph.letter != *c) continue;
          for (int i = 0; i < 5; ++i) shapes.rows[row][w++] = glyph.rows[row][i];
        }
        shapes.rows[row][w++] = ' ';
        shapes.rows[row][w++] = ' ';
      }
      if (row == kTitleRows - 1) shapes.width = w;
    }
  }
  return shapes;
}

struct TitleBytes {
  char bytes[1536]{};
  std::size_t size = 0;
};

// Bright green letters with a dark green shadow in the column after each
// stroke, as the bulletin's letters have: the same bytes in every list,
// so they are worked out when the program is built.
constexpr TitleBytes titleBytes() {
  TitleBytes title;
  auto put = [&](const char* text) {
    while (*text != '\0') title.bytes[title.size++] = *text++;
  };
  TitleShapes shapes = titleShapes();
  // Centred on the screen: it is wider than the panel.
  int col = 1 + (kScreenWidth - static_cast<int>(shapes.width - 1)) / 2;
  for (int row = 0; row < kTitleRows; ++row) {
    const char* shape = shapes.rows[row];
    if (row == 0) put("\x1b[40m\x1b[2J");
    title.size += putAt(title.bytes + title.size, row + 1, col);
    int colour = -1;  // 1 bright, 0 shadow, -1 none yet
    int skipped = 0;
    for (std::size_t i = 0; i < shapes.width; ++i) {
      char here = shape[i];
      bool shadow = here == ' ' && i > 0 && shape[i - 1] != ' ';
      if (here == ' ' && !shadow) {
        ++skipped;
        continue;
      }
      if (skipped == 1) {
        put("\x1b[C");
      } else if (skipped > 1) {
        put("\x1b[");
        if (skipped >= 10) title.bytes[title.size++] = static_cast<char>('0' + skipped / 10);
        title.bytes[title.size++] = static_cast<char>('0' + skipped % 10);
        put("C");
      }
      skipped = 0;
      int wanted = shadow ? 0 : 1;
      if (wanted != colour) put(wanted == 1 ? "\x1b[1;32m" : "\x1b[0;32m");
      colour = wanted;
      title.bytes[title.size++] = blockByte(shadow ? shape[i - 1] : here);
    }
    put("\r\n");
  }
  return title;
}

constexpr TitleBytes kTitleBytes = titleBytes();

void writeTitle(BulletinWriter& out) { out.writeText(std::string_view(kTitleBytes.bytes, kTitleBytes.size)); }

// A panel row: the edges, then `cells` in their `columns` with fill in
// the gaps (or, without `columns`, all of `cells` as one).
void writePanelRow(BulletinWriter& out, int row, const ListRow& cells, std::string_view cellColour,
                   const std::vector<ListColumn>* columns) {
  auto cell = [&](int offset, int width) {
    out.writeText(cellColour);
    out.writeText(std::string_view(cells.data() + offset, static_cast<std::size_t>(width)));
    out.writeText(kBrightRedOnRed);
  };
  writeAt(out, row, kPanelLeft);
  out.writeText(kBrightRedOnRed);
  out.writeText("\xC6\xD8");
  if (columns) {
    int next = 0;
    for (const ListColumn& column : *columns) {
      out.repeat(static_cast<std::size_t>(column.offset - next), '\xD8');
      cell(column.offset, column.width);
      next = column.offset + column.width;
    }
    out.repeat(static_cast<std::size_t>(kListRowWidth - next), '\xD8');
  } else {
    cell(0, kListRowWidth);
  }
  out.line("\xD8\xB5");
}

void writeEdgeRow(BulletinWriter& out, int row, char left, char fill, char right) {
  writeAt(out, row, kPanelLeft);
  out.writeText(kBrightRedOnRed);
  out.writeByte(left);
  out.repeat(kPanelWidth - 2, fill);
  out.writeByte(right);
  out.endLine();
}

std::string panelList(const ListLayout& list, const Settings& settings) {
  BulletinWriter out;
  out.reserve(4096);
  out.line("");
  writeTitle(out);
  std::string_view name = std::string_view(settings.bbsName).substr(0, kPanelWidth);
  writeAt(out, kNameRow, kPanelLeft + (kPanelWidth - static_cast<int>(name.size())) / 2);
  out.writeText("\x1b[0;1;35m");
  out.line(name);
  int row = kPanelTop;
  writeEdgeRow(out, row++, '\xD5', '\xD1', '\xB8');
  writePanelRow(out, row++, listRowBytes(listHeadings(list.kind.columns), list.columns), kGreyOnRed, &list.columns);
  for (const ListCells& cells : list.shown) {
    writePanelRow(out, row++, listRowBytes(cells, list.columns), kYellowOnRed, &list.columns);
  }
  if (list.shown.empty()) writePanelRow(out, row++, centredRow(list.kind.none), kYellowOnRed, nullptr);
  writeEdgeRow(out, row++, '\xD4', '\xCF', '\xBE');
  writeAt(out, row, kPanelLeft);
  out.line("\x1b[0;1;30;40m-\x1b[CBRISKOLE\x1b[Cv1.20\x1b[C-\x1b[CBy\x1b[CKestrune\x1b[0m");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

// The box spans columns 6 to 74: its sides and the rows between them.
constexpr int kBoxLeft = 6;
const char* const kBoxColour = "\x1b[0;1;34;40m";

void writeBoxEdge(BulletinWriter& out, int row, char left, char right) {
  writeAt(out, row, kBoxLeft);
  out.writeText(kBoxColour);
  out.writeByte(left);
  out.repeat(kListRowWidth, '\xC4');
  out.writeByte(right);
  out.endLine();
}

void writeBoxRow(BulletinWriter& out, int row, const char* colour, const ListRow& inside) {
  writeAt(out, row, kBoxLeft);
  out.writeText(kBoxColour);
  out.writeByte('\xB3');
  out.writeText(colour);
  out.writeText(std::string_view(inside.data(), inside.size()));
  out.writeText(kBoxColour);
  out.writeByte('\xB3');
  out.endLine();
}

std::string boxList(const ListLayout& list, const Settings& settings) {
  BulletinWriter out;
  out.reserve(4096);
  out.line("\x1b[0m\x1b[2J");
  int row = 1;
  writeBoxEdge(out, row++, '\xDA', '\xBF');
  writeBoxRow(out, row++, "\x1b[1;36m", centredRow(list.kind.title));
  writeBoxRow(out, row++, "\x1b[0;1;35m", centredRow(settings.bbsName));
  writeBoxEdge(out, row++, '\xC3', '\xB4');
  writeBoxRow(out, row++, "\x1b[0;37m", listRowBytes(listHeadings(list.kind.columns), list.columns));
  for (std::size_t i = 0; i < list.shown.size(); ++i) {
    writeBoxRow(out, row++, i % 2 == 0 ? "\x1b[1;33m" : "\x1b[1;32m", listRowBytes(list.shown[i], list.columns));
  }
  if (list.shown.empty()) writeBoxRow(out, row++, "\x1b[1;33m", centredRow(list.kind.none));
  writeBoxEdge(out, row++, '\xC0', '\xD9');
  writeAt(out, row, kBoxLeft);
  out.line("\x1b[0;1;30m- BRISKOLE v1.20 - By Kestrune\x1b[0m");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace

std::string ansiListTable(const ListLayout& list, const Settings& settings) {
  return list.kind.look == ListLook::panel ? panelList(list, settings) : boxList(list, settings);
}

}  // namespace briskole
