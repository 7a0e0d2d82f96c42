#pragma once
// The three lists of the last callers, each as the bytes of its file, and
// the columns they share: an entry is one row of kListRowWidth cells, each
// field in its own column and cut to it, so no entry is wider than its row;
// only the caller number is never cut (its column widens, see listColumns).

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "caller/caller_fields.h"
#include "config/settings.h"

namespace briskole {

struct ListColumn {
  int offset;  // first cell, from 0
  int width;
  const char* heading;
};

inline constexpr int kListRowWidth = 67;
// Caller number, name, location, speed, logon time, new user; the numbers go
// through the masks, which right-align them in their width.
using ListColumns = std::array<ListColumn, 6>;
inline constexpr ListColumns kListColumns = {{
    {1, 7, "Caller#"},
    {9, 19, "Name"},
    {29, 16, "From"},
    {46, 6, "  Baud"},
    {53, 8, "Time"},
    {62, 4, "New?"},
}};

// The text of one cell, kept in place: a list of fifteen callers makes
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

using ListCells = std::array<ListCell, kListColumns.size()>;

// The caller's fields for the list: texts made harmless, numbers masked, each
// cut to its column (a speed too long for it keeps its leading "%"; a caller
// number too long for its column is kept whole, with its sign and commas).
ListCells listCells(const CallerFields& caller);
// The same cells straight from a record (what a list of many callers
// needs); fails as deriveCallerFields does on a speed that overflows.
ListCells listCells(const CallerRecord& record);
ListCells listHeadings();
// The columns of a list of `shown` (the callers listed): the caller
// number's as wide as the widest number among them, the name's narrower by
// as much, so that the row keeps its width.
ListColumns listColumns(const std::vector<ListCells>& shown);
// The cells at their columns and blanks around them: kListRowWidth bytes;
// the caller number stands at the right of its column.
std::string listRow(const ListCells& cells, const ListColumns& columns = kListColumns);
using ListRow = std::array<char, kListRowWidth>;
// The same, without a string of its own.
ListRow listRowBytes(const ListCells& cells, const ListColumns& columns = kListColumns);

// Shown instead of the entries while no caller has been seen.
inline constexpr char kNoCallersText[] = "Nobody has called yet";

// `callers` newest first; the first kListCountMax of them are listed.
std::string ripList(const Settings& settings, const std::vector<CallerFields>& callers);
std::string ansiList(const Settings& settings, const std::vector<CallerFields>& callers);
std::string asciiList(const Settings& settings, const std::vector<CallerFields>& callers);

// The same lists from the callers' cells, made once for all three.
std::vector<ListCells> listCellsOf(const std::vector<CallerFields>& callers);
std::string ripList(const Settings& settings, const std::vector<ListCells>& callers);
std::string ansiList(const Settings& settings, const std::vector<ListCells>& callers);
std::string asciiList(const Settings& settings, const std::vector<ListCells>& callers);

}  // namespace briskole
