/*
 * Shows what a run would do to the board without doing it. checkBoard reads the settings and has
 * planUpdate make the plan a run would make, but never commits it. The plan reports each step to a
 * CheckSteps, which turns it into ok or warn lines in the order the steps happen. The first
 * failure ends the plan and becomes the last line, the lines before it kept. runCheckMode then
 * prints the lines and turns them into the exit status.
 */
#include "app/check_mode.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "app/bulletin_update.h"
#include "app/error_trap.h"
#include "app/interbbs_update.h"
#include "app/output_fixes.h"
#include "base/cp437.h"
#include "base/files.h"
#include "base/journal_stream.h"
#include "base/platform.h"
#include "bulletin/art_bulletins.h"
#include "bulletin/board_directory.h"
#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "bulletin/date_codes.h"
#include "bulletin/html_page.h"
#include "bulletin/ilc_list.h"
#include "caller/caller_fields.h"
#include "config/settings.h"
#include "config/settings_table.h"

namespace briskole {
namespace {

// The quotes make an empty text, or blanks at either end, visible on the line.
std::string quotedHarmless(const std::string& text) { return "\"" + harmless(text) + "\""; }

// Takes off leading blanks only, such as those that pad a masked number. A text of blanks alone is
// a case of its own, since substr would throw when started at npos.
std::string trimmed(std::string text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

// The codes of `art` that `known` does not know, in the order found: they
// are written as they stand (another BBS's own codes, or a typing error).
std::vector<std::string> unknownCodes(const ArtTemplate& art, const ArtValues& known) {
  // Fills the template only to see which names it asks for; the filled text is dropped. Each name
  // goes to `known` first, and one it does not know is noted once, however often the template uses
  // it.
  std::vector<std::string> unknown;
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    if (std::optional<std::string> value = known(name)) return value;
    if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknown.emplace_back(name);
    return std::nullopt;
  };
  art.fill(lookup, ArtForm::asc);
  return unknown;
}

// The plan's steps as CHECK's lines.
class CheckSteps : public UpdateSteps {
 public:
  // `settings` is kept by reference and is still empty at this point: checkBoard fills it once the
  // board's settings are read, before the plan reports its first template.
  explicit CheckSteps(const Settings& settings) : UpdateSteps(notices_), settings_(settings) {}

  void add(CheckLine::Kind kind, std::string text, ErrorTrap trap = ErrorTrap::none) {
    lines_.push_back({kind, std::move(text), trap});
  }
  // Empties the collector, so it can be called only on one that is given up, after the last step.
  std::vector<CheckLine> lines() && { return std::move(lines_); }

  // What a run would tell as a notice, such as a damaged history, takes its place among the other
  // lines instead of being gathered apart.
  void notice(std::string text) override { add(CheckLine::Kind::warn, std::move(text)); }

  void postRefused(const std::string& cause, bool posting) override {
    add(CheckLine::Kind::warn,
        std::string(posting ? "the caller" : "a new caller") + " would not be posted to the InterBBS area: " + cause);
  }

  // Record 1 is told from `last` and `fields`, which the plan has already read and derived. The
  // file is opened again here only for its size and its last record.
  void recordRead(const std::string& path, const LastCaller& last, const CallerFields& fields) override {
    if (last.missing) {
      add(CheckLine::Kind::warn, path + ": not there; a run creates it empty (check that the path is the BBS's own, "
                                        "or give CONFIG the right one)");
      return;
    }
    // Told for the sysop to see that the path is the BBS's real file, and
    // which way round it keeps its callers.
    std::string named = last.foundAs == path ? path : path + " (found as " + last.foundAs + ")";
    std::string shown = named + ": a regular file, readable";
    FileHandle file;
    std::string records;
    std::uint64_t whole = 0;
    // If the file can not be opened this time, the size and count lines are left out and `whole`
    // stays 0, but record 1 is still told from `last`.
    if (openForReading(last.foundAs, file) == LookupResult::opened) {
      std::uint64_t size = fileSize(file);
      char bytes[kCallerRecordSize * kMostRecords];
      records.assign(bytes, file.readUpTo(bytes, sizeof bytes));
      file.close();
      whole = size / kCallerRecordSize;
      shown += ", " + std::to_string(size) + " bytes";
      // A remainder means a broken-off record or another layout: with records of 92 bytes, 200
      // bytes are 2 whole records and 16 bytes over. An empty file has no remainder and is ok,
      // with no count line after it.
      if (size % kCallerRecordSize != 0) {
        add(CheckLine::Kind::warn, shown + ", not a whole number of " + std::to_string(kCallerRecordSize) +
                                       "-byte records (check that it is the BBS's own last-callers file)");
      } else {
        add(CheckLine::Kind::ok, shown);
      }
      if (whole > 0) {
        std::string count = std::to_string(whole) + (whole == 1 ? " whole record" : " whole records");
        add(CheckLine::Kind::ok, named + ": " + count + " of " + std::to_string(kCallerRecordSize) +
                                     " bytes, the newest caller first: record 1 is the caller the bulletins show");
      }
    }
    if (last.bytes.empty()) {
      add(CheckLine::Kind::ok, "record 1: none yet (the bulletins show empty texts and zero numbers)");
      return;
    }
    const CallerRecord record = last.record();
    // The line sets the record's own speed text beside what the bulletins show: the label if the
    // fields have one, or else the rate with its thousands set apart.
    std::string speed = fields.speedLabel.empty()
                            ? trimmed(BulletinWriter::maskedText(fields.bpsRate, "###,###"))
                            : quotedHarmless(fields.speedLabel) + ", its speedlabel=";
    add(CheckLine::Kind::ok, "record 1: name " + quotedHarmless(fields.callerName));
    add(CheckLine::Kind::ok, "record 1: location " + quotedHarmless(fields.location));
    add(CheckLine::Kind::ok, "record 1: speed " + quotedHarmless(pascalToString(record.speedText)) + ", shown as " +
                                 speed);
    add(CheckLine::Kind::ok,
        "record 1: caller number " + trimmed(BulletinWriter::maskedText(fields.callerNumber, "###,###")));
    add(CheckLine::Kind::ok, "record 1: logon time " + quotedHarmless(fields.logonTime));
    // newUserWas is a text, not a flag, and "Was" is its yes. lastRecord has no derived fields and
    // tests the record's flag itself.
    add(CheckLine::Kind::ok, std::string("record 1: new user ") + (fields.newUserWas == "Was" ? "yes" : "no"));
    doubts("record 1", record);
    lastRecord(records, whole);
  }

  void templateRead(const std::string& path, std::string_view setting, std::string_view part,
                    const std::optional<ArtTemplate>& art) override {
    if (!art) {
      // The part is tested before the setting: an empty part is the bulletin, top and bot leave
      // their end of the list out, and for any other part the setting decides.
      std::string without = part.empty()                ? "the built-in bulletin"
                            : part == "top"             ? "the list starts with the middle"
                            : part == "bot"             ? "the list ends with the middle"
                            : setting == "ilcart"       ? "the built-in InterBBS list"
                            : setting == "ilcboardsart" ? "the built-in board directory"
                                                        : "the built-in list";
      add(CheckLine::Kind::ok, path + ": no template; " + without);
      return;
    }
    std::string text = path + ": a template with " + std::to_string(art->codes()) + " codes";
    // Which codes are known depends on the template's place, so a name known in one template may
    // be listed as unknown in another.
    std::vector<std::string> unknown = unknownCodes(*art, knownCodes(setting, part));
    if (!unknown.empty()) {
      text += "; kept as they stand:";
      for (const std::string& name : unknown) text += " @" + harmless(name) + "@";
    }
    add(CheckLine::Kind::ok, text);
    // Written to callers as they stand, which the sysop rarely meant. A
    // malformed code holds no control byte or blank: it is shown as it is.
    for (const ArtMalformedCode& code : art->malformedCodes()) {
      add(CheckLine::Kind::warn, path + ": " + code.text + " is no code (" + code.wrong +
                                     ") and goes out as it stands (a code's width is 1 to 255, after <, > or ^ and "
                                     "# for a number's digits alone: @NAME:>12@, @NUMBER:#7@)");
    }
  }

  // Reached only when htmlfont= is set. Any kind but WOFF2 is told as TrueType.
  void fontRead(const std::string& path, std::string_view bytes) override {
    const bool woff2 = htmlFontKind(bytes) == HtmlFontKind::woff2;
    add(CheckLine::Kind::ok, path + ": a " + (woff2 ? "WOFF2" : "TrueType") + " font of " +
                                 std::to_string(bytes.size()) + " bytes, embedded in the web page");
  }

  // Reached only for a board that keeps a history, and before the new caller is merged in, so the
  // count is of the entries on the disk. Damage is told later, through notice.
  void historyRead(const std::string& path, const History* history) override {
    if (history == nullptr) {
      add(CheckLine::Kind::ok, path + ": not there yet (the next run starts it)");
      return;
    }
    std::string records = std::to_string(history->entries.size()) + " whole records";
    if (history->firstLayout) records += " (of the first layout: the next run that writes converts it)";
    add(CheckLine::Kind::ok, path + ": " + records);
  }

  // The area's line is a warning where a run notices what it skipped;
  // each thing found damaged is a line of its own, as the run's notices.
  void areaRead(const std::string& base, const IlcRead& read, bool withPost) override {
    add(read.counts.skipped() > 0 ? CheckLine::Kind::warn : CheckLine::Kind::ok,
        ilcAreaText(base, read) + (withPost ? " (with the caller a run posts)" : ""));
    for (const std::string& damage : read.damage) add(CheckLine::Kind::warn, base + ": " + damage);
  }

  void postPlanned(const CallerRecord& caller, const IlcPost& post) override {
    std::string who =
        "caller " + std::to_string(caller.callerNumber) + " " + quotedHarmless(pascalToString(caller.callerName));
    // Without a packet the caller is posted into the area itself; with one, the packet is dropped
    // into the inbound directory.
    if (post.packet.empty()) {
      add(CheckLine::Kind::ok, "InterBBS area: a run posts " + who);
      return;
    }
    add(CheckLine::Kind::ok, "InterBBS packet: a run drops " + who + " into " + post.inbound + " (" +
                                 std::to_string(post.packet.size()) + " bytes, MSGID " + post.msgid + ")");
  }

  // A history that would not change is taken out of the plan's files before this, so it gets no
  // line here.
  void filePlanned(const BoardFile& file, const ReplacementLook& look) override {
    // For a link `named` reads "path -> target". In "LIST.ASC -> /bbs/L.ASC" the arrow is found at
    // 8, and the 4 characters of " -> " are skipped to leave "/bbs/L.ASC".
    std::size_t arrow = look.named.rfind(" -> ");
    std::string shown = file.path;
    if (arrow != std::string_view::npos) {
      shown += " (a link to " + std::string(look.named.substr(arrow + 4)) + ", which is followed)";
    }
    // `changes` is asked for a regular file alone: the other kinds found are told the same way
    // whatever the bytes.
    switch (look.found) {
      case ReplacementLook::Found::nothing: add(CheckLine::Kind::ok, shown + ": not there yet; a run writes it"); break;
      case ReplacementLook::Found::file:
        add(CheckLine::Kind::ok,
            shown + (look.changes ? ": a regular file; a run replaces it" : ": as a run would write it"));
        break;
      case ReplacementLook::Found::otherUsersLink:
        add(CheckLine::Kind::warn, shown + ": a link of another user, which a run replaces instead of following "
                                           "(remove it, or let the user that runs briskole own it)");
        break;
      case ReplacementLook::Found::other:
        add(CheckLine::Kind::warn, shown + ": not a regular file, which a run puts a file in place of (move it away)");
        break;
    }
  }

 private:
  // A line for each doubt about `record`, which CHECK shows as `named`: a
  // run takes such a record as it stands, so they are warnings.
  void doubts(const std::string& named, const CallerRecord& record) {
    for (const std::string& doubt : layoutDoubts(record)) {
      add(CheckLine::Kind::warn, named + ": " + doubt + "; this does not look like the 92-byte LASTON.DAT layout");
    }
  }

  // The last record of the `whole` that the file holds, or of the first
  // kMostRecords of more, on one line: the other end of the file from
  // record 1.
  void lastRecord(const std::string& records, std::uint64_t whole) {
    // Counts the whole records among the bytes read, at most kMostRecords. A file of 3 records
    // gives 3, equal to `whole`, so record 3 is the oldest; in a longer file it is only the last
    // one read.
    std::size_t shown = records.size() / kCallerRecordSize;
    // A single record is record 1, which has its lines already.
    if (shown < 2) return;
    std::string named = "record " + std::to_string(shown);
    std::string which = shown == whole ? " (the oldest)"
                                       : " (of " + std::to_string(whole) + ": no record after it is read)";
    CallerRecord r = decodeCallerRecord(std::string_view(records).substr((shown - 1) * kCallerRecordSize));
    add(CheckLine::Kind::ok, named + which + ": name " + quotedHarmless(pascalToString(r.callerName)) + ", location " +
                                 quotedHarmless(pascalToString(r.location)) + ", speed " +
                                 quotedHarmless(pascalToString(r.speedText)) + ", caller number " +
                                 trimmed(BulletinWriter::maskedText(r.callerNumber, "###,###")) + ", logon time " +
                                 quotedHarmless(pascalToString(r.logonTime)) + ", new user " +
                                 (r.newUserFlag > 0 ? "yes" : "no"));
    doubts(named, r);
  }

  // The codes a template of `part` knows: those of the bulletins' caller,
  // of a listed caller, of an InterBBS entry or of a board (POS included),
  // or of a list's top and bottom.
  ArtValues knownCodes(std::string_view setting, std::string_view part) const {
    // Only the names matter here, so the values come from empty callers, entries and boards. The
    // part goes first, as the top and bottom of a list know other codes than its middle.
    if (part == "top" || part == "bot") return listEndArtValues(settings_, 0);
    if (setting == "ilcart") return ilcArtValues(settings_, IlcEntry{}, 1, 1);
    if (setting == "ilcboardsart") return boardArtValues(settings_, IlcBoard{}, 1, 1);
    ArtValues codes = callerArtValues(settings_, CallerFields{});
    // A run fills the dates of the bulletin's caller and of each listed one.
    addDateCodes(codes, OwnSettings{}, 0, false);
    if (part == "mid") codes.set("POS", "1");
    return codes;
  }

  // Handed to the base class; the notices told through this class go to `lines_` instead.
  std::vector<std::string> notices_;
  const Settings& settings_;
  std::vector<CheckLine> lines_;
};

// The board's lock as a run meets it (judged as lockBoard opens it, a
// missing one as lockBoard would create it), tried once: one that another
// run holds is no failure, since a run waits for it.
std::string lockLine() {
  FileHandle lock = openLockFile(kBoardLockFileName, LockFileMissing::judged);
  if (!lock.isOpen()) return std::string(kBoardLockFileName) + ": not there yet; a run creates it";
  // A free lock is taken for a moment by this try, and the close gives it back at once so that no
  // run waits for CHECK. The plan is therefore made without the lock.
  bool free = lock.lockExclusive(std::chrono::milliseconds(0));
  lock.close();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kSettingsLockWait).count();
  return std::string(kBoardLockFileName) +
         (free ? ": free" : ": held by another run now, which a run waits for (up to " + std::to_string(seconds) + " s)");
}

}  // namespace

std::vector<CheckLine> checkBoard() {
  TrapState traps;
  Settings shownSettings;
  CheckSteps steps(shownSettings);
  try {
    FileHandle file;
    try {
      // Each trap is armed before the step it stands for, because the handlers below put whichever
      // is armed on the fail line.
      traps.armTrap(ErrorTrap::settingsMissing);
      file = openSettingsFile();
    } catch (const Failure& failure) {
      throw failure.withFix("run briskole CONFIG here, in the board's directory");
    }
    steps.add(CheckLine::Kind::ok, file.path() + ": found");
    traps.armTrap(ErrorTrap::settingsCorrupt);
    steps.add(CheckLine::Kind::ok, withOutputFix(lockLine));
    BoardSettings board = readBoardSettings(file);
    file.close();
    steps.add(CheckLine::Kind::ok, file.path() + ": read");
    // Must come before planUpdate: the template steps look up their known codes with these
    // settings, through the reference `steps` holds.
    shownSettings = board.settings;
    for (std::string& line : settingLines(board)) steps.add(CheckLine::Kind::ok, std::move(line));
    // The record is taken as settled, the default, so the history and the posts are planned as for
    // a whole record.
    BoardPlan plan = planUpdate(board, traps, steps);
    plan.directories->close();
  } catch (const Failure& failure) {
    steps.add(CheckLine::Kind::fail, failure.cause(), traps.armed());
  } catch (const std::exception& error) {
    steps.add(CheckLine::Kind::fail, error.what(), traps.armed());
  }
  return std::move(steps).lines();
}

std::string checkLineText(const CheckLine& line, bool colour) {
  // Both tables are indexed by the line's kind and must keep the order of its values. The words
  // are all four wide so that the texts line up.
  static constexpr const char* kWords[] = {"ok  ", "warn", "FAIL"};
  static constexpr const char* kColours[] = {"\x1b[32m", "\x1b[33m", "\x1b[1;31m"};
  std::string word = kWords[static_cast<int>(line.kind)];
  if (colour) word = kColours[static_cast<int>(line.kind)] + word + "\x1b[0m";
  return word + " " + toUtf8(line.text);
}

// Quiet leaves out the ok lines and writes the rest to the error output, so a board with nothing
// to tell prints nothing. Warnings alone still give kExitOk; a fail line gives 1.
int runCheckMode(TerminalIo& io, bool quiet) {
  try {
    std::vector<CheckLine> lines = checkBoard();
    // Only the standard output is asked whether it is a terminal, and quiet does not write there,
    // so quiet lines stay plain.
    bool colour = io.outputIsTerminal() && !quiet;
    bool failed = false;
    std::string out;
    for (const CheckLine& line : lines) {
      failed = failed || line.kind == CheckLine::Kind::fail;
      if (quiet && line.kind == CheckLine::Kind::ok) continue;
      // In the journal at the priority of a warning or an error, as watch
      // mode's notices and failures.
      const char* priority = line.kind == CheckLine::Kind::fail ? "<3>" : "<4>";
      out += (quiet && outputGoesToJournal() ? priority : "") + checkLineText(line, colour) + std::string(kLineEnd);
    }
    if (quiet) {
      if (!out.empty()) io.writeErr(out);
    } else {
      io.writeOut(out);
    }
    return failed ? 1 : kExitOk;
  } catch (const std::exception& error) {
    // The error output may be the very thing that failed, so a second failure is dropped and the
    // exit status alone tells of it.
    try {
      io.writeErr("briskole: " + toUtf8(error.what()) + std::string(kLineEnd));
    } catch (const std::exception&) {
    }
    return kExitHandlerFailed;
  }
}

}  // namespace briskole
