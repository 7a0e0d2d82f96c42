#include "config/own_settings.h"

#include <vector>

#include "base/ascii.h"
#include "base/failure.h"
#include "config/settings_table.h"

namespace briskole {
namespace {

constexpr char kEndOfFile = '\x1A';

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// CONFIG writes the four settings and keeps these lines as they are, so
// only an edit mends them.
[[noreturn]] void failOnLine(int line, const std::string& what) {
  std::string number = std::to_string(line);
  throw Failure("", "read the settings", "line " + number + ": " + what).withFix("edit line " + number + "; CONFIG keeps it");
}

// A line that is not name=value is quoted in the cause, but not one that
// starts with the name of a secret: it may be the secret without its "=".
std::string shownLine(std::span<const SettingRow> rows, std::string_view text) {
  for (const SettingRow& row : rows) {
    if (row.secret && text.size() >= row.name.size() && sameIgnoringCase(text.substr(0, row.name.size()), row.name)) {
      return quoted(std::string(text.substr(0, row.name.size())) + " " + std::string(kSecretShown));
    }
  }
  return quoted(text);
}

}  // namespace

const SpeedLabel* speedLabelFor(const std::vector<SpeedLabel>& labels, std::string_view speedText, double value) {
  for (const SpeedLabel& label : labels) {
    if (label.number ? *label.number == value : sameIgnoringCase(label.speed, speedText)) return &label;
  }
  return nullptr;
}

OwnSettings readSettingLines(std::span<const SettingRow> rows, std::string_view lines, int firstLine) {
  lines = lines.substr(0, lines.find(kEndOfFile));
  OwnSettings settings;
  // Each line that gave a value, and its row.
  std::vector<GivenSetting> given;
  given.reserve(16);
  int line = firstLine;
  for (std::size_t start = 0; start < lines.size(); ++line) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view text = lines.substr(start, end - start);
    start = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = trimmed(text);
    if (text.empty() || text.front() == '#') continue;

    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) failOnLine(line, shownLine(rows, text) + " is not name=value");
    std::string_view name = trimmed(text.substr(0, equals));
    std::string_view value = trimmed(text.substr(equals + 1));
    // The system would cut a path at a zero byte: "LASTON.DAT\0" as the
    // list would have the lists written over the last-callers file.
    if (value.find('\0') != std::string_view::npos) failOnLine(line, "the value holds a zero byte");
    const SettingRow* row = findSettingRow(rows, name);
    if (row == nullptr) failOnLine(line, "unknown setting " + quoted(name));
    if (std::string problem = takeSetting(*row, value, settings, given); !problem.empty()) failOnLine(line, problem);
    given.push_back({row, line});
  }
  // Blamed on the line that set it.
  for (const GivenSetting& set : given) {
    if (set.row->needs.front().empty()) continue;
    if (std::string missing = missingSettingNeed(rows, *set.row, settings); !missing.empty()) {
      failOnLine(set.line, missing);
    }
  }
  return settings;
}

OwnSettings parseOwnSettings(std::string_view lines, int firstLine) {
  return readSettingLines(settingRows(), lines, firstLine);
}

}  // namespace briskole
