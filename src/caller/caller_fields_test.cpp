/*
 * Checks the values derived from a caller record by filling only the fields a case needs and
 * leaving the rest at zero or default settings.
 */
#include "caller/caller_fields.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace briskole {
namespace {

// Stores the length byte first and the text after it; a name may have at most 36 bytes to fit the
// field.
CallerRecord withName(const std::string& name) {
  CallerRecord r;
  r.callerName[0] = static_cast<unsigned char>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) r.callerName[i + 1] = static_cast<unsigned char>(name[i]);
  return r;
}

TEST(CallerFields, FirstName) {
  // The name is cut at its first space, so a leading space leaves nothing.
  struct Case {
    std::string name, first;
  } cases[] = {{"JOHN Q PUBLIC", "JOHN"}, {"CHER", "CHER"}, {" X", ""}, {"", ""}, {"A  B", "A"}};
  for (const auto& c : cases) EXPECT_EQ(deriveCallerFields(withName(c.name), {}).firstName, c.first) << c.name;
}

TEST(CallerFields, NewUser) {
  CallerRecord r;
  struct Case {
    std::int16_t flag;
    const char* yesNo;
    // Only a flag above zero means a new user, so -1 counts as "Nope".
    const char* was;
  } cases[] = {{1, "Yep!", "Was"}, {300, "Yep!", "Was"}, {0, "Nope", "Wasn't"}, {-1, "Nope", "Wasn't"}};
  for (const auto& c : cases) {
    r.newUserFlag = c.flag;
    CallerFields f = deriveCallerFields(r, {});
    EXPECT_EQ(f.newUserYesNo, c.yesNo);
    EXPECT_EQ(f.newUserWas, c.was);
  }
}

TEST(CallerFields, CenterPad) {
  struct Case {
    std::size_t length;
    // The half is rounded down: 25 bytes give 12 - 12 = 0.
    float pad;
  } cases[] = {{24, 0}, {5, 10}, {0, 12}, {25, 0}, {30, -3}, {100000, -49988}};
  for (const auto& c : cases) {
    Settings s;
    s.bbsName = std::string(c.length, 'B');
    EXPECT_EQ(deriveCallerFields(CallerRecord{}, s).centerPad, c.pad) << c.length;
  }
}

TEST(CallerFields, SpeedAndNumber) {
  CallerRecord r;
  r.callerNumber = 123456;
  // The point sends this text past the digits-only path to numericValue.
  const char speed[] = "28.8";
  r.speedText[0] = 4;
  for (int i = 0; i < 4; ++i) r.speedText[i + 1] = static_cast<unsigned char>(speed[i]);
  CallerFields f = deriveCallerFields(r, {});
  EXPECT_EQ(f.bpsRate, 28.8f);
  EXPECT_EQ(f.callerNumber, 123456);
  // Also four characters, so the length byte set above still holds.
  const char huge[] = "9E99";
  for (int i = 0; i < 4; ++i) r.speedText[i + 1] = static_cast<unsigned char>(huge[i]);
  EXPECT_THROW(deriveCallerFields(r, {}), Failure);
}

}  // namespace
}  // namespace briskole
