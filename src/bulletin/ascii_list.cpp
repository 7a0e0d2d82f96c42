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
  std::string line(kIndent.size() + kListRowWidth + 2, fill);
  line.replace(0, kIndent.size(), kIndent);
  line[kIndent.size()] = left;
  line.back() = right;
  return line;
}

std::string framedRow(const std::string& inside) { return kIndent + "\xBA" + inside + "\xBA"; }

void writeFramedRow(BulletinWriter& out, const ListRow& inside) {
  out.writeText(kIndent);
  out.writeText("\xBA");
  out.writeText(std::string_view(inside.data(), inside.size()));
  out.line("\xBA");
}

// `text` centred in the frame, cut to it.
std::string centred(std::string_view text) {
  text = text.substr(0, kListRowWidth);
  std::size_t left = (kListRowWidth - text.size()) / 2;
  std::string row(kListRowWidth, ' ');
  row.replace(left, text.size(), text);
  return row;
}

}  // namespace

std::string asciiList(const Settings& settings, const std::vector<ListCells>& callers) {
  BulletinWriter out;
  out.reserve(4096);
  out.line("%CL");
  out.line(frameLine('\xD6', '\xC4', '\xB7'));
  out.line(framedRow(centred("The Last Callers To")));
  out.line(framedRow(centred(settings.bbsName)));
  out.line(frameLine('\xC7', '\xC4', '\xB6'));
  const ListColumns columns = listColumns(callers);
  out.line(framedRow(listRow(listHeadings(), columns)));
  std::size_t shown = std::min(callers.size(), static_cast<std::size_t>(kListCountMax));
  for (std::size_t i = 0; i < shown; ++i) writeFramedRow(out, listRowBytes(callers[i], columns));
  if (shown == 0) out.line(framedRow(centred(kNoCallersText)));
  out.line(frameLine('\xD3', '\xC4', '\xBD'));
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
