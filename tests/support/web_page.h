#pragma once
// The board's web page of fixed boards, made by the page's composer from
// a board's files as a run hands them to it: the example board and a
// board whose callers, name and network write markup.

#include <optional>
#include <string>
#include <vector>

namespace briskole::testing {

// The files of a board a page is made from: briskole.cfg and briskole.his,
// and the .ans bulletin and lists a run wrote from them.
struct PageFiles {
  std::string settings;
  std::string history;
  std::string bulletin;
  std::optional<std::string> list;
  std::optional<std::string> interbbs;
  std::string feedLink;
  std::string font;
};

// The page of those files: the callers of the list (or the newest one
// alone, without list=) less those whose speed no list can show.
std::string pageOf(const PageFiles& files);

// The page of a board whose name, callers and InterBBS posts are markup,
// quotes, character references, comment and CDATA ends, BBS codes and
// code page 437's high bytes.
struct HostilePage {
  std::string page;
  // The callers' texts, each of which is the whole text of a cell of the
  // table (names, locations, and the logon time of a caller seen before
  // the history began), in UTF-8 after the caller-text rules.
  std::vector<std::string> callerTexts;
  // The texts the InterBBS list shows of each post, cut to their columns.
  std::vector<std::string> remoteTexts;
  // The board's name, as the title, the heading and the caption show it.
  std::string bbsName;
};
HostilePage hostilePage();

}  // namespace briskole::testing
