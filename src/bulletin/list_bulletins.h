#pragma once
// The three lists of the last callers, each as the bytes of its file, and
// the columns they share: an entry is one row of kListRowWidth cells, each
// field in its own column and cut to it, so no entry is wider than its row;
// only the caller number is never cut (its column widens, see listColumns).

#include <array>
#include <string>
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

using ListCells = std::array<std::string, kListColumns.size()>;

// The callers a list shows: the first kListCountMax of `callers`.
std::vector<CallerFields> shownInList(const std::vector<CallerFields>& callers);

// The columns of a list of `shown`: the caller number's as wide as the
// widest number among them (with its sign and commas), the name's narrower
// by as much, so that the row keeps its width.
ListColumns listColumns(const std::vector<CallerFields>& shown);

// The caller's fields for the list: texts made harmless, numbers masked, each
// cut to its column (a speed too long for it keeps its leading "%"; a caller
// number fits the columns made for it).
ListCells listCells(const CallerFields& caller, const ListColumns& columns = kListColumns);
ListCells listHeadings(const ListColumns& columns = kListColumns);
// The cells at their columns and blanks around them: kListRowWidth bytes.
std::string listRow(const ListCells& cells, const ListColumns& columns = kListColumns);

// Shown instead of the entries while no caller has been seen.
inline constexpr char kNoCallersText[] = "Nobody has called yet";

// `callers` newest first; the first kListCountMax of them are listed.
std::string ripList(const Settings& settings, const std::vector<CallerFields>& callers);
std::string ansiList(const Settings& settings, const std::vector<CallerFields>& callers);
std::string asciiList(const Settings& settings, const std::vector<CallerFields>& callers);

}  // namespace briskole
