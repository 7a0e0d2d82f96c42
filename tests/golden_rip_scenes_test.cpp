// Every .rip kept in tests/golden, and the lists of every length, drawn as
// a RIP terminal draws them (support/rip_scene.h): each text within its
// box and over no other, nothing in the text window where the BBS writes
// its pause and prompt, and no line of commands over 79 bytes.

#include <gtest/gtest.h>

#include <filesystem>

#include "bulletin/board_directory.h"
#include "bulletin/bulletins.h"
#include "bulletin/ilc_list.h"
#include "bulletin/list_bulletins.h"
#include "support/callers.h"
#include "support/golden.h"
#include "support/rip_scene.h"

namespace briskole {
namespace {

using namespace briskole::testing;

void expectDrawnWell(const std::string& rip, const std::string& name) {
  for (const std::string& fault : ripSceneFaults(renderRip(rip))) ADD_FAILURE() << name << ": " << fault;
  for (const std::string& fault : ripLongLines(rip)) ADD_FAILURE() << name << ": " << fault;
}

TEST(GoldenRipScenes, EveryKeptSceneIsDrawnWell) {
  std::filesystem::path golden = std::filesystem::path(BRISKOLE_SOURCE_DIR) / "tests" / "golden";
  std::size_t scenes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(golden)) {
    // The templates a board's art is made of are its input, not a scene.
    if (entry.path().extension() != ".rip" || entry.path().parent_path().filename() == "art") continue;
    std::string relative = std::filesystem::relative(entry.path(), BRISKOLE_SOURCE_DIR).generic_string();
    SCOPED_TRACE(relative);
    std::string rip = readSourceFile(relative);
    // The board directory's test templates put every row at one place: a
    // test of their codes, not a scene; their lines are the program's.
    if (relative == "tests/golden/boards/art-boards.rip") {
      for (const std::string& fault : ripLongLines(rip)) ADD_FAILURE() << relative << ": " << fault;
      continue;
    }
    expectDrawnWell(rip, relative);
    ++scenes;
  }
  EXPECT_GT(scenes, 0u);
}

// The widest caller the record holds, on the board with the widest name
// CONFIG takes: every text in the widest glyphs of the fonts.
CallerFields widestCaller(std::size_t position) {
  CallerFields f = longestCaller(std::string(30, 'W'));
  f.callerName = std::string(36, 'W');
  f.firstName = f.callerName;
  f.location = std::string(30, '\xEC');
  f.logonTime = "MMMMMMMM";
  f.callerNumber = 1000000000 + static_cast<std::int32_t>(position);
  return f;
}

// The bulletin as the program makes it now, for the widest caller and for
// first names of every length up to the record's 36 bytes.
TEST(GoldenRipScenes, TheBulletinKeepsEveryValueInItsBox) {
  Settings settings{std::string(30, 'W'), "", "", "Y"};
  for (std::size_t length = 0; length <= 36; ++length) {
    SCOPED_TRACE(length);
    CallerFields f = widestCaller(0);
    f.firstName = std::string(length, 'M');
    expectDrawnWell(ripBulletin(settings, f), "bulletin");
  }
}

TEST(GoldenRipScenes, ListsOfEveryLengthKeepTheirFrames) {
  Settings settings{std::string(30, 'W'), "", "", "Y"};
  std::vector<CallerFields> callers;
  std::vector<IlcEntry> entries;
  std::vector<IlcBoard> boards;
  for (std::size_t count = 0; count <= 15; ++count) {
    SCOPED_TRACE(count);
    expectDrawnWell(ripList(settings, callers), "last callers");
    expectDrawnWell(ripIlcList(settings, entries), "InterBBS");
    expectDrawnWell(boardDirectoryFile(std::nullopt, ArtForm::rip, settings, boards), "board directory");
    boards.push_back({std::string(40, 'W'), std::string(20, 'M'), std::string(20, '\xEC'), 0, 2000000000});
    callers.push_back(widestCaller(count));
    IlcEntry entry;
    entry.fields = {std::string(40, 'W'), std::string(40, 'M'), "", "", std::string(40, '\xEC'), "", ""};
    entry.minutes = 60 * static_cast<std::int64_t>(count);
    entries.push_back(entry);
  }
}

}  // namespace
}  // namespace briskole
