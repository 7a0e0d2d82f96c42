#pragma once
// The printable values derived once per run from the caller record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "caller/caller_record.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

struct CallerFields {
  std::string callerName;
  std::string firstName;
  std::string location;
  std::string logonTime;
  // "Yep!" or "Nope", "Was" or "Wasn't": fixed texts, so views of literals.
  std::string_view newUserYesNo;
  std::string_view newUserWas;
  float bpsRate = 0;
  // What the sysop names this speed (a speedlabel= line), as the settings
  // give it; empty: the number is shown. Every bulletin, list and template
  // shows it in the speed's place.
  std::string speedLabel;
  std::int32_t callerNumber = 0;
  float centerPad = 0;
};

// The blanks before the board's name in the bulletins' title rows: 12 less
// half its length, the half rounded down.
float centerPadFor(std::string_view bbsName);

// The speed's label is the first of `speedLabels` for it. Fails when the
// speed text overflows.
CallerFields deriveCallerFields(const CallerRecord& record, const Settings& settings,
                                const std::vector<SpeedLabel>& speedLabels = {});
// The same into `fields`, in place; on a failure `fields` is as it was.
void deriveCallerFields(const CallerRecord& record, const Settings& settings, CallerFields& fields,
                        const std::vector<SpeedLabel>& speedLabels = {});

// The record's speed as `bpsRate` holds it; fails as deriveCallerFields does.
float bpsRateOf(const CallerRecord& record);

// The label of the first of `speedLabels` for the speed of `record`, whose
// value is `bpsRate`; empty when none is for it.
std::string_view speedLabelOf(const CallerRecord& record, float bpsRate, const std::vector<SpeedLabel>& speedLabels);
// The same for a record whose speed may have no value (one too large, which
// no bulletin shows): then only a label of a text can be for it.
std::string_view speedLabelOf(const CallerRecord& record, const std::vector<SpeedLabel>& speedLabels);

}  // namespace briskole
