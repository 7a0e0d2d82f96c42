/*
 * Holds the board's own settings as one constant table, and finds, checks, stores and lists them
 * by walking its rows. A row ties a name to a kind, which picks the check in takeSetting, and to a
 * field, which says where in OwnSettings the value lies. A setting's text goes through
 * findSettingRow to takeSetting, which stores a good value or returns a complaint, with "" for
 * success. missingSettingNeed and settingLines then work on the filled OwnSettings. Since a later
 * line may supply what an earlier one needs, needs can be judged only once all lines are taken.
 */
#include "config/settings_table.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "base/ascii.h"
#include "base/failure.h"
#include "config/date_format.h"
#include "config/ftn_values.h"
#include "config/ilc_settings.h"

namespace briskole {
namespace {

using Kind = SettingKind;

// The order here is the order in which settingLines lists the settings. What low and high bound
// depends on the kind: the value of a number, the length of an ascii text, and for a path low
// alone, as its least length. All of a row's needs must be met, while one usedBy in force is
// enough. ilcpkt and ilcpktto need each other, so either one alone draws a complaint;
// ilcpktpassword needs ilcpkt but not the other way round, which leaves the password optional.
constexpr std::array kRows{
    SettingRow{.name = "list", .kind = Kind::path, .field = ownField(&OwnSettings::list),
               .text = "the path and base name of the lists of the last callers"},
    SettingRow{.name = "count", .kind = Kind::number, .field = ownField(&OwnSettings::count), .low = kListCountMin,
               .high = kListCountMax, .usedBy = {"list", "json"}, .text = "the callers a list shows"},
    SettingRow{.name = "hide", .kind = Kind::text, .field = ownField(&OwnSettings::hide),
               .text = "a caller's name that is never listed"},
    SettingRow{.name = "collapse", .kind = Kind::number, .field = ownField(&OwnSettings::collapse), .low = 1,
               .high = kCollapseMinutesMax, .text = "the minutes within which a caller's next call is one entry"},
    SettingRow{.name = "json", .kind = Kind::path, .field = ownField(&OwnSettings::json),
               .text = "the path of the JSON feed of the last callers"},
    SettingRow{.name = "html", .kind = Kind::path, .field = ownField(&OwnSettings::html),
               .text = "the path of the board's web page"},
    SettingRow{.name = "htmlfont", .kind = Kind::path, .field = ownField(&OwnSettings::htmlFont), .needs = {"html"},
               .text = "the font of the web page's screens, a .woff2 or .ttf file"},
    SettingRow{.name = "datefmt", .kind = Kind::timeFormat, .field = ownField(&OwnSettings::dateFormat),
               .usedBy = {"art", "listart"}, .text = "how the art's @DATE@ shows a caller's date"},
    SettingRow{.name = "timefmt", .kind = Kind::timeFormat, .field = ownField(&OwnSettings::timeFormat),
               .usedBy = {"art", "listart"}, .text = "how the art's @SEEN@ shows a caller's time of day"},
    SettingRow{.name = "art", .kind = Kind::path, .field = ownField(&OwnSettings::art),
               .text = "the path and base name of the bulletins' templates"},
    SettingRow{.name = "listart", .kind = Kind::path, .field = ownField(&OwnSettings::listart), .needs = {"list"},
               .text = "the path and base name of the lists' templates"},
    SettingRow{.name = "sauce", .kind = Kind::yesNo, .field = ownField(&OwnSettings::sauce),
               .text = "a SAUCE record at the end of every .ans and .asc"},
    SettingRow{.name = "speedlabel", .kind = Kind::speedLabel, .field = ownField(&OwnSettings::speedLabels),
               .text = "what a caller's speed is shown as"},
    SettingRow{.name = "ilcarea", .kind = Kind::path, .field = ilcField(&IlcSettings::area), .low = 1,
               .text = "the JAM base of the InterBBS echo area"},
    SettingRow{.name = "ilcaddress", .kind = Kind::ftnAddress, .field = ilcField(&IlcSettings::address),
               .text = "the board's FTN address"},
    SettingRow{.name = "ilcpost", .kind = Kind::yesNo, .field = ilcField(&IlcSettings::post),
               .needs = {"ilcarea", "ilcaddress"}, .text = "this board's callers posted into the InterBBS area"},
    SettingRow{.name = "ilcpkt", .kind = Kind::path, .field = ilcField(&IlcSettings::packet), .low = 1,
               .needs = {"ilcpost", "ilcpktto", "ilcpkttag"},
               .text = "the tosser's inbound, into which each post goes as a packet"},
    SettingRow{.name = "ilcpktto", .kind = Kind::ftnAddress, .field = ilcField(&IlcSettings::packetTo),
               .needs = {"ilcpkt"}, .text = "the FTN address of the tosser the packets are for"},
    SettingRow{.name = "ilcpktpassword", .kind = Kind::packetPassword, .field = ilcField(&IlcSettings::packetPassword),
               .needs = {"ilcpkt"}, .secret = true, .text = "the password the tosser knows the board's packets by"},
    SettingRow{.name = "ilcpkttag", .kind = Kind::areaTag, .field = ilcField(&IlcSettings::packetTag),
               .needs = {"ilcpkt"}, .text = "the tag of the InterBBS echo area in the packets"},
    SettingRow{.name = "ilclist", .kind = Kind::path, .field = ilcField(&IlcSettings::list), .low = 1,
               .needs = {"ilcarea"}, .text = "the path and base name of the InterBBS list"},
    SettingRow{.name = "ilccount", .kind = Kind::number, .field = ilcField(&IlcSettings::count), .low = kIlcCountMin,
               .high = kIlcCountMax, .usedBy = {"ilclist"}, .text = "the entries the InterBBS list shows"},
    SettingRow{.name = "ilcsystem", .kind = Kind::ascii, .field = ilcField(&IlcSettings::system), .low = 1,
               .high = static_cast<int>(kIlcSystemMax), .usedBy = {"ilcpost"},
               .text = "the system sent with each caller"},
    SettingRow{.name = "ilcart", .kind = Kind::path, .field = ilcField(&IlcSettings::art), .needs = {"ilclist"},
               .text = "the path and base name of the InterBBS list's templates"},
    SettingRow{.name = "ilcboards", .kind = Kind::path, .field = ilcField(&IlcSettings::boards), .low = 1,
               .needs = {"ilcarea"}, .text = "the path and base name of the directory of the network's boards"},
    SettingRow{.name = "ilcboardsart", .kind = Kind::path, .field = ilcField(&IlcSettings::boardsArt),
               .needs = {"ilcboards"}, .text = "the path and base name of the board directory's templates"},
};

// Whether a field is a list of values, one a line.
template <typename T>
constexpr bool kIsList = false;
// Matches the bare vector type only. A const or reference type would get the false above, so
// valuesOf strips both before it asks.
template <typename T>
constexpr bool kIsList<std::vector<T>> = true;

// Whether the field holds a Value, once or as a list.
template <typename Value>
constexpr bool holds(const SettingTarget& field) {
  return std::holds_alternative<SettingField<Value>>(field) ||
         std::holds_alternative<SettingField<std::vector<Value>>>(field);
}

// Whether the row's field holds what its kind's parser gives.
constexpr bool fits(const SettingRow& row) {
  // takeSetting fetches the field with std::get by kind, which throws when the variant holds
  // another type. Checking the pairing here turns that into a build error.
  switch (row.kind) {
    case Kind::number: return std::holds_alternative<SettingField<int>>(row.field);
    case Kind::yesNo: return std::holds_alternative<SettingField<bool>>(row.field);
    case Kind::speedLabel: return std::holds_alternative<SettingField<std::vector<SpeedLabel>>>(row.field);
    // Kinds not named above store through putText, which takes a single string or a list of them,
    // so both fit. A new kind that stores anything else needs its own case here.
    default: return holds<std::string>(row.field);
  }
}

// The row of a name the table gives; null for none (""). The name by
// reference: GCC 12 takes a copy of a row's string_view in a constant
// expression for a change of the table.
constexpr const SettingRow* rowNamed(std::span<const SettingRow> rows, const std::string_view& name) {
  // An unused place in needs or usedBy is an empty name, so callers may pass each place without
  // looking first.
  if (name.empty()) return nullptr;
  for (const SettingRow& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

constexpr bool named(const std::string_view& name) { return name.empty() || rowNamed(kRows, name) != nullptr; }

// Letters a to z only: a digit, a dash or an empty name fails too. findSettingRow lowers the
// letters of the name it is given but not the row's, so a row with a capital could not be found.
constexpr bool lowerCase(const std::string_view& name) {
  for (char c : name) {
    if (c < 'a' || c > 'z') return false;
  }
  return !name.empty();
}

// A misspelled name in needs or usedBy would show no error at run time: missingSettingNeed passes
// over a name it can't find, and usedInForce counts it as not in force.
constexpr bool wellMade(const SettingRow& row) {
  if (!lowerCase(row.name)) return false;
  for (const std::string_view& name : row.needs) {
    if (!named(name)) return false;
  }
  for (const std::string_view& name : row.usedBy) {
    if (!named(name)) return false;
  }
  return fits(row);
}

// A row whose name is not in lower case, whose field does not hold what
// its kind's parser gives, or that needs or is used by a setting that is
// not there, does not build.
static_assert([] {
  // Covers kRows alone. Rows that reach the functions below as a span from elsewhere have not been
  // through this check.
  for (const SettingRow& row : kRows) {
    if (!wellMade(row)) return false;
  }
  return true;
}());

const OwnSettings kDefaults{};

// A speed of digits alone is a number.
std::optional<double> speedNumber(std::string_view speed) {
  // "2400" goes 2, 24, 240, 2400, while "2400/ARQ" stops at the slash and stays text. A double
  // takes a long run of digits without the overflow an int would have. No digits at all would give
  // 0, but takeSetting refuses an empty speed first.
  double number = 0;
  for (char c : speed) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool sameSpeed(const SpeedLabel& a, const SpeedLabel& b) {
  // The optionals are compared whole, so a number never equals a text: "2400" and "02400" are the
  // same speed, "2400" and "2400/ARQ" are not.
  if (a.number || b.number) return a.number == b.number;
  return sameIgnoringCase(a.speed, b.speed);
}

// Sets a field of text, or adds to it when it is a list.
void putText(const SettingRow& row, OwnSettings& settings, std::string_view text) {
  if (const auto* one = std::get_if<SettingField<std::string>>(&row.field)) {
    one->in(settings).assign(text);
  } else {
    // The text is appended, so the list keeps the order of the lines. In the single case above
    // assign would overwrite, but takeSetting has by then refused a second line for such a row.
    std::get<SettingField<std::vector<std::string>>>(row.field).in(settings).emplace_back(text);
  }
}

// The text shown in settingLines and the values quoted in takeSetting's complaints both come
// through here, so a secret row gives kSecretShown in either place.
std::string shown(const SettingRow& row, std::string_view value) {
  return row.secret ? std::string(kSecretShown) : std::string(value);
}

// A value as CHECK shows it.
using SettingValue = std::variant<std::string, int, bool, SpeedLabel>;

// Only text and speed labels heed the row's secret mark; numbers and yes or no are spelled out as
// they are.
std::string shownValue(const SettingRow& row, const SettingValue& value) {
  if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
  if (const bool* yes = std::get_if<bool>(&value)) return *yes ? "yes" : "no";
  if (const SpeedLabel* label = std::get_if<SpeedLabel>(&value)) return shown(row, label->speed + " " + label->label);
  return shown(row, std::get<std::string>(value));
}

// The row's values in `settings`: one, or one a line of those that repeat.
std::vector<SettingValue> valuesOf(const SettingRow& row, const OwnSettings& settings) {
  return std::visit(
      [&](const auto& field) {
        std::vector<SettingValue> values;
        const auto& held = field.in(settings);
        // Must be decided at compile time, as the lambda is built for each type of field and an
        // int or bool has no begin(). An empty list gives no values, while a single field gives
        // one even when its text is empty.
        if constexpr (kIsList<std::remove_cvref_t<decltype(held)>>) {
          values.assign(held.begin(), held.end());
        } else {
          values.emplace_back(held);
        }
        return values;
      },
      row.field);
}

// Not at its default: a path given, yes, a value of one that repeats.
bool inForce(const SettingRow& row, const OwnSettings& settings) {
  // Only the value counts, not whether a line was given: a setting written out with its default
  // value looks the same as one left out.
  return std::visit([&](const auto& field) { return !(field.in(settings) == field.in(kDefaults)); }, row.field);
}

// Tells whether a default is worth listing. With json given but not count, the count still shapes
// the feed, so its default is listed. A row without usedBy gives false.
bool usedInForce(std::span<const SettingRow> rows, const SettingRow& row, const OwnSettings& settings) {
  return std::any_of(row.usedBy.begin(), row.usedBy.end(), [&](std::string_view name) {
    const SettingRow* user = rowNamed(rows, name);
    return user != nullptr && inForce(*user, settings);
  });
}

}  // namespace

std::span<const SettingRow> settingRows() { return kRows; }

const SettingRow* findSettingRow(std::span<const SettingRow> rows, std::string_view name) {
  // front() below must not be called on an empty name.
  if (name.empty()) return nullptr;
  // A row's name is in lower case (wellMade): only the line's letters are
  // made so. Most rows differ in length or first letter, which are looked
  // at first.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  const std::size_t size = name.size();
  const char first = lower(name.front());
  for (const SettingRow& row : rows) {
    // The equal sizes are also what keeps std::equal within the given name, as it is told only
    // where that one begins. For "IlcPost", seven letters from an i, ilcarea passes this line and
    // fails at its fourth letter, then ilcpost matches.
    if (row.name.size() != size || row.name.front() != first) continue;
    if (std::equal(row.name.begin() + 1, row.name.end(), name.begin() + 1,
                   [&](char own, char given) { return own == lower(given); })) {
      return &row;
    }
  }
  return nullptr;
}

// The type of the field decides, not a mark in the row: making a string field a vector lets its
// setting repeat. A vector of another element type would have to be added here.
bool repeats(const SettingRow& row) {
  return std::holds_alternative<SettingField<std::vector<std::string>>>(row.field) ||
         std::holds_alternative<SettingField<std::vector<SpeedLabel>>>(row.field);
}

// Each complaint is returned before anything is stored, so a refused line leaves `settings` as it
// was. `given` has to hold the lines taken so far, in order, and point to rows of the same table
// as `row`, because rows are compared by address and a copy would not match.
std::string takeSetting(const SettingRow& row, std::string_view text, OwnSettings& settings,
                        std::span<const GivenSetting> given) {
  // The `earlier`th of the row's values so far is given again.
  auto again = [&](std::string what, std::size_t earlier) {
    int line = 0;
    for (const GivenSetting& before : given) {
      if (before.row == &row && earlier-- == 0) {
        line = before.line;
        break;
      }
    }
    return what + " is set again (first on line " + std::to_string(line) + ")";
  };
  // A second line is refused even when it repeats the same value.
  if (!repeats(row)) {
    for (const GivenSetting& before : given) {
      if (before.row == &row) return again(std::string(row.name), 0);
    }
  }
  auto valued = [&] { return std::string(row.name) + " " + quoted(shown(row, text)); };
  switch (row.kind) {
    case Kind::text: putText(row, settings, text); return "";
    case Kind::path:
      // With low at 1, as for ilcarea, an empty path is refused.
      if (text.size() < static_cast<std::size_t>(row.low)) return std::string(row.name) + " is empty";
      putText(row, settings, text);
      return "";
    case Kind::yesNo: {
      bool yes = sameIgnoringCase(text, "YES");
      if (!yes && !sameIgnoringCase(text, "NO")) return valued() + " is neither yes nor no";
      std::get<SettingField<bool>>(row.field).in(settings) = yes;
      return "";
    }
    case Kind::number: {
      int number = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      // The whole text must be the number: from_chars stops at the x of "12x", takes neither a
      // leading blank nor a plus sign, and reports a value too large for an int as an error.
      if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < row.low ||
          number > row.high) {
        return valued() + " is not a number from " + std::to_string(row.low) + " to " + std::to_string(row.high);
      }
      std::get<SettingField<int>>(row.field).in(settings) = number;
      return "";
    }
    case Kind::timeFormat:
      if (std::string bad = badConversion(text); !bad.empty()) {
        // This list is written out by hand and has to be kept in step with what badConversion
        // accepts.
        return valued() + " has \"" + bad + "\"; only %Y %y %m %d %e %b %a %H %I %M %p %% are known";
      }
      putText(row, settings, text);
      return "";
    case Kind::ftnAddress:
      if (!isFtnAddress(text)) return valued() + " is not zone:net/node or zone:net/node.point";
      putText(row, settings, text);
      return "";
    case Kind::areaTag:
      if (!isAreaTag(text)) return valued() + " is not printable ASCII without blanks";
      putText(row, settings, text);
      return "";
    case Kind::packetPassword:
      if (!isPacketPassword(text)) {
        // ilcpktpassword is a secret row, so valued() names the setting here without spelling out
        // the password.
        return valued() + " is longer than " + std::to_string(kPacketPasswordMax) + " bytes";
      }
      putText(row, settings, text);
      return "";
    case Kind::ascii: {
      // Sent to every board of the network as it stands.
      bool printable =
          text.size() >= static_cast<std::size_t>(row.low) && text.size() <= static_cast<std::size_t>(row.high);
      // Blanks are allowed, tabs are not. Bytes above 7Fh fail whether char is signed or not: they
      // are either below the blank or above the tilde.
      for (char c : text) printable = printable && c >= ' ' && c <= '~';
      if (!printable) {
        return valued() + " is not " + std::to_string(row.low) + " to " + std::to_string(row.high) +
               " printable ASCII characters";
      }
      putText(row, settings, text);
      return "";
    }
    case Kind::speedLabel: {
      std::string_view speed = text.substr(0, text.find_first_of(" \t"));
      // "2400  Slow modem" splits into "2400" and, from position 6, "Slow modem" with its inner
      // blank kept. Without a label the search gives npos, on which substr would throw; min turns
      // it into the end of the text, and the empty label is refused below.
      std::string_view label = text.substr(std::min(text.find_first_not_of(" \t", speed.size()), text.size()));
      if (speed.empty() || label.empty() || label.size() > kSpeedLabelMax) {
        return valued() + " is not a speed, a blank and a label of 1 to " + std::to_string(kSpeedLabelMax) + " bytes";
      }
      SpeedLabel taken{std::string(speed), speedNumber(speed), std::string(label)};
      // A second label for a speed would never be shown.
      std::vector<SpeedLabel>& labels = std::get<SettingField<std::vector<SpeedLabel>>>(row.field).in(settings);
      auto same = std::find_if(labels.begin(), labels.end(),
                               [&](const SpeedLabel& other) { return sameSpeed(other, taken); });
      if (same != labels.end()) {
        // Each line taken adds one label at the end, so a label's place in the list is also its
        // place among this row's lines in `given`. Sorting the labels would make the complaint
        // name the wrong line.
        return again(std::string(row.name) + " " + quoted(shown(row, speed)),
                     static_cast<std::size_t>(same - labels.begin()));
      }
      labels.push_back(std::move(taken));
      return "";
    }
  }
  // A kind without a case above ends here, with every value refused.
  return valued() + " is not known";
}

std::string missingSettingNeed(std::span<const SettingRow> rows, const SettingRow& row, const OwnSettings& settings) {
  // Needs are filled from the front, so an empty first place means there are none. A setting not
  // in force needs nothing: ilcpost=no asks for no area.
  if (row.needs.front().empty() || !inForce(row, settings)) return "";
  for (std::string_view name : row.needs) {
    const SettingRow* needed = rowNamed(rows, name);
    if (needed == nullptr || inForce(*needed, settings)) continue;
    auto named = [](const SettingRow& r) { return std::string(r.name) + (r.kind == Kind::yesNo ? "=yes" : ""); };
    // Only the first unmet need is reported. ilcpost=yes with an area but no address gives
    // "ilcpost=yes needs ilcaddress, the board's FTN address".
    return named(row) + " needs " + named(*needed) + ", " + std::string(needed->text);
  }
  return "";
}

std::vector<std::string> settingLines(const BoardSettings& board, std::span<const SettingRow> rows) {
  const Settings& four = board.settings;
  std::vector<std::string> lines = {
      "board name: " + quoted(four.bbsName),
      "last-callers file: " + four.lastonPath,
      "bulletins: " + four.bulletinBase + ".rip, .ans, .asc",
      std::string("pause at the end: ") + (wantsPause(four) ? "yes" : "no"),
  };
  for (const SettingRow& row : rows) {
    bool given = inForce(row, board.own);
    // Defaults are listed only where a setting in force uses them, which keeps features that are
    // off out of the list.
    if (!given && !usedInForce(rows, row, board.own)) continue;
    for (const SettingValue& value : valuesOf(row, board.own)) {
      // One line per value, so a repeated setting gives several: "sauce=yes: a SAUCE record at the
      // end of every .ans and .asc" is the form of each.
      lines.push_back(std::string(row.name) + "=" + shownValue(row, value) + (given ? "" : " (the default)") + ": " +
                      std::string(row.text));
    }
  }
  return lines;
}

}  // namespace briskole
