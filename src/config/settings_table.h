#pragma once
// The table of BRISKOLE's own settings, the name=value lines of
// briskole.cfg after the four: one row a setting (its name, the kind of its
// value, bounds, what it needs, a few words on what it is) and one parser a
// kind. The reader (parseOwnSettings), CHECK's lines and the manual's
// SETTINGS table follow the rows; the defaults are those of OwnSettings.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/board_settings.h"
#include "config/own_settings.h"

namespace briskole {

// The kinds of value. Each is read by one parser, and says in one wording,
// the same for every setting of the kind, what it does not take.
enum class SettingKind {
  text,        // any bytes
  path,        // a path, or a path and base name, of at least `low` bytes
  yesNo,       // yes or no, the letters in either case
  number,      // a decimal number from `low` to `high`
  timeFormat,  // a format of a date or a time of day (date_format.h)
  ftnAddress,  // zone:net/node or zone:net/node.point
  ascii,       // `low` to `high` printable ASCII characters
  speedLabel,  // a speed, blanks, and a label of 1 to kSpeedLabelMax bytes
  areaTag,     // an echo area's tag: printable ASCII without blanks (isAreaTag)
  packetPassword,  // a packet's password: at most kPacketPasswordMax bytes (isPacketPassword)
};

// Where a row's value is kept: a member of OwnSettings, or of its ilc.
template <typename T>
struct SettingField {
  T OwnSettings::*own = nullptr;
  T IlcSettings::*ilc = nullptr;

  T& in(OwnSettings& settings) const { return own != nullptr ? settings.*own : settings.ilc.*ilc; }
  const T& in(const OwnSettings& settings) const { return own != nullptr ? settings.*own : settings.ilc.*ilc; }
};

template <typename T>
constexpr SettingField<T> ownField(T OwnSettings::*member) {
  return {member, nullptr};
}
template <typename T>
constexpr SettingField<T> ilcField(T IlcSettings::*member) {
  return {nullptr, member};
}

// A field that is a list is a setting that may repeat: each line adds a value.
using SettingTarget = std::variant<SettingField<std::string>, SettingField<int>, SettingField<bool>,
                                   SettingField<std::vector<std::string>>, SettingField<std::vector<SpeedLabel>>>;

struct SettingRow {
  std::string_view name;  // lower case, as the manual writes it
  SettingKind kind = SettingKind::text;
  SettingTarget field;
  int low = 0;  // number: the range; path and ascii: the length in bytes
  int high = 0;
  // The settings this one does not work without while it is in force.
  std::array<std::string_view, 3> needs{};
  // The settings that use this one: while one of them is in force, so is
  // this one's default, and CHECK shows it.
  std::array<std::string_view, 2> usedBy{};
  // Shown masked, in CHECK and in every cause, never in the clear.
  bool secret = false;
  // What it is, in a few words: CHECK's line and a cause that names it.
  std::string_view text;
};

// The rows, in the order CHECK and the manual show them.
std::span<const SettingRow> settingRows();

// The row named `name` in `rows` (whose names are in lower case, as the
// table's are), the letters a-z of `name` in either case; null when there
// is none.
const SettingRow* findSettingRow(std::span<const SettingRow> rows, std::string_view name);

// Whether the setting may be given on more than one line.
bool repeats(const SettingRow& row);

// An earlier line of the file that gave a setting's value.
struct GivenSetting {
  const SettingRow* row = nullptr;
  int line = 0;
};

// Takes `text` as the row's value into `settings` (for a setting that
// repeats, as one more value): empty, or what is wrong ("count \"0\" is
// not a number from 1 to 15", "count is set again (first on line 5)"), a
// secret masked. `given` are the lines before, each with its row. Only a
// setting that repeats may be given twice, and only with values that each
// count (not two labels for the same speed).
std::string takeSetting(const SettingRow& row, std::string_view text, OwnSettings& settings,
                        std::span<const GivenSetting> given);

// The first setting of `rows` that `row` needs and `settings` lack, as
// the cause says it ("ilcpost=yes needs ilcarea, ..."); empty when none
// is missing or the row is not in force.
std::string missingSettingNeed(std::span<const SettingRow> rows, const SettingRow& row, const OwnSettings& settings);

// Reads `lines` by `rows`, as parseOwnSettings does by settingRows().
OwnSettings readSettingLines(std::span<const SettingRow> rows, std::string_view lines, int firstLine);

// CHECK's lines for the board's settings, one a setting in force: the four,
// then each of BRISKOLE's own that is not at its default (one line a value
// of those that repeat) or whose default a setting in force uses, as
// "count=10 (the default): <its text>"; secrets masked.
std::vector<std::string> settingLines(const BoardSettings& board, std::span<const SettingRow> rows = settingRows());

// The text a secret is shown as.
inline constexpr std::string_view kSecretShown = "********";

}  // namespace briskole
