#include "app/interbbs_update.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/jam_area.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

void post(const std::string& base, const std::string& subject, const IlcFields& fields) {
  JamPost p;
  p.sender = kIlcSender;
  p.receiver = "ALL";
  p.subject = subject;
  p.originAddress = "21:1/101";
  p.text = ilcBody(fields);
  appendJamMessage(base, p, 1);
}

// The board's name is the sysop's and may be long: a post cut to a
// field's bound stays a record every reader takes.
TEST(IlcPostText, AFieldOverTheBoundIsCutSoThatThePostStaysReadable) {
  Settings settings{std::string(100, 'B'), "LASTON.DAT", "lastcall", "n"};
  IlcSettings ilc;
  ilc.address = "21:1/100";
  WallTime now{2026, 1, 7, 3, 0, 0, 0};
  std::optional<IlcRecord> record = parseIlcText(ilcPostText(settings, ilc, CallerRecord{}, now));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->fields.bbs, std::string(kIlcFieldMax, 'B'));
  EXPECT_EQ(record->fields.date, "01/07/26");
}

TEST(CheckIlcArea, SaysWhatTheAreaHolds) {
  TempDir dir;
  std::string base = dir.file("fsx_dat");
  struct Case {
    const char* name;
    void (*setUp)(const std::string& base);
    bool ok;
    std::string text;
  } cases[] = {
      {"missing", [](const std::string&) {}, false,
       "InterBBS area " + base + ": " + base + ".jhr: no such file: the echo area does not exist (the tosser's "
                                               "configuration creates it)"},
      {"empty", [](const std::string& b) { testing::makeJamArea(b); }, true,
       "InterBBS area " + base +
           ": found, 0 messages read, 0 InterBBS entries (0 in seven lines, 0 in named fields; dated 0 month first, "
           "0 day first, 0 by Unix time)"},
      {"entries and other messages",
       [](const std::string& b) {
         post(b, kIlcSubject, {"Jane", "Quiet Modem", "12/20/26", "21:41", "Oslo", "Linux", "21:1/101"});
         post(b, "hello", {"Joe", "B", "12/21/26", "09:00a", "", "", ""});
         post(b, kIlcSubject, {"Ann\x1b", "Harbour", "19/12/26", "08:00a", "Kiel", "Linux", "21:1/100"});
       },
       true,
       "InterBBS area " + base +
           ": found, 3 messages read, 2 InterBBS entries (2 in seven lines, 0 in named fields; dated 1 month first, "
           "1 day first, 0 by Unix time), the newest Jane of Quiet Modem on 12/20/26 09:41p"},
      {"damaged", [](const std::string& b) {
         std::FILE* f = std::fopen((b + ".jdx").c_str(), "ab");
         std::fputs("xyz", f);
         std::fclose(f);
       },
       false,
       "InterBBS area " + base +
           ": found, 3 messages read, 2 InterBBS entries (2 in seven lines, 0 in named fields; dated 1 month first, "
           "1 day first, 0 by Unix time), the newest Jane of Quiet Modem on 12/20/26 09:41p; damaged: the .jdx ends "
           "in a part record"},
  };
  IlcSettings ilc;
  EXPECT_FALSE(checkIlcArea(ilc).has_value());
  ilc.area = base;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(base);
    std::optional<IlcAreaCheck> got = checkIlcArea(ilc);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->ok, c.ok);
    EXPECT_EQ(got->text, c.text);
  }
}

}  // namespace
}  // namespace briskole
