#include "app/bulletin_update.h"

#include <algorithm>
#include <memory>

#include "base/ascii.h"
#include "base/held_signals.h"
#include "base/platform.h"
#include "bulletin/bulletins.h"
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
// keeps its whole records; `damage` says what was dropped, "" when nothing.
History readHistory(std::string& damage) {
  FileHandle file;
  // Another user's link here is not read: it is replaced with the new history.
  if (openForReading(kHistoryFileName, file, ForeignLink::isMissing) != LookupResult::opened) return History{};
  // Not on the stack, which may be smaller; not filled before the read.
  auto bytes = std::make_unique_for_overwrite<char[]>(kHistoryReadLimit + 1);
  std::size_t got = file.readUpTo(bytes.get(), kHistoryReadLimit + 1);
  std::string name = file.path();
  file.close();
  bool cut = got > kHistoryReadLimit;
  History history = parseHistory(std::string_view(bytes.get(), std::min(got, kHistoryReadLimit)));
  if (cut) {
    damage = name + " was damaged (longer than " + std::to_string(kHistoryReadLimit) + " bytes, read no further)";
    history.droppedBytes += 1;  // written anew, whatever else happens
  } else if (history.droppedBytes > 0) {
    damage = name + " was damaged (" + std::to_string(history.droppedBytes) + " bytes after its last whole record)";
  }
  return history;
}

// The notice of a damaged history, once the new caller is in: how many of
// the whole records read are kept.
std::string damageNotice(const std::string& damage, std::size_t read, std::size_t kept) {
  std::string records = read == 1 ? " whole record" : " whole records";
  if (kept == read) return damage + "; kept its " + std::to_string(read) + records;
  return damage + "; kept the newest " + std::to_string(kept) + " of its " + std::to_string(read) + records;
}

// The listed callers' fields. A record in the history whose speed can not
// be shown is left out of the list, with a notice, rather than keeping
// every list from being written until it has aged out.
std::vector<CallerFields> listedFields(const History& history, const BoardSettings& board,
                                       std::vector<std::string>& notices) {
  std::vector<CallerFields> listed;
  for (const CallerRecord& record : listedCallers(history, board.own)) {
    try {
      listed.push_back(deriveCallerFields(record, board.settings));
    } catch (const Failure& failure) {
      notices.push_back(std::string(kHistoryFileName) + ": caller " + std::to_string(record.callerNumber) +
                        " left out of the list: " + failure.reason());
    }
  }
  return listed;
}

}  // namespace

BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps,
                               std::vector<std::string>& notices) {
  const Settings& settings = board.settings;
  traps.armTrap(ErrorTrap::settingsCorrupt);
  BulletinUpdate update;
  steps.readingRecord(settings.lastonPath);
  LastCaller last = readLastCaller(settings.lastonPath);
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

  // A board without a list keeps whatever history an earlier list left.
  if (!board.own.list.empty()) {
    steps.writing(UpdateSteps::Bulletin::lists);
    // Names apart may still lead to one file (a link, "..", a second
    // mount): the lists would overwrite the bulletins on every run.
    for (const char* extension : {".rip", ".ans", ".asc"}) {
      if (sameExistingFile(board.own.list + extension, settings.bulletinBase + extension)) {
        fail(board.own.list + extension, "write", "it is the bulletin " + settings.bulletinBase + extension);
      }
    }
    std::string damage;
    History history = readHistory(damage);
    const std::size_t read = history.records.size();
    const std::string newestRead = read > 0 ? history.records.back() : std::string();
    const bool added = addCaller(history, last.bytes);
    if (!damage.empty()) {
      // A new caller is a record more than the ones read that are kept.
      bool appended = !history.records.empty() && (read == 0 || history.records.back() != newestRead);
      notices.push_back(damageNotice(damage, read, history.records.size() - (appended ? 1 : 0)));
    }
    if (added || history.droppedBytes > 0) {
      replaceFile(existingNameOrSelf(kHistoryFileName), historyBytes(history), Durability::synced);
    }
    std::vector<CallerFields> listed = listedFields(history, board, notices);
    replace(board.own.list + ".rip", ripList(settings, listed));
    replace(board.own.list + ".ans", ansiList(settings, listed));
    replace(board.own.list + ".asc", asciiList(settings, listed));
  }
  // What a run that could not finish (SIGKILL) left is cleared by the next
  // one that writes: it holds the board's lock, so no other run is writing
  // these names. A run with nothing new looks at no directory.
  if (!update.written.empty()) {
    std::vector<std::string> outputs;
    for (const std::string* base : {&settings.bulletinBase, &board.own.list}) {
      if (base->empty()) continue;
      for (const char* extension : {".rip", ".ans", ".asc"}) outputs.push_back(*base + extension);
    }
    if (!board.own.list.empty()) outputs.push_back(kHistoryFileName);
    removeLeftTemporaries(outputs);
  }
  // Every file is in place: a hold that can not end is told, but the
  // update stands.
  try {
    held.release();
  } catch (const Failure& failure) {
    notices.push_back(failure.cause());
    update.signalsHeld = true;
  }
  return update;
}

}  // namespace briskole
