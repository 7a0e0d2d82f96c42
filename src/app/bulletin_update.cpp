#include "app/bulletin_update.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "app/output_fixes.h"
#include "app/packet_drop.h"
#include "base/ascii.h"
#include "base/held_signals.h"
#include "caller/history.h"

namespace briskole {
namespace {

// The history as it is on disk: none yet is no caller yet. A damaged file
// keeps its whole entries; `damage` says what was dropped, "" when nothing.
// `found` is the name it was found under, empty for none. A header of
// another version fails.
History readHistory(std::string& damage, std::string& found) {
  FileHandle file;
  // Another user's link here is not read: it is replaced with the new history.
  if (openForReading(kHistoryFileName, file, ForeignLink::isMissing) != LookupResult::opened) return History{};
  // A history this program wrote, with one byte more to tell that the file
  // goes on, fits on the stack as the last-callers records do; only a longer
  // file takes a buffer of the whole limit, and that not on the stack, which
  // may be smaller than the limit, nor filled before the read.
  char small[kHistoryHeaderSize + kHistoryLength * kHistoryEntrySize + 1];
  const char* bytes = small;
  std::size_t got = file.readUpTo(small, sizeof small);
  std::unique_ptr<char[]> large;
  if (got == sizeof small) {
    large = std::make_unique_for_overwrite<char[]>(kHistoryReadLimit + 1);
    std::copy(small, small + got, large.get());
    got += file.readUpTo(large.get() + got, kHistoryReadLimit + 1 - got);
    bytes = large.get();
  }
  file.close();
  // Closing keeps the name.
  const std::string& name = file.path();
  found = name;
  bool cut = got > kHistoryReadLimit;
  History history =
      withFile(name, [&] { return parseHistory(std::string_view(bytes, std::min(got, kHistoryReadLimit))); });
  if (cut) {
    damage = name + " was damaged (longer than " + std::to_string(kHistoryReadLimit) + " bytes, read no further)";
    history.droppedBytes += 1;  // written anew, whatever else happens
  } else if (history.droppedBytes > 0) {
    damage = name + " was damaged (" + std::to_string(history.droppedBytes) + " bytes after its last whole record)";
  }
  return history;
}

// The notice of a damaged history, once the new caller is in: how many of
// the whole entries read are kept.
std::string damageNotice(const std::string& damage, std::size_t read, std::size_t kept) {
  std::string records = read == 1 ? " whole record" : " whole records";
  if (kept == read) return damage + "; kept its " + std::to_string(read) + records;
  return damage + "; kept the newest " + std::to_string(kept) + " of its " + std::to_string(read) + records;
}

// The history as the run leaves it, with the new caller in; `newCaller`
// says whether one came, `rewrite` whether the file is written anew.
History updatedHistory(const LastCaller& last, const OwnSettings& own, std::int64_t now, bool& newCaller,
                       bool& rewrite, UpdateSteps& steps) {
  std::string damage, found;
  History history = readHistory(damage, found);
  steps.historyRead(found.empty() ? std::string(kHistoryFileName) : found, found.empty() ? nullptr : &history);
  const std::size_t read = history.entries.size();
  const HistoryEntry newestRead = read > 0 ? history.entries.back() : HistoryEntry{};
  rewrite = history.droppedBytes > 0 || history.firstLayout;
  // The history's own rule tells a new caller: not the newest record again.
  newCaller = seedHistory(history, last.bytes, now) || addCaller(history, last.bytes, now, own.collapse);
  rewrite = rewrite || newCaller;
  if (!damage.empty()) {
    // A new caller is an entry more than the ones read that are kept.
    bool appended = !history.entries.empty() && (read == 0 || !(history.entries.back() == newestRead));
    std::size_t kept = std::min(history.entries.size(), kHistoryLength) - (appended ? 1 : 0);
    steps.notice(damageNotice(damage, read, std::min(kept, read)));
  }
  if (rewrite && history.changed == kUnknownMoment) history.changed = now;
  return history;
}

// How a cause names `file`.
std::string fileNamed(const BoardFile& file) { return "the " + std::string(file.kind->what) + " " + quoted(file.path); }

// Fails when two of the files to write are one, or one is a file the run
// reads, whatever the spelling of their names: each is compared by the
// directory its walk reaches and its last name. The line to edit is the
// later file's, or else the earlier one's.
void checkNoFileTwice(const BoardPlan& plan) {
  const ReplacementPlan& set = *plan.replacements;
  auto clash = [](const std::string& earlier, const char* earlierSetting, const std::string& later,
                  const char* laterSetting) {
    // The cause starts with the file whose line is to be edited.
    bool laterToEdit = laterSetting != nullptr || earlierSetting == nullptr;
    Failure failure(kSettingsFileName, "read",
                    laterToEdit ? later + " is " + earlier : earlier + " is " + later);
    const char* setting = laterToEdit ? laterSetting : earlierSetting;
    if (setting == nullptr) throw failure;
    throw failure.withFix("edit the " + std::string(setting) + "= line; CONFIG keeps it");
  };
  struct Read {
    const char* what;
    std::string path;
    std::string dir{}, name{};
  } reads[] = {{"the settings file", kSettingsFileName},
               {"the board's lock file", kBoardLockFileName},
               {"the last-callers file", plan.board->settings.lastonPath},
               {"the web page's font", plan.board->own.htmlFont}};
  for (Read& read : reads) splitPath(read.path, read.dir, read.name);
  for (std::size_t i = 0; i < set.size(); ++i) {
    const BoardFile& file = plan.files[i];
    for (const Read& read : reads) {
      if (read.path.empty()) continue;  // a font not set
      // The files read are found in any a-z case.
      if (!sameIgnoringCase(set.look(i).name, read.name)) continue;
      if (set.isFile(i, existingNameOrSelf(read.path))) {
        clash(std::string(read.what) + " " + quoted(read.path), nullptr, fileNamed(file), file.kind->setting);
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (set.sameFile(j, i)) {
        clash(fileNamed(plan.files[j]), plan.files[j].kind->setting, fileNamed(file), file.kind->setting);
      }
    }
  }
}

// The record of the last caller, and the records after it that start a
// history; a missing file is judged as one the commit may create.
LastCaller readRecord(BoardPlan& plan, UpdateSteps& steps) {
  const Settings& settings = plan.board->settings;
  steps.readingRecord(settings.lastonPath);
  // The history keeps what the list and the feed show, and tells a caller
  // to post from one seen before; a history not started yet is started
  // from every record the BBS keeps.
  LastCaller last = readLastCaller(settings.lastonPath, keepsHistory(plan.board->own) ? kHistoryLength : 1);
  if (last.missing) requireCreatable(settings.lastonPath, "create");
  plan.createLaston = last.missing;
  withFile(settings.lastonPath, [&] { deriveCallerFields(last.record(), settings, plan.inputs.fields); });
  steps.recordRead(settings.lastonPath, last, plan.inputs.fields);
  return last;
}

// The sysop's templates of every kind.
BoardArt readTemplates(const OwnSettings& own, UpdateSteps& steps) {
  return readBoardArt(own, [&](const std::string& path, std::string_view setting, std::string_view part,
                               const std::optional<ArtTemplate>& art) { steps.templateRead(path, setting, part, art); });
}

// The history brought up to date in memory, for a board that keeps one,
// and the callers the lists and the feed show: the bulletins' art tells
// when their caller was first seen. True when the caller is new.
bool planHistory(BoardPlan& plan, const LastCaller& last, std::time_t now, UpdateSteps& steps) {
  const OwnSettings& own = plan.board->own;
  BoardInputs& in = plan.inputs;
  in.seen = now;
  in.seenKnown = true;
  if (!keepsHistory(own)) return false;
  if (!own.list.empty()) steps.writing(UpdateSteps::Bulletin::lists);
  bool newCaller = false;
  in.history = updatedHistory(last, own, now, newCaller, plan.writeHistory, steps);
  // The newest entry's moment, or the run's own without one.
  if (!in.history.entries.empty()) {
    in.seen = in.history.entries.back().seen;
    in.seenKnown = in.seen != kUnknownMoment;
  }
  // Without a list, the feed is of the last caller only.
  in.listed = listedCallers(in.history, own.hide, own.list.empty() ? 1 : own.count);
  return newCaller;
}

// The bytes of every file, made in memory, each after its screen line.
void makeFiles(BoardPlan& plan, UpdateSteps& steps) {
  std::vector<std::string> notices;
  BoardFileMaker maker(plan.inputs, notices);
  for (std::string& text : notices) steps.notice(std::move(text));
  std::vector<BoardFile> files = boardFiles(*plan.board);
  plan.names.reserve(files.size());
  plan.files.reserve(files.size());
  plan.bytes.reserve(files.size());
  for (BoardFile& file : files) {
    plan.names.push_back(file.path);
    // A board without a list, a feed or posts keeps whatever history an
    // earlier one left; an unchanged one is not written.
    if (file.kind->type == BoardFileType::history && !plan.writeHistory) continue;
    if (file.kind->type == BoardFileType::bulletins) {
      constexpr UpdateSteps::Bulletin kSteps[] = {UpdateSteps::Bulletin::rip, UpdateSteps::Bulletin::ans,
                                                  UpdateSteps::Bulletin::asc};
      steps.writing(kSteps[static_cast<std::size_t>(file.form)]);
    } else if (file.kind->type == BoardFileType::interbbs && file.form == kArtForms[0]) {
      steps.writing(UpdateSteps::Bulletin::interbbs);
    } else if (file.kind->type == BoardFileType::boards && file.form == kArtForms[0]) {
      steps.writing(UpdateSteps::Bulletin::boards);
    } else if (file.kind->type == BoardFileType::page) {
      steps.writing(UpdateSteps::Bulletin::page);
    }
    // The page shows the displays made before it.
    plan.bytes.push_back(maker.bytes(file, MadeFiles{plan.files, plan.bytes}));
    plan.files.push_back(std::move(file));
  }
}

// Where each file goes, judged as the write will meet it.
void placeFiles(BoardPlan& plan, UpdateSteps& steps) {
  std::vector<FileBytes> set;
  set.reserve(plan.files.size());
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    // Last, and on the disk before the run ends, since nothing makes it
    // again: a set that fails before it is moved is made again from the
    // old history by the next run.
    const bool last = plan.files[i].kind->type == BoardFileType::history;
    set.push_back({last ? existingNameOrSelf(plan.files[i].path) : plan.files[i].path, plan.bytes[i],
                   last ? Durability::synced : Durability::renamed});
  }
  plan.replacements.emplace(withOutputFix([&] { return ReplacementPlan(std::move(set), *plan.directories); }));
  for (std::size_t i = 0; i < plan.files.size(); ++i) steps.filePlanned(plan.files[i], plan.replacements->look(i));
}

// Creates the missing last-callers file of `plan`; false when another
// node's BBS has made it since the plan read it, which then stays.
bool createLastCallers(BoardPlan& plan, TrapState& traps, UpdateSteps& steps) {
  const std::string& path = plan.board->settings.lastonPath;
  traps.armTrap(ErrorTrap::settingsCorrupt);
  plan.createLaston = false;
  if (!createEmptyFile(path)) return false;
  steps.notice(path + " did not exist; created it empty");
  return true;
}

}  // namespace

BoardPlan planUpdate(const BoardSettings& board, TrapState& traps, UpdateSteps& steps) {
  BoardPlan plan;
  plan.board = &board;
  plan.inputs.board = &board;
  // The files the settings name are read with them, whole, before anything
  // is written, so that a bad one leaves every file as it was.
  traps.armTrap(ErrorTrap::settingsCorrupt);
  LastCaller last = readRecord(plan, steps);
  plan.inputs.art = readTemplates(board.own, steps);
  if (!board.own.htmlFont.empty()) {
    plan.inputs.pageFont = readPageFont(board.own.htmlFont);
    steps.fontRead(board.own.htmlFont, plan.inputs.pageFont);
  }

  traps.armTrap(ErrorTrap::outputPathBad);
  checkBoardFileNames(board);
  const std::time_t now = std::time(nullptr);
  bool newCaller = planHistory(plan, last, now, steps);
  IlcPlan ilc = planInterBbs(board, last.record(), newCaller, now, steps);
  plan.post = std::move(ilc.post);
  plan.inputs.ilcEntries = std::move(ilc.entries);
  plan.inputs.ilcBoards = std::move(ilc.boards);
  if (board.own.sauce) plan.inputs.sauceDate = localDateText();
  makeFiles(plan, steps);
  // A packet's temporary file that a kill left is cleared with the board's.
  if (plan.post && !plan.post->packet.empty()) {
    plan.names.push_back(packetStandIn(plan.post->inbound, plan.post->message.originAddress));
  }
  placeFiles(plan, steps);

  traps.armTrap(ErrorTrap::settingsCorrupt);
  checkNoFileTwice(plan);
  traps.armTrap(ErrorTrap::outputPathBad);
  return plan;
}

BulletinUpdate commitUpdate(BoardPlan& plan, TrapState& traps, UpdateSteps& steps) {
  const BoardSettings& board = *plan.board;
  BulletinUpdate update;
  update.fields = plan.inputs.fields;
  if (plan.createLaston) createLastCallers(plan, traps, steps);
  traps.armTrap(ErrorTrap::outputPathBad);
  ReplacementPlan& set = *plan.replacements;
  // The hold names the first file it guards.
  std::optional<std::string_view> first;
  if (plan.post) first = ilcPostPlace(board.own.ilc.area, *plan.post);
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (set.look(i).changes) {
      first = set.look(i).named;
      break;
    }
  }
  // A kill from outside waits until every file is in place and the caller
  // is posted, so that the set is never half of one caller and half of
  // another, and a caller in the history is a caller posted.
  std::optional<HeldSignals> held;
  if (first) held.emplace(std::string(*first));
  std::vector<bool> replaced = withOutputFix([&] { return set.commit(); });
  bool anyReplaced = false;
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    anyReplaced = anyReplaced || replaced[i];
    if (replaced[i] && plan.files[i].kind->type != BoardFileType::history) update.written.push_back(plan.files[i].path);
  }
  // Posted once the history that names the caller is in place, so that a
  // failed run never posts one caller twice.
  if (plan.post) {
    try {
      sendIlcPost(board.own.ilc.area, *plan.post);
    } catch (const Failure& failure) {
      steps.postRefused(failure.cause(), true);
    }
  }
  // What a run that could not finish (SIGKILL) left is cleared by the next
  // one that writes: it holds the board's lock, so no other run is writing
  // these names. A run with nothing new looks at no directory.
  if (anyReplaced) removeLeftTemporaries(plan.names, *plan.directories);
  withOutputFix([&] { plan.directories->close(); });
  // Every file is in place: a hold that can not end is told, but the
  // update stands.
  if (held) {
    try {
      held->release();
    } catch (const Failure& failure) {
      steps.notice(failure.cause());
      update.signalsHeld = true;
    }
  }
  return update;
}

BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps) {
  BoardPlan plan = planUpdate(board, traps, steps);
  if (plan.createLaston && !createLastCallers(plan, traps, steps)) {
    // Another node's BBS put its record there meanwhile: that caller is
    // the one to show, so the update is planned again, once.
    plan = planUpdate(board, traps, steps);
  }
  return commitUpdate(plan, traps, steps);
}

}  // namespace briskole
