#include "app/bulletin_update.h"

#include <functional>

#include "app/board_art.h"
#include "app/output_fixes.h"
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
// keeps its whole records, and a notice says what was dropped.
History readHistory(std::vector<std::string>& notices) {
  FileHandle file;
  // Another user's link here is not read: it is replaced with the new history.
  if (openForReading(kHistoryFileName, file, ForeignLink::isMissing) != LookupResult::opened) return History{};
  char bytes[kHistoryReadLimit];  // on the stack, as the settings are read
  std::size_t got = file.readUpTo(bytes, sizeof bytes);
  std::string name = file.path();
  file.close();
  History history = parseHistory(std::string_view(bytes, got));
  if (history.droppedBytes > 0) {
    notices.push_back(name + " was damaged (" + std::to_string(history.droppedBytes) +
                      " bytes after its last whole record); kept its " + std::to_string(history.records.size()) +
                      " whole records");
  }
  return history;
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

BoardSettings readBoardSettings(FileHandle& file) {
  BoardSettings board;
  ItemReader::Rest rest;
  board.settings = readSettings(file, &rest);
  board.own = withFile(file.path(), [&] { return parseOwnSettings(rest.bytes, rest.firstLine); });
  if (!board.own.list.empty() && board.own.list == board.settings.bulletinBase) {
    throw Failure(file.path(), "read", "the list has the bulletins' own name \"" + board.own.list + "\"")
        .withFix("edit the list= line; CONFIG keeps it");
  }
  return board;
}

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
  if (!board.own.list.empty()) {
    try {
      checkBaseName(board.own.list, "list");
    } catch (const Failure& failure) {
      throw failure.withFix("edit the list= line; CONFIG keeps it");
    }
  }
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

  // A board without a list keeps whatever history an earlier list left.
  std::size_t shown = paths.size();
  if (!board.own.list.empty()) {
    steps.writing(UpdateSteps::Bulletin::lists);
    History history = readHistory(notices);
    bool historyChanged = addCaller(history, last.bytes) || history.droppedBytes > 0;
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
    shown = paths.size();
    // Last: a set that fails before it is moved is made again from the old
    // history by the next run.
    if (historyChanged) add(existingNameOrSelf(kHistoryFileName), historyBytes(history));
  }
  std::vector<FileBytes> files;
  for (std::size_t i = 0; i < paths.size(); ++i) files.push_back({paths[i], contents[i]});
  std::vector<bool> replaced = withOutputFix([&] { return replaceFiles(files); });
  for (std::size_t i = 0; i < shown; ++i) {
    if (replaced[i]) update.written.push_back(paths[i]);
  }
  held.release();
  return update;
}

}  // namespace briskole
