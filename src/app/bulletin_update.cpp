#include "app/bulletin_update.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#include "app/interbbs_update.h"
#include "base/ascii.h"
#include "app/output_fixes.h"
#include "base/held_signals.h"
#include "base/platform.h"
#include "bulletin/board_art.h"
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
// keeps its whole entries; `damage` says what was dropped, "" when nothing.
// A header of another version fails.
History readHistory(std::string& damage) {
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

// The listed callers as the lists show them: with `cells` their cells,
// for the built-in lists, and with `fields` their fields and moments too,
// for the sysop's art. A record in the history whose speed can not be
// shown is left out of the list, with a notice, rather than keeping every
// list from being written until it has aged out; that is decided by the
// speed alone, so a list drawn only by the sysop makes no cells.
struct ListedShown {
  std::vector<ListCells> cells;
  std::vector<CallerFields> fields;
  std::vector<std::int64_t> seen;
};

ListedShown listedShown(const std::vector<ListedCaller>& callers, const Settings& settings, bool cells, bool fields,
                        std::vector<std::string>& notices) {
  ListedShown shown;
  if (cells) shown.cells.reserve(callers.size());
  if (fields) shown.fields.reserve(callers.size());
  shown.seen.reserve(callers.size());
  for (const ListedCaller& caller : callers) {
    try {
      // Each of these fails on the speed as bpsRateOf does, so either both
      // are kept or neither.
      if (fields) {
        // Made in place rather than moved in.
        CallerFields& derived = shown.fields.emplace_back();
        try {
          deriveCallerFields(caller.record, settings, derived);
        } catch (const Failure&) {
          shown.fields.pop_back();
          throw;
        }
        if (cells) shown.cells.push_back(listCells(caller.record));
      } else if (cells) {
        shown.cells.push_back(listCells(caller.record));
      } else {
        bpsRateOf(caller.record);
      }
      shown.seen.push_back(caller.seen);
    } catch (const Failure& failure) {
      notices.push_back(std::string(kHistoryFileName) + ": caller " + std::to_string(caller.record.callerNumber) +
                        " left out of the list: " + failure.reason());
    }
  }
  return shown;
}

}  // namespace

BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps,
                               std::vector<std::string>& notices) {
  const Settings& settings = board.settings;
  const OwnSettings& own = board.own;
  const IlcSettings& ilc = own.ilc;
  traps.armTrap(ErrorTrap::settingsCorrupt);
  BulletinUpdate update;
  steps.readingRecord(settings.lastonPath);
  // The history keeps what the list and the feed show, and tells a caller
  // to post from one seen before; a history not started yet is started
  // from every record the BBS keeps.
  const bool keepsHistory = !own.list.empty() || !own.json.empty() || ilc.post;
  LastCaller last = readLastCaller(settings.lastonPath, keepsHistory ? kHistoryLength : 1);
  if (last.created) notices.push_back(settings.lastonPath + " did not exist; created it empty");
  withFile(settings.lastonPath, [&] { deriveCallerFields(last.record(), settings, update.fields); });

  traps.armTrap(ErrorTrap::outputPathBad);
  checkBaseName(settings.bulletinBase, "bulletin");
  // The names of BRISKOLE's own lines, which CONFIG keeps as they are.
  auto checkOwnName = [](const std::string& base, const std::string& what, const char* setting) {
    try {
      checkBaseName(base, what);
    } catch (const Failure& failure) {
      throw failure.withFix("edit the " + std::string(setting) + "= line; CONFIG keeps it");
    }
  };
  if (!own.list.empty()) checkOwnName(own.list, "list", "list");
  if (!ilc.list.empty()) checkOwnName(ilc.list, "InterBBS list", "ilclist");
  if (!own.json.empty()) checkOwnName(own.json, "JSON feed", "json");
  if (!own.list.empty()) {
    // Names apart may still lead to one file (a link, "..", a second
    // mount): the lists would overwrite the bulletins on every run.
    // The two names are made once, and only their extensions change.
    std::string list = own.list;
    std::string bulletin = settings.bulletinBase;
    for (std::string_view extension : {".rip", ".ans", ".asc"}) {
      list.resize(own.list.size());
      list += extension;
      bulletin.resize(settings.bulletinBase.size());
      bulletin += extension;
      if (sameExistingFile(list, bulletin)) {
        throw Failure(list, "write", "it is the bulletin " + bulletin).withFix("edit the list= line; CONFIG keeps it");
      }
    }
  }
  // The sysop's art is read whole before anything is written, so that a bad
  // template leaves every bulletin as it was.
  BoardArt art = readBoardArt(own);
  std::string date = own.sauce ? localDateText() : "";

  // The history is brought up to date in memory before anything is
  // written: the bulletins' art tells when their caller was first seen.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  History history;
  bool newCaller = false;
  bool rewrite = false;
  if (keepsHistory) {
    if (!own.list.empty()) steps.writing(UpdateSteps::Bulletin::lists);
    std::string damage;
    history = readHistory(damage);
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
      notices.push_back(damageNotice(damage, read, std::min(kept, read)));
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

  // Every new file is written before the first is moved into place (see
  // replaceFiles), so that a failure leaves the old set whole.
  std::vector<FileBytes> files;
  std::vector<std::string> contents;
  // The three bulletins, three lists, the feed and the history.
  files.reserve(8);
  contents.reserve(8);
  auto add = [&](std::string path, std::string bytes, Durability durability = Durability::renamed) {
    files.push_back({std::move(path), {}, durability});
    contents.push_back(std::move(bytes));
  };
  // The files named in update.written: all but the history.
  std::size_t shown = 0;
  // Each output directory is walked once, for every set and for the look
  // for left temporary files after them.
  DirectoryReader directories;
  auto replaceAll = [&] {
    for (std::size_t i = 0; i < files.size(); ++i) files[i].bytes = contents[i];
    std::vector<bool> replaced = withOutputFix([&] { return replaceFiles(files, directories); });
    for (std::size_t i = 0; i < shown; ++i) {
      if (replaced[i]) update.written.push_back(std::move(files[i].path));
    }
    files.clear();
    contents.clear();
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
  // Only the codes that the sysop's bulletins show are made.
  CallerCodes bulletinCodes = 0;
  for (const std::optional<ArtTemplate>& bulletinArt : art.bulletins) {
    if (bulletinArt) bulletinCodes |= callerCodesIn(*bulletinArt);
  }
  ArtValues codes = callerArtValues(settings, update.fields, bulletinCodes);
  addDateCodes(codes, own, seen, seenKnown, bulletinCodes);
  for (const auto& bulletin : bulletins) {
    steps.writing(bulletin.step);
    std::size_t form = static_cast<std::size_t>(&bulletin - bulletins);
    std::string bytes =
        art.bulletins[form]
            ? artBulletin(*art.bulletins[form], kArtForms[form], settings, codes)
            : withFile(kSettingsFileName, [&] { return bulletin.writer(settings, update.fields); });
    add(settings.bulletinBase + bulletin.extension,
        withBoardSauce(std::move(bytes), kArtForms[form], own, settings, "Last caller", date));
  }

  // A board without a list, a feed or posts keeps whatever history an
  // earlier one left.
  if (keepsHistory) {
    // Without a list, the feed is of the last caller only.
    std::vector<ListedCaller> callers = listedCallers(history, own.hide, own.list.empty() ? 1 : own.count);
    if (!own.list.empty()) {
      bool drawn = art.lists[0] || art.lists[1] || art.lists[2];
      bool builtIn = !art.lists[0] || !art.lists[1] || !art.lists[2];
      ListedShown listed = listedShown(callers, settings, builtIn, drawn, notices);
      // The callers' codes are reckoned once for the three forms, and only
      // those that the sysop's middles show.
      std::vector<ArtValues> callerCodes;
      ArtValues listEnds;
      if (drawn) {
        CallerCodes wanted = 0;
        for (const std::optional<ListArt>& listArt : art.lists) {
          if (listArt) wanted |= callerCodesIn(listArt->mid);
        }
        callerCodes = listCallerArtValues(settings, listed.fields, wanted,
                                          [&](ArtValues& values, const CallerFields&, std::size_t position) {
                                            std::int64_t moment = listed.seen[position - 1];
                                            addDateCodes(values, own, moment, moment != kUnknownMoment, wanted);
                                          });
        listEnds = listEndArtValues(settings, callerCodes.size());
      }
      for (std::size_t form = 0; form < kArtForms.size(); ++form) {
        std::string bytes = art.lists[form]
                                ? artListOfCodes(*art.lists[form], kArtForms[form], settings, callerCodes, listEnds)
                                : listFile(kLastCallersList, kArtForms[form], settings, listed.cells);
        add(own.list + "." + artExtension(kArtForms[form]),
            withBoardSauce(std::move(bytes), kArtForms[form], own, settings, "Last callers", date));
      }
    }
    if (!own.json.empty()) add(own.json, jsonFeed(settings.bbsName, history.changed, callers));
  }
  shown = files.size();
  // Last, and on the disk before the run ends, since nothing makes it
  // again: a set that fails before it is moved is made again from the old
  // history by the next run.
  if (rewrite) add(existingNameOrSelf(kHistoryFileName), historyBytes(history), Durability::synced);
  replaceAll();

  // Posted once the history that names the caller is in place, so that a
  // failed run never posts one caller twice; then the InterBBS list, which
  // shows this board's own post too.
  if (ilc.post && newCaller) postCaller(settings, own, last.record(), notices);
  if (!ilc.list.empty()) {
    steps.writing(UpdateSteps::Bulletin::interbbs);
    std::array<std::string, 3> ilcFiles = ilcListFiles(settings, ilc, art.interbbs, notices);
    for (std::size_t form = 0; form < kArtForms.size(); ++form) {
      add(ilc.list + "." + artExtension(kArtForms[form]),
          withBoardSauce(std::move(ilcFiles[form]), kArtForms[form], own, settings, "InterBBS callers", date));
    }
    shown = files.size();
    replaceAll();
  }
  // What a run that could not finish (SIGKILL) left is cleared by the next
  // one that writes: it holds the board's lock, so no other run is writing
  // these names. A run with nothing new looks at no directory.
  if (!update.written.empty()) {
    std::vector<std::string> outputs;
    outputs.reserve(11);
    for (const std::string* base : {&settings.bulletinBase, &own.list, &ilc.list}) {
      if (base->empty()) continue;
      for (const char* extension : {".rip", ".ans", ".asc"}) outputs.push_back(*base + extension);
    }
    if (!own.json.empty()) outputs.push_back(own.json);
    if (keepsHistory) outputs.push_back(kHistoryFileName);
    removeLeftTemporaries(outputs, directories);
  }
  withOutputFix([&] { directories.close(); });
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
