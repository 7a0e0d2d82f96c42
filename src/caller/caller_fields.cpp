#include "caller/caller_fields.h"

#include <cstdint>

#include "base/failure.h"
#include "caller/numeric_value.h"

namespace briskole {

float centerPadFor(std::string_view bbsName) { return 12.0f - static_cast<float>(bbsName.size() / 2); }

float bpsRateOf(const CallerRecord& record) {
  std::string_view speed = pascalText(record.speedText);
  // A speed of digits alone, as every BBS writes it, is its own value (at
  // most five digits: exact in a float); numericValue gives the same.
  std::uint32_t whole = 0;
  std::size_t digits = 0;
  for (; digits < speed.size(); ++digits) {
    auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(speed[digits]) - '0');
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  if (digits > 0 && digits == speed.size()) return static_cast<float>(whole);
  try {
    return toSingle(numericValue(speed));
  } catch (const Failure&) {
    fail("", "read the speed", "the speed " + quoted(speed) + " is too large");
  }
}

void deriveCallerFields(const CallerRecord& record, const Settings& settings, CallerFields& fields) {
  // The speed first: it is what can fail.
  fields.bpsRate = bpsRateOf(record);
  std::string_view name = pascalText(record.callerName);
  fields.callerName.assign(name);
  fields.firstName.assign(name.substr(0, name.find(' ')));
  fields.location.assign(pascalText(record.location));
  fields.logonTime.assign(pascalText(record.logonTime));
  bool newUser = record.newUserFlag > 0;
  fields.newUserYesNo = newUser ? std::string_view("Yep!") : std::string_view("Nope");
  fields.newUserWas = newUser ? std::string_view("Was") : std::string_view("Wasn't");
  fields.callerNumber = record.callerNumber;
  fields.centerPad = centerPadFor(settings.bbsName);
}

CallerFields deriveCallerFields(const CallerRecord& record, const Settings& settings) {
  CallerFields fields;
  deriveCallerFields(record, settings, fields);
  return fields;
}

}  // namespace briskole
