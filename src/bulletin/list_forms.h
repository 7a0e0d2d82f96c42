#pragma once
// The three writers behind listFile (list_table.h), one a form, each in
// its own file; nothing else includes this.

#include <span>
#include <string>
#include <vector>

#include "bulletin/list_table.h"

namespace briskole {

// A list laid out: its kind, its columns for the rows shown, and those rows.
struct ListLayout {
  const ListKind& kind;
  std::vector<ListColumn> columns;
  std::span<const ListCells> shown;
};

std::string ripListTable(const ListLayout& list, const Settings& settings);
std::string ansiListTable(const ListLayout& list, const Settings& settings);
std::string asciiListTable(const ListLayout& list, const Settings& settings);

// `text` cut to kListRowWidth and centred in a row of it.
ListRow centredRow(std::string_view text);

}  // namespace briskole
