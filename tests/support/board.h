#pragma once
// A board in a fresh temporary directory, set up as a test asks: its
// briskole.cfg, LASTON.DAT, history, bulletins, list, art or any other file;
// the program run in it; the bulletins it should hold and does hold.

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole::testing {

// The board most tests use: bulletins text/lastcall.*, a pause wanted.
inline const Settings kTestSettings{"My BBS", "LASTON.DAT", "text/lastcall", "y"};

// The bytes of a briskole.cfg with the four settings, each line ended by CR
// LF, then `ownLines` as they are.
std::string settingsFile(const Settings& settings = kTestSettings, std::string_view ownLines = "");

class Board {
 public:
  // The directory with an empty text/ in it and nothing else.
  Board();

  // Writes briskole.cfg for `settings` (then `ownLines`), which the
  // expected bulletins then follow.
  Board& withSettings(const Settings& settings = kTestSettings, std::string_view ownLines = "");
  // Writes briskole.cfg as `bytes` exactly; the expected bulletins follow `settings`.
  Board& withSettingsFile(std::string_view bytes, const Settings& settings = kTestSettings);
  Board& withLastCallers(std::string_view records);  // LASTON.DAT
  Board& withHistory(std::string_view bytes);        // briskole.his
  // Any other file, by its path in the board (a bulletin, the art).
  Board& withFile(std::string_view name, std::string_view bytes);

  const TempDir& dir() const { return dir_; }
  const std::string& path() const { return dir_.path(); }
  std::string file(std::string_view name) const { return dir_.file(name); }
  std::string read(std::string_view name) const { return dir_.read(name); }
  const Settings& settings() const { return settings_; }

  // The program run in the board with `args`; standard input `input`, or
  // closed when it is empty.
  ProcessResult run(const std::vector<std::string>& args = {}, const std::string& input = "") const;

  // The .rip, .ans and .asc bulletins as they are in the board.
  std::vector<std::string> bulletins() const;
  // The three bulletins as they are for the caller of `record`.
  std::vector<std::string> bulletinsFor(std::string_view record) const;
  // The names of the files in text/, blank-separated.
  std::string textListing() const { return dir_.listing("text"); }

 private:
  TempDir dir_;
  Settings settings_ = kTestSettings;
};

}  // namespace briskole::testing
