/*
 * Composes whole web pages for tests by running a board's data through the program's own parsers,
 * list selection and bulletin writers and giving the results to boardPage. pageOf starts from the
 * texts of a board's files; hostilePage starts from records built in memory, so it makes the
 * bulletin and the lists itself. hostilePage also returns the texts to look for, converted from
 * the same callers and entries the page was given.
 */
#include "support/web_page.h"

#include "base/cp437.h"
#include "base/failure.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/html_page.h"
#include "bulletin/ilc_list.h"
#include "bulletin/list_bulletins.h"
#include "caller/caller_fields.h"
#include "caller/history.h"
#include "caller/interbbs.h"
#include "config/own_settings.h"
#include "config/settings.h"
#include "support/record.h"

namespace briskole::testing {
namespace {

// Without list= one caller is asked for, otherwise own.count. bpsRateOf is called only for the
// Failure it may throw, and after the selection: with a count of 5 and one such record the page
// gets at most four callers, with no older one moving up.
std::vector<ListedCaller> shownCallers(const History& history, const OwnSettings& own) {
  std::vector<ListedCaller> shown;
  for (const ListedCaller& caller : listedCallers(history, own.hide, own.list.empty() ? 1 : own.count)) {
    try {
      bpsRateOf(caller.record);
      shown.push_back(caller);
    } catch (const Failure&) {
      // Left out of the lists, and so of the page.
    }
  }
  return shown;
}

}  // namespace

std::string pageOf(const PageFiles& files) {
  ItemReader reader{std::string_view(files.settings)};
  Settings settings = readSettingsFrom(reader);
  // Must follow readSettingsFrom: what that leaves unread, with the number of its first line, is
  // parsed as the own settings.
  ItemReader::Rest rest = reader.restOfFile();
  OwnSettings own = parseOwnSettings(rest.bytes, rest.firstLine);
  History history = parseHistory(files.history);
  std::vector<ListedCaller> callers = shownCallers(history, own);
  BoardPage page;
  page.bbsName = settings.bbsName;
  page.bulletin = files.bulletin;
  if (files.list) page.list = *files.list;
  if (files.interbbs) page.interbbs = *files.interbbs;
  page.callers = callers;
  page.updated = history.changed;
  page.feedLink = files.feedLink;
  page.font = files.font;
  return boardPage(page);
}

HostilePage hostilePage() {
  const Settings settings{"<b>Hostile</b> & \"BBS\" ]]> -->", "LASTON.DAT", "text/lastcall", "Y"};
  // Oldest first.
  const RecordFields callers[] = {
      {.number = 1, .name = "<script>alert(1)</script>", .location = "</pre><script>", .time = "<i>"},
      {.number = 2, .name = "<img src=x onerror=alert(1)>", .location = "\"'&amp;<!--", .newUser = 0},
      {.number = 3, .name = "]]> --> <!-- x", .location = "M\x81nchen \x8e\x99\x9a \xe1\xff"},
      {.number = 4, .name = "\x1b[2J|01%CL\x07 &lt;", .location = "<style>*{}</style>"},
      {.number = 5, .name = "' onmouseover='x", .location = "\" autofocus=\"", .newUser = 0},
  };
  History history;
  std::int64_t seen = 1798112547;
  for (const RecordFields& fields : callers) {
    HistoryEntry entry;
    std::string bytes = recordBytes(fields);
    std::copy(bytes.begin(), bytes.end(), entry.record.begin());
    // Caller 1 has no known moment, so its logon time is among the expected texts below. seen
    // advances for it all the same: caller 2 is 3600 past the starting value, and history.changed
    // ends 3600 past caller 5.
    entry.seen = fields.number == 1 ? kUnknownMoment : seen;
    seen += 3600;
    history.entries.push_back(entry);
  }
  history.changed = seen;
  std::vector<ListedCaller> listed = listedCallers(history, {}, 15);

  const std::vector<IlcRecord> network = {
      {{"<script>x</script>", "<img onerror=a>", "12/24/26", "09:00p", "\"'&]]>-->", "Linux", "21:1/1"}},
      {{"J\x99RG \xe1\xff", "</pre><b>", "12/24/26", "08:00p", "\x1b[5m|01%PA", "DOS", "21:1/2"}},
  };
  // The clock stands at 10:00p on the posts' own date, one hour after the first post and two after
  // the second.
  IlcCounts counts;
  std::vector<IlcEntry> entries = ilcEntries(network, IlcClock{*ilcMinutes("12/24/26", "10:00p")}, counts);

  std::vector<ListCells> cells;
  for (const ListedCaller& caller : listed) cells.push_back(listCells(caller.record));
  std::string bulletin = ansiBulletin(settings, deriveCallerFields(listed.front().record, settings));
  std::string list = listFile(kLastCallersList, ArtForm::ans, settings, cells);
  std::string interbbs = ansiIlcList(settings, entries);

  HostilePage hostile;
  BoardPage page;
  page.bbsName = settings.bbsName;
  page.bulletin = bulletin;
  page.list = list;
  page.interbbs = interbbs;
  page.callers = listed;
  page.updated = history.changed;
  page.feedLink = "feed \"1\"?.json";
  hostile.page = boardPage(page);
  hostile.bbsName = toUtf8(settings.bbsName);
  for (const ListedCaller& caller : listed) {
    // harmless runs on the record's own bytes, and toUtf8 then converts what it gives.
    hostile.callerTexts.push_back(toUtf8(harmless(pascalText(caller.record.callerName))));
    hostile.callerTexts.push_back(toUtf8(harmless(pascalText(caller.record.location))));
    if (caller.seen == kUnknownMoment) {
      hostile.callerTexts.push_back(toUtf8(harmless(pascalText(caller.record.logonTime))));
    }
  }
  for (const IlcEntry& entry : entries) {
    ListCells shown = ilcCells(entry);
    for (std::size_t column : {0u, 1u, 4u}) hostile.remoteTexts.push_back(toUtf8(std::string(shown[column].view())));
  }
  return hostile;
}

}  // namespace briskole::testing
