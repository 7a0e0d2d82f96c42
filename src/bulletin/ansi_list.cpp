// The ANSI list: "LAST CALLERS" in green block letters, the board's name,
// then a red panel with a heading row and one row a caller, and the credit.
// Every line starts at an absolute position, so no CR LF moves the drawing;
// with the most callers the picture and the BBS's pause code fit a 25-row
// screen without scrolling.

#include <algorithm>
#include <array>
#include <cstring>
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

std::string at(int row, int col) {
  char text[16];
  return std::string(text, putAt(text, row, col));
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

// A panel row: the edges, then `cells` in their `columns` with fill in the
// gaps (or, without `columns`, all of `cells` as one), built in place.
void writePanelRow(BulletinWriter& out, int row, std::string_view cells, std::string_view cellColour,
                   const ListColumns* columns) {
  char line[2 * kListRowWidth + 16 * 12];
  std::size_t size = 0;
  auto put = [&](std::string_view text) {
    std::memcpy(line + size, text.data(), text.size());
    size += text.size();
  };
  auto fill = [&](int count) {
    std::memset(line + size, '\xD8', static_cast<std::size_t>(count));
    size += static_cast<std::size_t>(count);
  };
  auto cell = [&](int offset, int width) {
    put(cellColour);
    put(cells.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(width)));
    put(kBrightRedOnRed);
  };
  put(kBrightRedOnRed);
  put("\xC6\xD8");
  if (columns) {
    int next = 0;
    for (const ListColumn& column : *columns) {
      fill(column.offset - next);
      cell(column.offset, column.width);
      next = column.offset + column.width;
    }
    fill(kListRowWidth - next);
  } else {
    cell(0, kListRowWidth);
  }
  put("\xD8\xB5");
  char position[16];
  out.writeText(std::string_view(position, putAt(position, row, kPanelLeft)));
  out.line(std::string_view(line, size));
}

// The callers' rows, laid out once for a list's columns: the edges, the
// fill between the columns and the colours, with blanks where each
// column's cell goes, as writePanelRow writes them.
struct CallerRows {
  char bytes[2 * kListRowWidth + 16 * 12];
  std::size_t size = 0;
  std::array<std::size_t, kListColumns.size()> slot{};  // where each column starts
};

CallerRows callerRows(const ListColumns& columns) {
  CallerRows rows;
  auto put = [&](std::string_view text) {
    std::memcpy(rows.bytes + rows.size, text.data(), text.size());
    rows.size += text.size();
  };
  auto fill = [&](int count, char byte) {
    std::memset(rows.bytes + rows.size, byte, static_cast<std::size_t>(count));
    rows.size += static_cast<std::size_t>(count);
  };
  put(kBrightRedOnRed);
  put("\xC6\xD8");
  int next = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    fill(columns[i].offset - next, '\xD8');
    put(kYellowOnRed);
    rows.slot[i] = rows.size;
    fill(columns[i].width, ' ');
    put(kBrightRedOnRed);
    next = columns[i].offset + columns[i].width;
  }
  fill(kListRowWidth - next, '\xD8');
  put("\xD8\xB5");
  return rows;
}

// A caller's row: its cells put into the laid-out row, each at its
// column as listRowBytes puts it.
void writeCallerRow(BulletinWriter& out, int row, const CallerRows& rows, const ListCells& cells,
                    const ListColumns& columns) {
  char line[sizeof rows.bytes + 16];
  std::size_t size = putAt(line, row, kPanelLeft);
  char* at = line + size;
  std::memcpy(at, rows.bytes, rows.size);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t room = static_cast<std::size_t>(columns[i].width);
    std::size_t width = std::min(cells[i].size(), room);
    // The numbers of a widened column stand at its right, as the masks put them.
    std::memcpy(at + rows.slot[i] + (i == 0 ? room - width : 0), cells[i].data(), width);
  }
  out.line(std::string_view(line, size + rows.size));
}

std::string edgeRow(int row, char left, char fill, char right) {
  std::string line = at(row, kPanelLeft);
  line.reserve(line.size() + 16 + kPanelWidth);
  line += kBrightRedOnRed;
  line += left;
  line.append(kPanelWidth - 2, fill);
  line += right;
  return line;
}

}  // namespace

std::string ansiList(const Settings& settings, const std::vector<ListCells>& callers) {
  BulletinWriter out;
  out.reserve(4096);
  out.line("");
  writeTitle(out);
  std::string name = settings.bbsName.substr(0, kPanelWidth);
  out.line(at(kNameRow, kPanelLeft + (kPanelWidth - static_cast<int>(name.size())) / 2) + "\x1b[0;1;35m" + name);

  int row = kPanelTop;
  out.line(edgeRow(row++, '\xD5', '\xD1', '\xB8'));
  const ListColumns columns = listColumns(callers);
  writePanelRow(out, row++, listRow(listHeadings(), columns), kGreyOnRed, &columns);
  std::size_t shown = std::min(callers.size(), static_cast<std::size_t>(kListCountMax));
  const CallerRows rows = callerRows(columns);
  for (std::size_t i = 0; i < shown; ++i) writeCallerRow(out, row++, rows, callers[i], columns);
  if (shown == 0) {
    std::string text(kNoCallersText);
    std::string centred(kListRowWidth, ' ');
    centred.replace((kListRowWidth - text.size()) / 2, text.size(), text);
    writePanelRow(out, row++, centred, kYellowOnRed, nullptr);
  }
  out.line(edgeRow(row++, '\xD4', '\xCF', '\xBE'));
  out.line(at(row, kPanelLeft) + "\x1b[0;1;30;40m-\x1b[CBRISKOLE\x1b[Cv1.20\x1b[C-\x1b[CBy\x1b[CKestrune\x1b[0m");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
