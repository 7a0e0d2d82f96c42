#include "app/run_mode.h"

#include "app/bulletin_update.h"
#include "app/output_fixes.h"
#include "config/settings.h"

namespace briskole {
namespace {

// Each step's line in its colour, before the step.
class ScreenSteps : public UpdateSteps {
 public:
  ScreenSteps(Console& console, std::vector<std::string>& notices) : UpdateSteps(notices), console_(console) {}

  void readingRecord(const std::string& lastonPath) override {
    console_.setColour(10);
    console_.printAscii("Reading ", false);
    console_.print(lastonPath);
  }

  void writing(Bulletin bulletin) override {
    switch (bulletin) {
      case Bulletin::rip:
        console_.setColour(12);
        console_.printAscii("Writing RIP output file....");
        break;
      case Bulletin::ans:
        console_.setColour(14);
        console_.printAscii("Writing ANSI output file....");
        break;
      case Bulletin::asc:
        console_.setColour(13);
        console_.printAscii("Writing ASCII output file....");
        break;
      case Bulletin::lists:
        console_.setColour(11);
        console_.printAscii("Writing last callers list files....");
        break;
      case Bulletin::interbbs:
        console_.setColour(11);
        console_.printAscii("Writing InterBBS list files....");
        break;
      case Bulletin::boards:
        console_.setColour(11);
        console_.printAscii("Writing board directory files....");
        break;
      case Bulletin::page:
        console_.setColour(11);
        console_.printAscii("Writing the web page....");
        break;
    }
  }

 private:
  Console& console_;
};

}  // namespace

void runRunMode(Console& console, TrapState& traps, std::vector<std::string>& notices) {
  traps.armTrap(ErrorTrap::settingsMissing);
  console.clearScreen();
  console.setColour(9);
  console.printAscii("- BRISKOLE v1.20 - By Kestrune");
  console.printAscii("");
  console.setColour(11);
  console.printAscii("Reading Config file.....");
  FileHandle settingsFile = openSettingsFile();

  traps.armTrap(ErrorTrap::settingsCorrupt);
  // Nodes that log off together take turns from here to the last bulletin,
  // so that the last run reads the newest record and the three bulletins
  // always name the same caller.
  FileHandle lock = withOutputFix(lockBoard);
  BoardSettings board = readBoardSettings(settingsFile);
  ScreenSteps steps(console, notices);
  updateBulletins(board, traps, steps);
  // Under the trap that read it: the bulletins are all in place.
  traps.armTrap(ErrorTrap::settingsCorrupt);
  settingsFile.close();
  lock.close();  // the next run's turn
  console.printAscii("");
  console.printAscii("");
  console.setColour(15);
  console.printAscii("All Done.....");
}

}  // namespace briskole
