// The board's web page made COUNT times from the inputs of a full list:
// fifteen callers, the .ans bulletin and list, the moment and the feed's
// link, as a run will hand them to the composer. bench/page.sh counts the
// instructions of two counts with callgrind; the difference is the pages'.
//
//   page_bench COUNT

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bulletin/bulletins.h"
#include "bulletin/html_page.h"
#include "bulletin/list_bulletins.h"
#include "caller/caller_fields.h"
#include "caller/history.h"

namespace {

void setText(unsigned char* field, std::size_t size, const std::string& text) {
  std::size_t length = std::min(text.size(), size - 1);
  field[0] = static_cast<unsigned char>(length);
  std::memcpy(field + 1, text.data(), length);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace briskole;
  int count = argc == 2 ? std::atoi(argv[1]) : 1;
  const Settings settings{"My BBS", "LASTON.DAT", "text/lastcall", "y"};
  std::vector<ListedCaller> callers;
  for (int i = 0; i < 15; ++i) {
    ListedCaller caller{};
    caller.record.callerNumber = 10100 - i;
    setText(caller.record.callerName.data(), caller.record.callerName.size(), "CALLER NUMBER " + std::to_string(i));
    setText(caller.record.location.data(), caller.record.location.size(), "Springfield, USA");
    setText(caller.record.speedText.data(), caller.record.speedText.size(), "14400");
    setText(caller.record.logonTime.data(), caller.record.logonTime.size(), "21:34");
    caller.seen = 1800000000 + 60 * (100 - i);
    callers.push_back(caller);
  }
  std::vector<ListCells> cells;
  for (const ListedCaller& caller : callers) cells.push_back(listCells(caller.record));
  const std::string bulletin = ansiBulletin(settings, deriveCallerFields(callers.front().record, settings));
  const std::string list = listFile(kLastCallersList, ArtForm::ans, settings, cells);

  std::size_t bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    BoardPage page;
    page.bbsName = settings.bbsName;
    page.bulletin = bulletin;
    page.list = list;
    page.callers = callers;
    page.cells = cells;
    page.updated = callers.front().seen;
    page.feedLink = "callers.json";
    bytes = boardPage(page).size();
  }
  auto took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d pages of %zu bytes, %.1f us a page\n", count, bytes, count > 0 ? took / count : 0.0);
  return 0;
}
