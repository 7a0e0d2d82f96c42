#pragma once
// The lists the board shows (its last callers, the network's callers) as
// one kind of file: a table of rows in columns, each row one entry, in
// the three forms of the bulletins. A list says only its columns, its
// title, its rows and what stands in their place while there are none;
// the writers frame it in one of two looks. Every cell is cut to its
// column, so no row is wider than kListRowWidth.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/art_bulletins.h"
#include "bulletin/art_template.h"
#include "config/settings.h"

namespace briskole {

struct ListColumn {
  int offset;  // first cell, from 0
  int width;
  const char* heading;
  // A column of numbers: each stands at the right of the column, which
  // widens to the widest of those shown (a number is never cut) and takes
  // the room from the column after it.
  bool numbers = false;
};

inline constexpr int kListRowWidth = 67;
// The most columns a list has.
inline constexpr std::size_t kListColumnsMax = 6;

// The text of one cell, kept in place: a list of fifteen entries makes
// ninety of them, and a string of its own each would be ninety allocations.
// Holds at most kCapacity bytes (more than the widest column); the rest of
// a longer text is cut.
class ListCell {
 public:
  static constexpr std::size_t kCapacity = 24;
  ListCell() = default;
  ListCell(std::string_view text) { assign(text); }  // NOLINT: converts, as a string would
  ListCell(const char* text) : ListCell(std::string_view(text)) {}  // NOLINT
  ListCell(const std::string& text) : ListCell(std::string_view(text)) {}  // NOLINT
  void assign(std::string_view text) {
    size_ = static_cast<unsigned char>(std::min(text.size(), kCapacity));
    std::memcpy(bytes_, text.data(), size_);
  }
  const char* data() const { return bytes_; }
  char* data() { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return std::string_view(bytes_, size_); }
  bool operator==(const ListCell& other) const { return view() == other.view(); }

 private:
  char bytes_[kCapacity] = {};
  unsigned char size_ = 0;
};

// The cells of one row, one a column; a list of fewer columns leaves the
// rest empty.
using ListCells = std::array<ListCell, kListColumnsMax>;

// How a list is framed. A panel, the last callers' look: in ANSI "LAST
// CALLERS" in block letters over a red panel whose columns are set apart
// by fill, in plain text a frame of single lines between double sides. A
// box, for any other list: in ANSI a blue box with the list's title in
// it, in plain text a frame of double lines. The RIPscrip scene is the
// same for both.
enum class ListLook { panel, box };

struct ListKind {
  std::span<const ListColumn> columns;
  std::string_view title;
  int ripTitleX;  // where the RIPscrip title starts, in pixels
  ListLook look;
  std::string_view none;  // shown instead of the rows while there are none
  std::size_t most;       // rows shown at most
};

// `text` cut to `column` and made harmless (caller_text.h): a caller's or
// another board's text as a cell.
ListCell harmlessCell(std::string_view text, const ListColumn& column);

// The columns of `kind` for its shown `rows`: each column of numbers as
// wide as the widest of them.
std::vector<ListColumn> listColumns(const ListKind& kind, const std::vector<ListCells>& rows);
// The columns' headings as cells.
ListCells listHeadings(std::span<const ListColumn> columns);
// The cells at their columns and blanks around them: kListRowWidth bytes.
using ListRow = std::array<char, kListRowWidth>;
ListRow listRowBytes(const ListCells& cells, std::span<const ListColumn> columns);
std::string listRow(const ListCells& cells, std::span<const ListColumn> columns);

// The list file of `form`: `rows` newest first, of which the first
// kind.most are shown, under the board's name, and the BBS's pause code
// when the board asks for it.
std::string listFile(const ListKind& kind, ArtForm form, const Settings& settings, const std::vector<ListCells>& rows);

// The list of `form` of `count` entries, newest first, of which the first
// kind.most are shown: from the sysop's templates when there are any
// (the top and the bottom with BBS and COUNT, the middle once for each
// entry with the codes of `codes(i, position, shown)`, and the pause code),
// else the built-in list of `kind` of the cells of `cells(i)`.
using EntryCells = std::function<ListCells(std::size_t i)>;
using EntryCodes = std::function<ArtValues(std::size_t i, std::size_t position, std::size_t shown)>;
std::string listOrArtFile(const ListKind& kind, const std::optional<ListArt>& art, ArtForm form,
                          const Settings& settings, std::size_t count, const EntryCells& cells,
                          const EntryCodes& codes);

}  // namespace briskole
