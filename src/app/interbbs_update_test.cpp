#include "app/interbbs_update.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "base/failure.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/jam_area.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

void post(const std::string& base, const std::string& subject, const IlcFields& fields) {
  JamPost p;
  p.receiver = "ALL";
  p.subject = subject;
  p.originAddress = "21:1/101";
  p.text = ilcBody(fields);
  appendJamMessage(base, p, 1);
}

TEST(IlcAreaText, SaysWhatTheAreaHolds) {
  TempDir dir;
  std::string base = dir.file("fsx_dat");
  try {
    readIlcArea(base);
    ADD_FAILURE() << "a missing area was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.cause(), base + ".jhr: no such file: the echo area does not exist (the tosser's configuration "
                                      "creates it)");
  }
  struct Case {
    const char* name;
    void (*setUp)(const std::string& base);
    std::string text;
    std::vector<std::string> damage;
  } cases[] = {
      {"empty", [](const std::string& b) { testing::makeJamArea(b); },
       "InterBBS area " + base + ": found, 0 messages, 0 InterBBS entries", {}},
      {"entries and other messages",
       [](const std::string& b) {
         post(b, kIlcSubject, {"Jane", "Quiet Modem", "12/20/26", "21:41", "Oslo", "Linux", "21:1/101"});
         post(b, "hello", {"Joe", "B", "12/21/26", "09:00a", "", "", ""});
         post(b, kIlcSubject, {"Ann\x1b", "Harbour", "19/12/26", "08:00a", "Kiel", "Linux", "21:1/100"});
       },
       "InterBBS area " + base + ": found, 3 messages, 2 InterBBS entries, the newest Jane of Quiet Modem on "
                                 "12/20/26 09:41p",
       {}},
      {"damaged",
       [](const std::string& b) {
         std::FILE* f = std::fopen((b + ".jdx").c_str(), "ab");
         std::fputs("xyz", f);
         std::fclose(f);
       },
       "InterBBS area " + base + ": found, 3 messages, 2 InterBBS entries, the newest Jane of Quiet Modem on "
                                 "12/20/26 09:41p",
       {"the .jdx ends in a part record"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(base);
    IlcAreaRead read = readIlcArea(base);
    EXPECT_EQ(ilcAreaText(base, read, std::time(nullptr)), c.text);
    EXPECT_EQ(read.area.damage, c.damage);
  }
}

}  // namespace
}  // namespace briskole
