// The plain code-page-437 list: the double frame of the ASCII bulletin, a
// heading row and one row a caller. With the most callers it fills a
// 25-row screen without scrolling, the BBS's pause code included.

#include <algorithm>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/list_bulletins.h"
#include "config/own_settings.h"

namespace briskole {
namespace {

const std::string kIndent(5, ' ');

std::string frameLine(char left, char fill, char right) {
  return kIndent + left + std::string(kListRowWidth, fill) + right;
}

std::string framedRow(const std::string& inside) { return kIndent + "\xBA" + inside + "\xBA"; }

// `text` centred in the frame, cut to it.
std::string centred(std::string_view text) {
  text = text.substr(0, kListRowWidth);
  std::size_t left = (kListRowWidth - text.size()) / 2;
  std::string row(kListRowWidth, ' ');
  row.replace(left, text.size(), text);
  return row;
}

}  // namespace

std::string asciiList(const Settings& settings, const std::vector<CallerFields>& callers) {
  BulletinWriter out;
  out.line("%CL");
  out.line(frameLine('\xD6', '\xC4', '\xB7'));
  out.line(framedRow(centred("The Last Callers To")));
  out.line(framedRow(centred(settings.bbsName)));
  out.line(frameLine('\xC7', '\xC4', '\xB6'));
  std::vector<CallerFields> shownCallers = shownInList(callers);
  ListColumns columns = listColumns(shownCallers);
  out.line(framedRow(listRow(listHeadings(columns), columns)));
  for (const CallerFields& caller : shownCallers) out.line(framedRow(listRow(listCells(caller, columns), columns)));
  if (shownCallers.empty()) out.line(framedRow(centred(kNoCallersText)));
  out.line(frameLine('\xD3', '\xC4', '\xBD'));
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  if (wantsPause(settings)) out.line("%PA");
  return out.bytes();
}

}  // namespace briskole
