#include "app/bulletin_update.h"

#include <ctime>

#include "base/held_signals.h"
#include "base/platform.h"
#include "bulletin/bulletins.h"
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

// The listed callers' cells. A record in the history whose speed can not
// be shown is left out of the list, with a notice, rather than keeping
// every list from being written until it has aged out.
std::vector<ListCells> listedCells(const std::vector<ListedCaller>& callers, std::vector<std::string>& notices) {
  std::vector<ListCells> listed;
  listed.reserve(callers.size());
  for (const ListedCaller& caller : callers) {
    try {
      listed.push_back(listCells(caller.record));
    } catch (const Failure& failure) {
      notices.push_back(std::string(kHistoryFileName) + ": caller " + std::to_string(caller.record.callerNumber) +
                        " left out of the list: " + failure.reason());
    }
  }
  return listed;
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
  auto replace = [&](const std::string& path, const std::string& bytes) {
    if (replaceFile(path, bytes)) update.written.push_back(path);
  };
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
  for (const auto& bulletin : bulletins) {
    steps.writing(bulletin.step);
    replace(settings.bulletinBase + bulletin.extension,
            withFile(kSettingsFileName, [&] { return bulletin.writer(settings, update.fields); }));
  }

  // A board without a list or a feed keeps whatever history an earlier
  // one left.
  if (keepsHistory) {
    if (!own.list.empty()) steps.writing(UpdateSteps::Bulletin::lists);
    History history = readHistory(notices);
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    bool rewrite = history.droppedBytes > 0 || history.firstLayout;
    if (seedHistory(history, last.bytes, now)) {
      rewrite = true;
    } else if (addCaller(history, last.bytes, now, own.collapse)) {
      rewrite = true;
    }
    if (rewrite) {
      if (history.changed == kUnknownMoment) history.changed = now;
      replaceFile(existingNameOrSelf(kHistoryFileName), historyBytes(history));
    }
    if (!own.list.empty()) {
      std::vector<ListCells> listed = listedCells(listedCallers(history, own.hide, own.count), notices);
      replace(own.list + ".rip", ripList(settings, listed));
      replace(own.list + ".ans", ansiList(settings, listed));
      replace(own.list + ".asc", asciiList(settings, listed));
    }
    // Without a list, the feed is of the last caller only.
    if (!own.json.empty()) {
      replace(own.json, jsonFeed(settings.bbsName, history.changed,
                                 listedCallers(history, own.hide, own.list.empty() ? 1 : own.count)));
    }
  }
  held.release();
  return update;
}

}  // namespace briskole
