/*
 * Turns a caller record into the values the bulletins print. The speed text is parsed before
 * anything is stored, since a speed too large is refused; its number and its text then pick the
 * label, and the other fields are copied or mapped to fixed words. A lookup of the label alone
 * goes on without a number.
 */
#include "caller/caller_fields.h"

#include <cstdint>
#include <limits>

#include "base/failure.h"
#include "caller/numeric_value.h"

namespace briskole {

// The halving is done in whole numbers: a 9-byte name gives 12 - 4 = 8. From 26 bytes on the
// result is negative.
float centerPadFor(std::string_view bbsName) { return 12.0f - static_cast<float>(bbsName.size() / 2); }

float bpsRateOf(const CallerRecord& record) {
  std::string_view speed = pascalText(record.speedText);
  // A speed of digits alone, as every BBS writes it, is its own value (at
  // most five digits: exact in a float); numericValue gives the same.
  std::uint32_t whole = 0;
  std::size_t digits = 0;
  for (; digits < speed.size(); ++digits) {
    // A byte below '0' wraps to a huge unsigned value, so the one test against 9 stops at bytes on
    // either side of the digits.
    auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(speed[digits]) - '0');
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  // An empty text, or one with any other byte such as "2400 ", goes to numericValue instead.
  if (digits > 0 && digits == speed.size()) return static_cast<float>(whole);
  try {
    return toSingle(numericValue(speed));
  } catch (const Failure&) {
    fail("", "read the speed", "the speed " + quoted(speed) + " is too large");
  }
}

std::string_view speedLabelOf(const CallerRecord& record, float bpsRate, const std::vector<SpeedLabel>& speedLabels) {
  if (speedLabels.empty()) return {};
  const SpeedLabel* label = speedLabelFor(speedLabels, pascalText(record.speedText), bpsRate);
  return label == nullptr ? std::string_view() : std::string_view(label->label);
}

std::string_view speedLabelOf(const CallerRecord& record, const std::vector<SpeedLabel>& speedLabels) {
  if (speedLabels.empty()) return {};
  float value = 0;
  try {
    value = bpsRateOf(record);
  } catch (const Failure&) {
    // No number is for it: a NaN equals none.
    value = std::numeric_limits<float>::quiet_NaN();
  }
  return speedLabelOf(record, value, speedLabels);
}

void deriveCallerFields(const CallerRecord& record, const Settings& settings, CallerFields& fields,
                        const std::vector<SpeedLabel>& speedLabels) {
  // The speed first: it is what can fail.
  fields.bpsRate = bpsRateOf(record);
  fields.speedLabel.assign(speedLabelOf(record, fields.bpsRate, speedLabels));
  std::string_view name = pascalText(record.callerName);
  fields.callerName.assign(name);
  // Without a blank, find gives npos and the whole name is kept; "JOHN Q PUBLIC" gives "JOHN".
  fields.firstName.assign(name.substr(0, name.find(' ')));
  fields.location.assign(pascalText(record.location));
  fields.logonTime.assign(pascalText(record.logonTime));
  // The flag is signed: 0 and negative values count as not new, and 256 as new.
  bool newUser = record.newUserFlag > 0;
  fields.newUserYesNo = newUser ? std::string_view("Yep!") : std::string_view("Nope");
  fields.newUserWas = newUser ? std::string_view("Was") : std::string_view("Wasn't");
  fields.callerNumber = record.callerNumber;
  fields.centerPad = centerPadFor(settings.bbsName);
}

CallerFields deriveCallerFields(const CallerRecord& record, const Settings& settings,
                                const std::vector<SpeedLabel>& speedLabels) {
  CallerFields fields;
  deriveCallerFields(record, settings, fields, speedLabels);
  return fields;
}

}  // namespace briskole
