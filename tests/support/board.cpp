/*
 * Sets up a board's directory for a test, runs the program in it and gives the bulletins found
 * there beside those expected. The setup methods write a file and return the board, so calls
 * chain. withSettings goes through withSettingsFile, which also stores the settings; bulletins
 * takes its paths from them and bulletinsFor its contents, so both follow the latest call.
 */
#include "support/board.h"

#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "caller/history.h"

namespace briskole::testing {

std::string settingsFile(const Settings& settings, std::string_view ownLines) {
  return settings.bbsName + "\r\n" + settings.lastonPath + "\r\n" + settings.bulletinBase + "\r\n" +
         settings.pauseAnswer + "\r\n" + std::string(ownLines);
}

Board::Board() { dir_.makeDir("text"); }

Board& Board::withSettings(const Settings& settings, std::string_view ownLines) {
  return withSettingsFile(settingsFile(settings, ownLines), settings);
}

Board& Board::withSettingsFile(std::string_view bytes, const Settings& settings) {
  // The settings are stored apart from the bytes and never parsed from them, so a caller writing
  // unusual bytes must pass the settings they stand for.
  settings_ = settings;
  dir_.write(kSettingsFileName, bytes);
  return *this;
}

Board& Board::withLastCallers(std::string_view records) { return withFile("LASTON.DAT", records); }

Board& Board::withHistory(std::string_view bytes) { return withFile(kHistoryFileName, bytes); }

Board& Board::withFile(std::string_view name, std::string_view bytes) {
  dir_.write(name, bytes);
  return *this;
}

ProcessResult Board::run(const std::vector<std::string>& args, const std::string& input) const {
  return runBriskole(args, ProcessOptions{.dir = path(), .input = input, .closedInput = input.empty()});
}

std::vector<std::string> Board::bulletins() const {
  const std::string& base = settings_.bulletinBase;
  return {dir_.read(base + ".rip"), dir_.read(base + ".ans"), dir_.read(base + ".asc")};
}

std::vector<std::string> Board::bulletinsFor(std::string_view record) const {
  CallerFields fields = deriveCallerFields(decodeCallerRecord(record), settings_);
  return {ripBulletin(settings_, fields), ansiBulletin(settings_, fields), asciiBulletin(settings_, fields)};
}

}  // namespace briskole::testing
