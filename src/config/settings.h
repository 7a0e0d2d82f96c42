#pragma once
// BRISKOLE.CFG: the four settings, one per line, each ended by CR LF.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/files.h"

namespace briskole {

struct Settings {
  std::string bbsName;
  std::string lastonPath;
  std::string bulletinBase;
  std::string pauseAnswer;
  bool operator==(const Settings&) const = default;
};

// True when the pause code ends the bulletins: the answer "y" or "Y".
inline bool wantsPause(const Settings& settings) {
  return settings.pauseAnswer == "y" || settings.pauseAnswer == "Y";
}

// The name the settings file is opened under, in the current directory.
inline constexpr char kSettingsFileName[] = "briskole.cfg";

// The bytes of the settings file for `settings`, then `ownLines` (in code
// page 437) as they are: ASCII as it is, or UTF-8 with a byte-order mark
// when anything is not ASCII (settings_text.h). Leading blanks are left
// out (the reader drops them), and a value holding a comma or ending in a
// blank or tab is put between double quotes. Fails when the bytes would
// not read back as those values (a value holding a double quote).
std::string settingsFileBytes(const Settings& settings, std::string_view ownLines = {});

// Replaces the settings file in the current directory (an existing file
// whose name differs only in case is replaced in place) with the bytes of
// settingsFileBytes. Fails on any error, and without
// writing when the file would not read back as the settings written (a
// value holding a double quote, for one).
void writeSettings(const Settings& settings, std::string_view ownLines = {});

// The lines after the fourth setting's line of the settings file in the
// current directory, as they are: BRISKOLE's own settings, which a new set
// of the four keeps. Empty when there is no such file or it holds fewer
// than four settings; fails when it is there but can not be read.
std::string ownLinesOfSettingsFile();

// Reads items from the bytes of a settings file, by its rules. Line ends
// are CR LF, as the program writes them; a file that holds no CR at all (as
// an editor on Linux writes it) has LF line ends instead. A file in UTF-8
// is read as the code-page-437 bytes it spells (settings_text.h).
class ItemReader {
 public:
  // `bytes` are the whole file, or with `cut` only its start: an item that
  // runs into their end then fails, since the file goes on. Fails on a file
  // in UTF-16, or in UTF-8 that code page 437 can not spell.
  explicit ItemReader(std::string_view bytes, bool cut = false);

  // The next item; fails when the file ends before it starts.
  std::string readItem();

  // What follows the line in which the last item read ends (lines end in
  // LF), to the physical end of the file, and the number of its first line.
  struct Rest {
    std::string bytes;
    int firstLine = 1;
  };
  Rest restOfFile() const;

 private:
  void start();
  int peek() const;  // -1 at the end of the file (also at a 1Ah byte)
  bool atLineEnd() const;
  void skipLineEnd();

  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // the first 1Ah byte, or the size
  bool lineFeedEnds_ = false;
  bool cut_ = false;
  std::size_t readBytes_ = 0;  // of the file, before any conversion
};

// Reads the four settings, in file order, from `reader`. A last-callers
// path or bulletin name holding a zero byte fails: the system would cut
// the path there.
Settings readSettingsFrom(ItemReader& reader);

// Opens the settings file for reading (found by the case rule); fails when
// it is not there, can not be opened or is not a regular file, naming it
// from the root when the output goes to the journal.
FileHandle openSettingsFile();

// How long a run waits for another run of the same board to finish.
inline constexpr std::chrono::milliseconds kSettingsLockWait{10000};

// The history of the last callers, beside the settings file.
inline constexpr char kHistoryFileName[] = "briskole.his";

// The board's lock file, beside the settings file. A file of its own, that
// only the board's runners may open, so that no reader of the settings can
// hold it, and that is never replaced, so that a new settings file does
// not let two runs in at once.
inline constexpr char kBoardLockFileName[] = ".briskole.lock";

// Takes the board's lock, by which runs of the same board and the
// configuration take turns; it lasts until the returned file is closed.
// Fails when another run still holds it after kSettingsLockWait.
FileHandle lockBoard();

// At most this much of the settings file is read.
inline constexpr std::size_t kSettingsReadLimit = 64 * 1024;

// Reads the four settings from the open file, which stays open. The four
// must end within its first kSettingsReadLimit bytes; `rest`, when given,
// receives the lines after the fourth item's line, up to there.
Settings readSettings(FileHandle& file, ItemReader::Rest* rest = nullptr);

}  // namespace briskole
