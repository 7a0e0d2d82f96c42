#include "app/check_mode.h"

#include "app/interbbs_update.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "app/error_trap.h"
#include "app/interbbs_update.h"
#include "app/output_fixes.h"
#include "base/cp437.h"
#include "base/file_look.h"
#include "base/files.h"
#include "base/journal_stream.h"
#include "base/platform.h"
#include "bulletin/board_art.h"
#include "bulletin/art_bulletins.h"
#include "bulletin/date_codes.h"
#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "caller/history.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {
namespace {

class Checks {
 public:
  void ok(std::string text) { lines_.push_back({true, std::move(text)}); }
  void fail(std::string text) { lines_.push_back({false, std::move(text)}); }
  // Runs `check`; a failure in it is a failed line naming its cause.
  bool guarded(const std::function<void()>& check) {
    try {
      check();
      return true;
    } catch (const Failure& failure) {
      fail(failure.cause());
    } catch (const std::exception& error) {
      fail(error.what());
    }
    return false;
  }
  std::vector<CheckLine> lines() && { return std::move(lines_); }

 private:
  std::vector<CheckLine> lines_;
};

std::string quoted(const std::string& text) { return "\"" + harmless(text) + "\""; }

std::string trimmed(std::string text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

// Empty when `base` can carry the extensions.
std::string baseNameProblem(const std::string& base) {
  if (base.empty()) return "the name is empty";
  if (kPathStyle.isSeparator(base.back())) return "the name ends in \"" + std::string(1, base.back()) + "\"";
  return "";
}

void checkLastCallers(Checks& checks, const Settings& settings) {
  const std::string& path = settings.lastonPath;
  FileHandle file;
  LookupResult found = LookupResult::missing;
  if (!checks.guarded([&] { found = openForReading(path, file); })) return;
  if (found == LookupResult::noDirectory) {
    checks.fail(path + ": the directory " + directoryOf(path) + " does not exist (create it, or give CONFIG the BBS's own path)");
    return;
  }
  if (found == LookupResult::missing) {
    checks.fail(path + ": not there; a run would create it empty (check that the path is the BBS's own, or give CONFIG "
                       "the right one)");
    return;
  }
  std::uint64_t size = 0;
  if (!checks.guarded([&] { size = fileSize(file.path()); })) return;
  std::string named = file.path() == path ? path : path + " (found as " + file.path() + ")";
  std::string sizeText = std::to_string(size) + " bytes";
  if (size % kCallerRecordSize != 0) {
    checks.fail(named + ": a regular file, readable, " + sizeText + ", not a whole number of " +
                std::to_string(kCallerRecordSize) + "-byte records (check that it is the BBS's own last-callers file)");
  } else {
    checks.ok(named + ": a regular file, readable, " + sizeText);
  }
  std::string bytes(kCallerRecordSize, '\0');
  if (!checks.guarded([&] { bytes.resize(file.readUpTo(bytes.data(), bytes.size())); })) return;
  file.close();
  if (bytes.empty()) {
    checks.ok("record 1: none yet (the bulletins show empty texts and zero numbers)");
    return;
  }
  CallerRecord record = decodeCallerRecord(bytes);
  CallerFields fields;
  std::string speedText = pascalToString(record.speedText);
  if (!checks.guarded([&] { fields = withFile(path, [&] { return deriveCallerFields(record, settings); }); })) return;
  checks.ok("record 1: name " + quoted(fields.callerName));
  checks.ok("record 1: location " + quoted(fields.location));
  checks.ok("record 1: speed " + quoted(speedText) + ", shown as " +
            trimmed(BulletinWriter::maskedText(fields.bpsRate, "###,###")));
  checks.ok("record 1: caller number " + trimmed(BulletinWriter::maskedText(fields.callerNumber, "###,###")));
  checks.ok("record 1: logon time " + quoted(fields.logonTime));
  checks.ok(std::string("record 1: new user ") + (fields.newUserWas == "Was" ? "yes" : "no"));
}

void checkDirectory(Checks& checks, const std::string& what, const std::string& dir) {
  DirectoryState state = DirectoryState::usable;
  if (!checks.guarded([&] { state = directoryState(dir); })) return;
  std::string shown = what + " " + (dir == "." ? "(the current directory)" : dir);
  if (state == DirectoryState::usable) {
    checks.ok(shown + ": there, and files may be created in it");
  } else {
    checks.fail(shown + ": " + directoryFix(dir));
  }
}

void checkOutputFile(Checks& checks, const std::string& path) {
  OutputLook look;
  if (!checks.guarded([&] { look = lookAtOutput(path); })) return;
  std::string via = look.written == path ? "" : " (a link to " + look.written + ", which is followed)";
  switch (look.kind) {
    case OutputLook::Kind::missing: checks.ok(path + ": not there yet" + via); break;
    case OutputLook::Kind::regular: checks.ok(path + ": a regular file" + via); break;
    case OutputLook::Kind::directory:
      checks.fail(path + ": a directory" + via + ", which a run can not replace (move it away)");
      break;
    case OutputLook::Kind::other:
      checks.fail(path + ": not a regular file" + via + " (move it away; a run would put a file in its place)");
      break;
    case OutputLook::Kind::otherUsersLink:
      checks.fail(path + ": a link of another user, which a run replaces instead of following (remove it, or let "
                         "the user that runs briskole own it)");
      break;
  }
}

void checkHistory(Checks& checks) {
  FileHandle file;
  LookupResult found = LookupResult::missing;
  if (!checks.guarded([&] { found = openForReading(kHistoryFileName, file); })) return;
  if (found != LookupResult::opened) {
    checks.ok(std::string(kHistoryFileName) + ": not there yet (the next run starts it)");
    return;
  }
  std::string bytes(kHistoryReadLimit, '\0');
  if (!checks.guarded([&] { bytes.resize(file.readUpTo(bytes.data(), bytes.size())); })) return;
  History history;
  if (!checks.guarded([&] { history = withFile(file.path(), [&] { return parseHistory(bytes); }); })) return;
  std::string records = std::to_string(history.entries.size()) + " whole records";
  if (history.firstLayout) records += " (of the first layout: the next run that writes converts it)";
  if (history.droppedBytes == 0) {
    checks.ok(file.path() + ": " + records);
  } else {
    checks.fail(file.path() + ": " + records + ", then " + std::to_string(history.droppedBytes) +
                " damaged bytes (the next run keeps the whole records and drops the rest)");
  }
}

// The codes of `art` that `known` does not know, in the order found: they
// are written as they stand (another BBS's own codes, or a typing error).
std::vector<std::string> unknownCodes(const ArtTemplate& art, const ArtValues& known) {
  std::vector<std::string> unknown;
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    if (std::optional<std::string> value = known(name)) return value;
    if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknown.emplace_back(name);
    return std::nullopt;
  };
  art.fill(lookup, ArtForm::asc);
  return unknown;
}

// One template file: there or not, and the codes it keeps as they stand.
void checkTemplate(Checks& checks, const std::string& path, const ArtValues& known, const char* without,
                   const char* setting) {
  std::optional<ArtTemplate> art;
  bool read = checks.guarded([&] { art = readArtTemplate(path, setting); });
  if (!read) return;
  if (!art) {
    checks.ok(path + ": no template; " + without);
    return;
  }
  std::string text = path + ": a template with " + std::to_string(art->codes()) + " codes";
  std::vector<std::string> unknown = unknownCodes(*art, known);
  if (!unknown.empty()) {
    text += "; kept as they stand:";
    for (const std::string& name : unknown) text += " @" + harmless(name) + "@";
  }
  checks.ok(text);
}

void checkArt(Checks& checks, const OwnSettings& own, const Settings& settings) {
  ArtValues bulletinCodes = callerArtValues(settings, CallerFields{});
  // A run fills the dates of the bulletin's caller and of each listed one.
  addDateCodes(bulletinCodes, own, 0, false);
  ArtValues listedCodes = bulletinCodes;
  listedCodes.set("POS", "1");
  ArtValues endCodes = listEndArtValues(settings, 0);
  for (ArtForm form : kArtForms) {
    std::string extension = artExtension(form);
    if (!own.art.empty()) {
      checkTemplate(checks, own.art + "." + extension, bulletinCodes, "the built-in bulletin", "art");
    }
    if (own.listart.empty()) continue;
    checkTemplate(checks, own.listart + ".top." + extension, endCodes, "the list starts with the middle", "listart");
    checkTemplate(checks, own.listart + ".mid." + extension, listedCodes, "the built-in list", "listart");
    checkTemplate(checks, own.listart + ".bot." + extension, endCodes, "the list ends with the middle", "listart");
  }
}

}  // namespace

std::vector<CheckLine> checkBoard() {
  Checks checks;
  FileHandle file;
  if (!checks.guarded([&] {
        try {
          file = openSettingsFile();
        } catch (const Failure& failure) {
          throw failure.withFix("run briskole CONFIG here, in the board's directory");
        }
      })) {
    return std::move(checks).lines();
  }
  checks.ok(file.path() + ": found");
  Settings settings;
  ItemReader::Rest rest;
  if (!checks.guarded([&] { settings = readSettings(file, &rest); })) return std::move(checks).lines();
  std::string ownText = rest.bytes;
  int ownFirstLine = rest.firstLine;
  file.close();
  checks.ok(file.path() + ": read");
  checks.ok("board name: " + quoted(settings.bbsName));
  checks.ok("last-callers file: " + settings.lastonPath);
  if (std::string problem = baseNameProblem(settings.bulletinBase); problem.empty()) {
    checks.ok("bulletins: " + settings.bulletinBase + ".rip, .ans, .asc");
  } else {
    checks.fail("bulletins: " + problem + " (run briskole CONFIG)");
  }
  checks.ok(std::string("pause at the end: ") + (wantsPause(settings) ? "yes" : "no"));

  OwnSettings own;
  bool ownRead = checks.guarded([&] {
    own = withFile(kSettingsFileName, [&] { return parseOwnSettings(ownText, ownFirstLine); });
  });
  if (ownRead && !own.list.empty()) {
    if (own.list == settings.bulletinBase) {
      checks.fail("list: the bulletins' own name " + own.list + " (edit the list= line; CONFIG keeps it)");
    } else if (std::string problem = baseNameProblem(own.list); !problem.empty()) {
      checks.fail("list: " + problem + " (edit the list= line; CONFIG keeps it)");
    } else {
      checks.ok("list: " + own.list + ".rip, .ans, .asc, " + std::to_string(own.count) + " callers");
    }
    for (const std::string& hidden : own.hide) checks.ok("hide: " + quoted(hidden));
  }
  if (ownRead && !own.art.empty()) checks.ok("art: " + own.art + ".rip, .ans, .asc");
  if (ownRead && !own.listart.empty()) checks.ok("list art: " + own.listart + ".top, .mid, .bot of each");
  if (ownRead && own.sauce) checks.ok("sauce: yes");

  checkLastCallers(checks, settings);

  if (baseNameProblem(settings.bulletinBase).empty()) {
    checkDirectory(checks, "bulletin directory", directoryOf(settings.bulletinBase));
    for (const char* extension : {".rip", ".ans", ".asc"}) checkOutputFile(checks, settings.bulletinBase + extension);
  }
  if (ownRead && !own.list.empty() && own.list != settings.bulletinBase && baseNameProblem(own.list).empty()) {
    checkDirectory(checks, "list directory", directoryOf(own.list));
    for (const char* extension : {".rip", ".ans", ".asc"}) checkOutputFile(checks, own.list + extension);
  }
  if (ownRead && !own.json.empty() && baseNameProblem(own.json).empty()) {
    checkDirectory(checks, "JSON feed directory", directoryOf(own.json));
    checkOutputFile(checks, own.json);
  }
  if (ownRead && !own.ilc.list.empty() && baseNameProblem(own.ilc.list).empty()) {
    checkDirectory(checks, "InterBBS list directory", directoryOf(own.ilc.list));
    for (const char* extension : {".rip", ".ans", ".asc"}) checkOutputFile(checks, own.ilc.list + extension);
  }
  // The list, the feed and posting keep the history.
  if (ownRead && (!own.list.empty() || !own.json.empty() || own.ilc.post)) {
    checkDirectory(checks, "history directory", ".");
    checkHistory(checks);
  }
  if (ownRead) checkArt(checks, own, settings);
  if (ownRead) {
    if (std::optional<IlcAreaCheck> area = checkIlcArea(own.ilc)) {
      if (area->ok) {
        checks.ok(area->text);
      } else {
        checks.fail(area->text);
      }
    }
  }
  return std::move(checks).lines();
}

std::string checkLineText(const CheckLine& line, bool colour) {
  std::string word = line.ok ? "ok  " : "FAIL";
  if (colour) word = (line.ok ? "\x1b[32m" : "\x1b[1;31m") + word + "\x1b[0m";
  return word + " " + toUtf8(line.text);
}

int runCheckMode(TerminalIo& io, bool quiet) {
  try {
    std::vector<CheckLine> lines = checkBoard();
    bool colour = io.outputIsTerminal() && !quiet;
    bool allOk = true;
    std::string out;
    for (const CheckLine& line : lines) {
      allOk = allOk && line.ok;
      if (quiet && line.ok) continue;
      // In the journal at the priority of an error, as watch mode's failures.
      out += (quiet && outputGoesToJournal() ? "<3>" : "") + checkLineText(line, colour) + std::string(kLineEnd);
    }
    if (quiet) {
      if (!out.empty()) io.writeErr(out);
    } else {
      io.writeOut(out);
    }
    return allOk ? kExitOk : 1;
  } catch (const std::exception& error) {
    try {
      io.writeErr("briskole: " + toUtf8(error.what()) + std::string(kLineEnd));
    } catch (const std::exception&) {
    }
    return kExitHandlerFailed;
  }
}

}  // namespace briskole
