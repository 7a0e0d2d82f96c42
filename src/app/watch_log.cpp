/*
 * Builds the text of the log's lines from values handed in; the clock is read in logTimeNow alone,
 * and writing is left to the caller, who also adds the line ending. Each line joins its time and
 * its text with a blank even when the time is empty: watch mode's log passes an empty time for the
 * journal and cuts off that one leading character.
 */
#include "app/watch_log.h"

#include "base/calendar.h"
#include "base/cp437.h"
#include "base/files.h"
#include "base/version.h"
#include "bulletin/caller_text.h"

namespace briskole {
namespace {

std::string fileList(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& file : files) list += (list.empty() ? "" : ", ") + toUtf8(file);
  return list;
}

// As the system cuts paths: at backslashes too on Windows.
std::string fileName(const std::string& path) {
  std::string dir, name;
  splitPath(path, dir, name);
  return name;
}

}  // namespace

std::string logTime(const WallTime& local) {
  std::string text;
  appendDateAndTime(text, local, ' ');
  return text;
}

std::string logTimeNow() { return logTime(localNow()); }

std::string withThousands(std::int32_t number) {
  std::string digits = std::to_string(number);
  // The minus sign is no digit: counted as one, it would turn -123 into "-,123".
  std::size_t first = number < 0 ? 1 : 0;
  // Going from the right keeps the places still to come unmoved by an insertion: 1234567 gets a
  // comma at 4, then at 1, and stops there.
  for (std::size_t at = digits.size(); at > first + 3;) {
    at -= 3;
    digits.insert(at, 1, ',');
  }
  return digits;
}

std::string startLine(std::string_view time, const std::vector<std::string>& files) {
  return std::string(time) + " BRISKOLE v" + kVersion + " watching " + fileList(files);
}

std::string reloadLine(std::string_view time) { return std::string(time) + " reading briskole.cfg again (SIGHUP)"; }

std::string stopLine(std::string_view time) { return std::string(time) + " BRISKOLE v" + kVersion + " stopped"; }

std::string notStartedLine(std::string_view time) {
  return std::string(time) + " BRISKOLE v" + kVersion +
         " not started (mend what the line before says; briskole CHECK here shows every step)";
}

std::string watchingLine(std::string_view time, const std::vector<std::string>& files) {
  return std::string(time) + " watching " + fileList(files);
}

std::string updateLine(std::string_view time, const CallerFields& fields, const std::vector<std::string>& written) {
  std::string names;
  // Each path is cut to its name while still in the system's own bytes, and converted after that.
  for (const std::string& path : written) names += (names.empty() ? "" : ", ") + toUtf8(fileName(path));
  return std::string(time) + " " + toUtf8(harmless(fields.callerName)) + ", caller " +
         withThousands(fields.callerNumber) + ": wrote " + names;
}

std::string failureLine(std::string_view time, ErrorTrap trap, std::string_view cause) {
  std::string line = std::string(time) + " " + toUtf8(trapMessage(trap, ""));
  // Without a cause the brackets are left out as well.
  if (!cause.empty()) line += " (" + toUtf8(cause) + ")";
  return line;
}

}  // namespace briskole
