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

// The history as the run leaves it, every caller of LASTON.DAT that is new
// to it in: `news` are those callers, oldest first; `rewrite` says whether
// the file is written anew; `found` is the name it was found under (empty
// for none). A record that may be half written (`recordSettled` false) is
// merged for the lists alone: the history is neither written nor tells of
// new callers, and its damage is told by the update that writes it.
History updatedHistory(const LastCaller& last, const OwnSettings& own, std::int64_t now, bool recordSettled,
                       std::vector<HistoryEntry>& news, bool& rewrite, std::string& found, UpdateSteps& steps) {
  std::string damage;
  History history = readHistory(damage, found);
  steps.historyRead(found.empty() ? std::string(kHistoryFileName) : found, found.empty() ? nullptr : &history);
  const std::size_t read = history.entries.size();
  const HistoryEntry newestRead = read > 0 ? history.entries.back() : HistoryEntry{};
  HistoryMerge merge = mergeCallers(history, last.bytes, now, own.collapse);
  if (!recordSettled) {
    rewrite = false;
    return history;
  }
  news = std::move(merge.news);
  rewrite = history.droppedBytes > 0 || history.firstLayout || merge.changed;
  if (!damage.empty()) {
    // The entries read that the file keeps: the newest kHistoryLength, of
    // which the newest read may have been folded into a new caller.
    const std::size_t first = history.entries.size() - std::min(history.entries.size(), kHistoryLength);
    std::size_t kept = read > first ? read - first : 0;
    if (kept > 0 && !(history.entries[read - 1] == newestRead)) --kept;
    steps.notice(damageNotice(damage, read, kept));
  }
  if (rewrite && history.changed == kUnknownMoment) history.changed = now;
  return history;
}

// How a cause names `file`.
std::string fileNamed(const BoardFile& file) { return "the " + std::string(file.kind->what) + " " + quoted(file.path); }

// Whether reading `read`, whose last name is `name`, may open file `i` of
// the set, now or once the commit has written it: the files read are found
// in any a-z case, so that a file whose name differs from the one read in
// case alone is read in its place while no file has that very name.
bool readMayOpen(const ReplacementPlan& set, std::size_t i, const FileRead& read, std::string_view name) {
  const std::string_view written = set.look(i).name;
  if (!sameIgnoringCase(written, name)) return false;
  if (set.isFile(i, read.path)) return true;
  // The name read with the written file's last name in its place.
  const std::string variant = read.path.substr(0, read.path.size() - name.size()) + std::string(written);
  if (!set.isFile(i, variant)) return false;
  const std::vector<std::string> names = namesIn(directoryOf(read.path));
  return std::find(names.begin(), names.end(), name) == names.end();
}

// Fails when two of the files to write are one, or one is a file the run
// reads, whatever the spelling of their names: each is compared by the
// directory its walk reaches and its last name. The line to edit is the
// later file's, or else the earlier one's; a file read is the earlier.
void checkNoFileTwice(const BoardPlan& plan) {
  const ReplacementPlan& set = *plan.replacements;
  auto clash = [](const std::string& earlier, std::string_view earlierSetting, const std::string& later,
                  std::string_view laterSetting) {
    // The cause starts with the file whose line is to be edited.
    bool laterToEdit = !laterSetting.empty() || earlierSetting.empty();
    Failure failure(kSettingsFileName, "read",
                    laterToEdit ? later + " is " + earlier : earlier + " is " + later);
    std::string_view setting = laterToEdit ? laterSetting : earlierSetting;
    if (setting.empty()) throw failure;
    throw failure.withFix("edit the " + std::string(setting) + "= line; CONFIG keeps it");
  };
  auto settingOf = [](const BoardFile& file) {
    return file.kind->setting != nullptr ? std::string_view(file.kind->setting) : std::string_view();
  };
  // Each read's last name, found once for every file of the set.
  std::vector<std::string_view> readNames;
  readNames.reserve(plan.reads.size());
  for (const FileRead& read : plan.reads) readNames.push_back(lastNameOf(read.path));
  for (std::size_t i = 0; i < set.size(); ++i) {
    const BoardFile& file = plan.files[i];
    for (std::size_t r = 0; r < plan.reads.size(); ++r) {
      const FileRead& read = plan.reads[r];
      if (readMayOpen(set, i, read, readNames[r])) {
        clash(std::string(read.what) + " " + quoted(read.path), read.setting, fileNamed(file), settingOf(file));
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (set.sameFile(j, i)) {
        clash(fileNamed(plan.files[j]), settingOf(plan.files[j]), fileNamed(file), settingOf(file));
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
  plan.reads.push_back({"the last-callers file", settings.lastonPath});
  if (last.missing) requireCreatable(settings.lastonPath, "create");
  plan.createLaston = last.missing;
  withFile(settings.lastonPath,
           [&] { deriveCallerFields(last.record(), settings, plan.inputs.fields, plan.board->own.speedLabels); });
  steps.recordRead(settings.lastonPath, last, plan.inputs.fields);
  return last;
}

// The sysop's templates of every kind, read into `art`, each looked for a
// file the plan reads, there or not.
void readTemplates(BoardPlan& plan, UpdateSteps& steps) {
  readBoardArt(plan.board->own, plan.inputs.art, *plan.directories,
               [&](const std::string& path, std::string_view setting, std::string_view part,
                   const std::optional<ArtTemplate>& art) {
                 plan.reads.push_back({"the template", path, setting});
                 steps.templateRead(path, setting, part, art);
               });
}

// The history brought up to date in memory, for a board that keeps one,
// and the callers the lists and the feed show: the bulletins' art tells
// when their caller was first seen. Returns the callers new to the
// history, oldest first.
std::vector<CallerRecord> planHistory(BoardPlan& plan, const LastCaller& last, std::time_t now, bool recordSettled,
                                      UpdateSteps& steps) {
  const OwnSettings& own = plan.board->own;
  BoardInputs& in = plan.inputs;
  in.seen = now;
  in.seenKnown = true;
  std::vector<CallerRecord> newCallers;
  if (!keepsHistory(own)) return newCallers;
  if (!own.list.empty()) steps.writing(UpdateSteps::Bulletin::lists);
  std::vector<HistoryEntry> news;
  in.history = updatedHistory(last, own, now, recordSettled, news, plan.writeHistory, plan.historyFound, steps);
  // Kept as it is, it is no file of the set, but the next run reads it.
  if (!plan.writeHistory) plan.reads.push_back({"the history", kHistoryFileName});
  newCallers.reserve(news.size());
  for (const HistoryEntry& entry : news) {
    newCallers.push_back(decodeCallerRecord(std::string_view(entry.record.data(), entry.record.size())));
  }
  // The newest entry's moment, or the run's own without one.
  if (!in.history.entries.empty()) {
    in.seen = in.history.entries.back().seen;
    in.seenKnown = in.seen != kUnknownMoment;
  }
  // Without a list, the feed is of the last caller only.
  in.listed = listedCallers(in.history, own.hide, own.list.empty() ? 1 : own.count);
  return newCallers;
}

// The bytes of every file, made in memory, each after its screen line.
void makeFiles(BoardPlan& plan, UpdateSteps& steps) {
  std::vector<std::string> notices;
  BoardFileMaker maker(plan.inputs, notices);
  for (std::string& text : notices) steps.notice(std::move(text));
  plan.files = boardFiles(*plan.board);
  // A board without a list, a feed or posts keeps whatever history an
  // earlier one left; an unchanged one is not written.
  if (!plan.writeHistory) {
    auto history = std::find_if(plan.files.begin(), plan.files.end(),
                                [](const BoardFile& file) { return file.kind->type == BoardFileType::history; });
    if (history != plan.files.end()) {
      plan.names.push_back(std::move(history->path));
      plan.files.erase(history);
    }
  }
  plan.bytes.reserve(plan.files.size());
  for (const BoardFile& file : plan.files) {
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
    const std::size_t made = plan.bytes.size();
    plan.bytes.push_back(maker.bytes(file, MadeFiles{std::span(plan.files).first(made), plan.bytes}));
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
    // The history is written under the name it was read from.
    const bool last = plan.files[i].kind->type == BoardFileType::history;
    set.emplace_back(last && !plan.historyFound.empty() ? plan.historyFound : plan.files[i].path, plan.bytes[i],
                     last ? Durability::synced : Durability::renamed);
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

BoardPlan planUpdate(const BoardSettings& board, TrapState& traps, UpdateSteps& steps, bool recordSettled) {
  BoardPlan plan;
  plan.board = &board;
  plan.inputs.board = &board;
  // The files the settings name are read with them, whole, before anything
  // is written, so that a bad one leaves every file as it was.
  traps.armTrap(ErrorTrap::settingsCorrupt);
  // Read before the plan, by the run that took the lock.
  // Room for the files most boards read (these two, the record, the
  // templates of three forms and the history), so that their names are
  // not moved as the list grows.
  plan.reads.reserve(16);
  plan.reads.push_back({"the settings file", kSettingsFileName});
  plan.reads.push_back({"the board's lock file", kBoardLockFileName});
  LastCaller last = readRecord(plan, steps);
  readTemplates(plan, steps);
  if (!board.own.htmlFont.empty()) {
    plan.inputs.pageFont = readPageFont(board.own.htmlFont);
    plan.reads.push_back({"the web page's font", board.own.htmlFont, "htmlfont"});
    steps.fontRead(board.own.htmlFont, plan.inputs.pageFont);
  }

  traps.armTrap(ErrorTrap::outputPathBad);
  checkBoardFileNames(board);
  const std::time_t now = std::time(nullptr);
  std::vector<CallerRecord> newCallers = planHistory(plan, last, now, recordSettled, steps);
  IlcPlan ilc = planInterBbs(board, newCallers, now, steps);
  if (!board.own.ilc.area.empty() && (showsIlcArea(board.own.ilc) || board.own.ilc.post)) {
    for (const std::string& path : jamBaseFiles(board.own.ilc.area)) {
      plan.reads.push_back({"the InterBBS area's file", path, "ilcarea"});
    }
  }
  plan.posts = std::move(ilc.posts);
  plan.inputs.ilcEntries = std::move(ilc.entries);
  plan.inputs.ilcBoards = std::move(ilc.boards);
  if (board.own.sauce) plan.inputs.sauceDate = localDateText();
  makeFiles(plan, steps);
  // A packet's temporary file that a kill left is cleared with the board's;
  // the packets of one update share the inbound and the address.
  if (!plan.posts.empty() && !plan.posts.front().packet.empty()) {
    plan.names.push_back(packetStandIn(plan.posts.front().inbound, plan.posts.front().message.originAddress));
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
  update.fields = std::move(plan.inputs.fields);
  if (plan.createLaston) createLastCallers(plan, traps, steps);
  traps.armTrap(ErrorTrap::outputPathBad);
  ReplacementPlan& set = *plan.replacements;
  // The hold names the first file it guards.
  std::optional<std::string_view> first;
  if (!plan.posts.empty()) first = ilcPostPlace(board.own.ilc.area, plan.posts.front());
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
  if (first) held.emplace(*first);
  std::vector<bool> replaced = withOutputFix([&] { return set.commit(); });
  const bool anyReplaced = std::find(replaced.begin(), replaced.end(), true) != replaced.end();
  // Posted once the history that names the callers is in place, so that a
  // failed run never posts one caller twice; oldest first, so that the
  // newest caller is the area's newest message. An area that refuses one
  // refuses the rest.
  for (const IlcPost& post : plan.posts) {
    try {
      sendIlcPost(board.own.ilc.area, post);
    } catch (const Failure& failure) {
      steps.postRefused(failure.cause(), true);
      break;
    }
  }
  // What a run that could not finish (SIGKILL) left is cleared by the next
  // one that writes: it holds the board's lock, so no other run is writing
  // these names. A run with nothing new looks at no directory.
  if (anyReplaced) {
    std::vector<std::string_view> names;
    names.reserve(plan.names.size() + plan.files.size());
    names.assign(plan.names.begin(), plan.names.end());
    for (const BoardFile& file : plan.files) names.push_back(file.path);
    removeLeftTemporaries(names, *plan.directories);
  }
  withOutputFix([&] { plan.directories->close(); });
  update.written.reserve(replaced.size());
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    if (replaced[i] && plan.files[i].kind->type != BoardFileType::history) {
      update.written.push_back(std::move(plan.files[i].path));
    }
  }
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

BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps, bool recordSettled) {
  BoardPlan plan = planUpdate(board, traps, steps, recordSettled);
  if (plan.createLaston && !createLastCallers(plan, traps, steps)) {
    // Another node's BBS put its record there meanwhile: that caller is
    // the one to show, so the update is planned again, once.
    plan = planUpdate(board, traps, steps, recordSettled);
  }
  return commitUpdate(plan, traps, steps);
}

}  // namespace briskole
