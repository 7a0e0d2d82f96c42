#pragma once
// The list of the last callers (list_table.h): its columns, a caller's
// cells and its three files. Only the caller number is never cut (its
// column widens, see listColumns).

#include <array>
#include <string>
#include <vector>

#include "bulletin/list_table.h"
#include "caller/caller_fields.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

// Caller number, name, location, speed, logon time, new user; the numbers
// go through the masks, which right-align them in their width.
inline constexpr std::array<ListColumn, 6> kListColumns = {{
    {1, 7, "Caller#", true},
    {9, 19, "Name"},
    {29, 16, "From"},
    {46, 6, "  Baud"},
    {53, 8, "Time"},
    {62, 4, "New?"},
}};

// Shown instead of the entries while no caller has been seen.
inline constexpr char kNoCallersText[] = "Nobody has called yet";

inline constexpr ListKind kLastCallersList{kListColumns, "The Last Callers To", 183, ListLook::panel, kNoCallersText,
                                           static_cast<std::size_t>(kListCountMax)};

// The caller's fields for the list: texts made harmless, numbers masked, each
// cut to its column (a speed too long for it keeps its leading "%"; a caller
// number too long for its column is kept whole, with its sign and commas);
// the speed's label, where the sysop gives one, in the speed's place.
ListCells listCells(const CallerFields& caller);
// The same cells straight from a record (what a list of many callers
// needs), the speed labelled by the first of `speedLabels` for it; fails as
// deriveCallerFields does on a speed that overflows.
ListCells listCells(const CallerRecord& record, const std::vector<SpeedLabel>& speedLabels = {});
// The cells of each of `callers`.
std::vector<ListCells> listCellsOf(const std::vector<CallerFields>& callers);

// The three files of `callers`, newest first (the first kListCountMax of
// them shown).
std::string ripList(const Settings& settings, const std::vector<CallerFields>& callers);
std::string ansiList(const Settings& settings, const std::vector<CallerFields>& callers);
std::string asciiList(const Settings& settings, const std::vector<CallerFields>& callers);

}  // namespace briskole
