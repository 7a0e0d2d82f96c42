#include "app/bulletin_update.h"

#include <ctime>
#include <functional>

#include "app/board_art.h"
#include "base/held_signals.h"
#include "base/platform.h"
#include "bulletin/bulletins.h"
#include "bulletin/date_codes.h"
#include "bulletin/json_feed.h"
#include "bulletin/list_bulletins.h"
#include "caller/caller_record.h"
#include "caller/history.h"

namespace briskole {
namespace {

// The extensions need a name to go on.
void checkBaseName(const std::string& base, const std::string& what) {
  if (base.empty() || kPathStyle.isSeparator(base.back())) {
    fail(base.empty() ? std::string(kSettingsFileName) : base, "name the " + what,
         "the " + what + " name is empty or ends in \"" + std::string(1, base.empty() ? '/' : base.back()) + "\"");
  }
}

// The history as it is on disk: none yet is no caller yet. A damaged file
// keeps its whole records, and a notice says what was dropped.
History readHistory(std::vector<std::string>& notices) {
  FileHandle file;
  if (openForReading(kHistoryFileName, file) != LookupResult::opened) return History{};
  char bytes[kHistoryReadLimit];  // on the stack, as the settings are read
  std::size_t got = file.readUpTo(bytes, sizeof bytes);
  std::string name = file.path();
  file.close();
  History history = withFile(name, [&] { return parseHistory(std::string_view(bytes, got)); });
  if (history.droppedBytes > 0) {
    notices.push_back(name + " was damaged (" + std::to_string(history.droppedBytes) +
                      " bytes after its last whole record); kept its " + std::to_string(history.entries.size()) +
                      " whole records");
  }
  return history;
}

// The listed callers as the lists show them: their cells, and with
// `fields` their fields and moments too, for the sysop's art. A record in
// the history whose speed can not be shown is left out of the list, with a
// notice, rather than keeping every list from being written until it has
// aged out.
struct ListedShown {
  std::vector<ListCells> cells;
  std::vector<CallerFields> fields;
  std::vector<std::int64_t> seen;
};

ListedShown listedShown(const std::vector<ListedCaller>& callers, const Settings& settings, bool fields,
                        std::vector<std::string>& notices) {
  ListedShown shown;
  shown.cells.reserve(callers.size());
  shown.seen.reserve(callers.size());
  for (const ListedCaller& caller : callers) {
    try {
      ListCells cells = listCells(caller.record);
      if (fields) shown.fields.push_back(deriveCallerFields(caller.record, settings));
      shown.cells.push_back(std::move(cells));
      shown.seen.push_back(caller.seen);
    } catch (const Failure& failure) {
      notices.push_back(std::string(kHistoryFileName) + ": caller " + std::to_string(caller.record.callerNumber) +
                        " left out of the list: " + failure.reason());
    }
  }
  return shown;
}

// The files a run reads or writes besides the feed, which must not be one
// of them.
void checkFeedName(const BoardSettings& board, const std::string& settingsFile) {
  const std::string& json = board.own.json;
  if (json.empty()) return;
  checkBaseName(json, "JSON feed");
  std::vector<std::string> others = {settingsFile, board.settings.lastonPath, kHistoryFileName};
  for (const std::string& base : {board.settings.bulletinBase, board.own.list}) {
    if (base.empty()) continue;
    for (const char* extension : {".rip", ".ans", ".asc"}) others.push_back(base + extension);
  }
  for (const std::string& other : others) {
    if (json == other) fail(settingsFile, "read", "the JSON feed has the name of \"" + other + "\"");
  }
}

}  // namespace

BoardSettings readBoardSettings(FileHandle& file) {
  BoardSettings board;
  ItemReader::Rest rest;
  board.settings = readSettings(file, &rest);
  board.own = withFile(file.path(), [&] { return parseOwnSettings(rest.bytes, rest.firstLine); });
  if (!board.own.list.empty() && board.own.list == board.settings.bulletinBase) {
    fail(file.path(), "read", "the list has the bulletins' own name \"" + board.own.list + "\"");
  }
  checkFeedName(board, file.path());
  return board;
}

BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps,
                               std::vector<std::string>& notices) {
  const Settings& settings = board.settings;
  traps.armTrap(ErrorTrap::settingsCorrupt);
  BulletinUpdate update;
  steps.readingRecord(settings.lastonPath);
  // The history and the feed keep what they list; a history not started
  // yet is started from every record the BBS keeps.
  const OwnSettings& own = board.own;
  bool keepsHistory = !own.list.empty() || !own.json.empty();
  LastCaller last = readLastCaller(settings.lastonPath, keepsHistory ? kHistoryLength : 1);
  if (last.created) notices.push_back(settings.lastonPath + " did not exist; created it empty");
  update.fields = withFile(settings.lastonPath, [&] { return deriveCallerFields(last.record(), settings); });

  traps.armTrap(ErrorTrap::outputPathBad);
  checkBaseName(settings.bulletinBase, "bulletin");
  if (!board.own.list.empty()) checkBaseName(board.own.list, "list");
  // The sysop's art is read whole before anything is written, so that a bad
  // template leaves every bulletin as it was.
  BoardArt art = readBoardArt(board.own);
  std::string date = board.own.sauce ? localDateText() : "";
  auto replace = [&](const std::string& path, const std::string& bytes) {
    if (replaceFile(path, bytes)) update.written.push_back(path);
  };
  // The history is brought up to date in memory before anything is
  // written: the bulletins' art tells when their caller was first seen.
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  History history;
  bool rewrite = false;
  if (keepsHistory) {
    history = readHistory(notices);
    rewrite = history.droppedBytes > 0 || history.firstLayout;
    if (seedHistory(history, last.bytes, now)) {
      rewrite = true;
    } else if (addCaller(history, last.bytes, now, own.collapse)) {
      rewrite = true;
    }
    if (rewrite && history.changed == kUnknownMoment) history.changed = now;
  }
  // The newest entry's moment, or the run's own without a history.
  bool seenKnown = true;
  std::int64_t seen = now;
  if (keepsHistory && !history.entries.empty()) {
    seen = history.entries.back().seen;
    seenKnown = seen != kUnknownMoment;
  }

  // A kill from outside waits until every file is in place, so that the
  // set is never half of one caller and half of another.
  HeldSignals held(settings.bulletinBase + ".rip");
  const struct {
    UpdateSteps::Bulletin step;
    const char* extension;
    std::string (*writer)(const Settings&, const CallerFields&);
  } bulletins[] = {{UpdateSteps::Bulletin::rip, ".rip", ripBulletin},
                   {UpdateSteps::Bulletin::ans, ".ans", ansiBulletin},
                   {UpdateSteps::Bulletin::asc, ".asc", asciiBulletin}};
  ArtValues codes;
  if (art.bulletins[0] || art.bulletins[1] || art.bulletins[2]) {
    codes = callerArtValues(settings, update.fields);
    addDateCodes(codes, own, seen, seenKnown);
  }
  for (const auto& bulletin : bulletins) {
    steps.writing(bulletin.step);
    std::size_t form = static_cast<std::size_t>(&bulletin - bulletins);
    std::string bytes =
        art.bulletins[form]
            ? artBulletin(*art.bulletins[form], kArtForms[form], settings, std::cref(codes))
            : withFile(kSettingsFileName, [&] { return bulletin.writer(settings, update.fields); });
    replace(settings.bulletinBase + bulletin.extension,
            withBoardSauce(std::move(bytes), kArtForms[form], own, settings, "Last caller", date));
  }

  // A board without a list or a feed keeps whatever history an earlier
  // one left.
  if (keepsHistory) {
    if (!own.list.empty()) steps.writing(UpdateSteps::Bulletin::lists);
    if (rewrite) replaceFile(existingNameOrSelf(kHistoryFileName), historyBytes(history));
    // Without a list, the feed is of the last caller only.
    std::vector<ListedCaller> callers = listedCallers(history, own.hide, own.list.empty() ? 1 : own.count);
    if (!own.list.empty()) {
      bool drawn = art.lists[0] || art.lists[1] || art.lists[2];
      ListedShown listed = listedShown(callers, settings, drawn, notices);
      // The callers' codes are reckoned once for the three forms.
      std::vector<ArtValues> callerCodes;
      if (drawn) {
        callerCodes = listCallerArtValues(settings, listed.fields, [&](ArtValues& values, const CallerFields&,
                                                                  std::size_t position) {
          std::int64_t moment = listed.seen[position - 1];
          addDateCodes(values, own, moment, moment != kUnknownMoment);
        });
      }
      std::string (*const lists[])(const Settings&, const std::vector<ListCells>&) = {ripList, ansiList, asciiList};
      for (std::size_t form = 0; form < kArtForms.size(); ++form) {
        std::string bytes = art.lists[form] ? artListOfCodes(*art.lists[form], kArtForms[form], settings, callerCodes)
                                            : lists[form](settings, listed.cells);
        replace(own.list + "." + artExtension(kArtForms[form]),
                withBoardSauce(std::move(bytes), kArtForms[form], own, settings, "Last callers", date));
      }
    }
    if (!own.json.empty()) replace(own.json, jsonFeed(settings.bbsName, history.changed, callers));
  }
  held.release();
  return update;
}

}  // namespace briskole
