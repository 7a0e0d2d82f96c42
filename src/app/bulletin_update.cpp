#include "app/bulletin_update.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "app/board_art.h"
#include "app/interbbs_update.h"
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
  if (!board.own.ilc.list.empty()) checkBaseName(board.own.ilc.list, "InterBBS list");
  // The sysop's art is read whole before anything is written, so that a bad
  // template leaves every bulletin as it was.
  BoardArt art = readBoardArt(board.own);
  std::string date = board.own.sauce ? localDateText() : "";
  // Every new file is written before the first is moved into place (see
  // replaceFiles), so that a failure leaves the old set whole.
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  auto add = [&](const std::string& path, std::string bytes) {
    paths.push_back(path);
    contents.push_back(std::move(bytes));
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
  ArtValues codes;
  if (art.bulletins[0] || art.bulletins[1] || art.bulletins[2]) codes = callerArtValues(settings, update.fields);
  for (const auto& bulletin : bulletins) {
    steps.writing(bulletin.step);
    std::size_t form = static_cast<std::size_t>(&bulletin - bulletins);
    std::string bytes =
        art.bulletins[form]
            ? artBulletin(*art.bulletins[form], kArtForms[form], settings, std::cref(codes))
            : withFile(kSettingsFileName, [&] { return bulletin.writer(settings, update.fields); });
    add(settings.bulletinBase + bulletin.extension,
        withBoardSauce(std::move(bytes), kArtForms[form], board.own, settings, "Last caller", date));
  }

  // A board without a list keeps whatever history an earlier list left;
  // posting needs it too, to know a new caller from one seen before.
  const IlcSettings& ilc = board.own.ilc;
  History history;
  bool newCaller = false;
  bool historyChanged = false;
  if (!board.own.list.empty()) {
    // Names apart may still lead to one file (a link, "..", a second
    // mount): the lists would overwrite the bulletins on every run.
    for (const char* extension : {".rip", ".ans", ".asc"}) {
      if (sameExistingFile(board.own.list + extension, settings.bulletinBase + extension)) {
        fail(board.own.list + extension, "write", "it is the bulletin " + settings.bulletinBase + extension);
      }
    }
  }
  if (!board.own.list.empty() || ilc.post) {
    if (!board.own.list.empty()) steps.writing(UpdateSteps::Bulletin::lists);
    std::string damage;
    history = readHistory(damage);
    const std::size_t read = history.records.size();
    const std::string newestRead = read > 0 ? history.records.back() : std::string();
    // The history's own rule tells a new caller: not the newest record again.
    newCaller = addCaller(history, last.bytes);
    if (!damage.empty()) {
      // A new caller is a record more than the ones read that are kept.
      bool appended = !history.records.empty() && (read == 0 || history.records.back() != newestRead);
      notices.push_back(damageNotice(damage, read, history.records.size() - (appended ? 1 : 0)));
    }
    historyChanged = newCaller || history.droppedBytes > 0;
  }
  if (!board.own.list.empty()) {
    std::vector<CallerFields> listed = listedFields(history, board, notices);
    std::string (*const lists[])(const Settings&, const std::vector<CallerFields>&) = {ripList, ansiList, asciiList};
    // The callers' codes are reckoned once for the three forms.
    std::vector<ArtValues> callerCodes;
    if (art.lists[0] || art.lists[1] || art.lists[2]) callerCodes = listCallerArtValues(settings, listed);
    for (std::size_t form = 0; form < kArtForms.size(); ++form) {
      std::string bytes = art.lists[form] ? artListOfCodes(*art.lists[form], kArtForms[form], settings, callerCodes)
                                          : lists[form](settings, listed);
      add(board.own.list + "." + artExtension(kArtForms[form]),
          withBoardSauce(std::move(bytes), kArtForms[form], board.own, settings, "Last callers", date));
    }
  }
  std::size_t shown = paths.size();
  // Last: a set that fails before it is moved is made again from the old
  // history by the next run.
  std::size_t historyAt = paths.size();
  if (historyChanged) add(existingNameOrSelf(kHistoryFileName), historyBytes(history));
  auto replaceAll = [&] {
    std::vector<FileBytes> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // The history, which nothing makes again, is on the disk before the run ends.
      files.push_back({paths[i], contents[i], i == historyAt ? Durability::synced : Durability::renamed});
    }
    std::vector<bool> replaced = replaceFiles(files);
    for (std::size_t i = 0; i < shown; ++i) {
      if (replaced[i]) update.written.push_back(paths[i]);
    }
    paths.clear();
    contents.clear();
    historyAt = std::string::npos;
  };
  replaceAll();

  // Posted once the history that names the caller is in place, so that a
  // failed run never posts one caller twice; then the InterBBS list, which
  // shows this board's own post too.
  if (ilc.post && newCaller) postCaller(settings, board.own, last.record(), notices);
  if (!ilc.list.empty()) {
    steps.writing(UpdateSteps::Bulletin::interbbs);
    std::array<std::string, 3> files = ilcListFiles(settings, ilc, art.interbbs, notices);
    for (std::size_t form = 0; form < kArtForms.size(); ++form) {
      add(ilc.list + "." + artExtension(kArtForms[form]),
          withBoardSauce(std::move(files[form]), kArtForms[form], board.own, settings, "InterBBS callers", date));
    }
    shown = paths.size();
    replaceAll();
  }
  // What a run that could not finish (SIGKILL) left is cleared by the next
  // one that writes: it holds the board's lock, so no other run is writing
  // these names. A run with nothing new looks at no directory.
  if (!update.written.empty()) {
    std::vector<std::string> outputs;
    for (const std::string* base : {&settings.bulletinBase, &board.own.list, &board.own.ilc.list}) {
      if (base->empty()) continue;
      for (const char* extension : {".rip", ".ans", ".asc"}) outputs.push_back(*base + extension);
    }
    if (!board.own.list.empty() || ilc.post) outputs.push_back(kHistoryFileName);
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
