#include "app/run_mode.h"

#include "base/platform.h"
#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "config/settings.h"

namespace briskole {
namespace {

// Runs `step`; a failure that names no file is said to be about `file`,
// whose contents caused it.
template <typename Step>
auto withFile(const std::string& file, Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    throw failure.inFile(file);
  }
}

}  // namespace

void runRunMode(Console& console, TrapState& traps) {
  traps.armTrap(ErrorTrap::settingsMissing);
  console.clearScreen();
  console.setColour(9);
  console.print("- BRISKOLE v1.20 - By Kestrune");
  console.print("");
  console.setColour(11);
  console.print("Reading Config file.....");
  FileHandle settingsFile = openSettingsFile();

  traps.armTrap(ErrorTrap::settingsCorrupt);
  Settings settings = readSettings(settingsFile);
  console.setColour(10);
  console.print("Reading ", false);
  console.print(settings.lastonPath);
  CallerRecord record = readCallerRecord(settings.lastonPath);
  CallerFields fields = withFile(settings.lastonPath, [&] { return deriveCallerFields(record, settings); });

  traps.armTrap(ErrorTrap::outputPathBad);
  // The extensions need a name to go on.
  if (settings.bulletinBase.empty() || kPathStyle.isSeparator(settings.bulletinBase.back())) {
    fail(settings.bulletinBase.empty() ? std::string(kSettingsFileName) : settings.bulletinBase, "name the bulletins",
         "the bulletin name is empty or ends in \"" +
             std::string(1, settings.bulletinBase.empty() ? '/' : settings.bulletinBase.back()) +
             "\"");
  }
  console.setColour(12);
  console.print("Writing RIP output file....");
  auto bulletin = [&](auto writer) { return withFile(kSettingsFileName, [&] { return writer(settings, fields); }); };
  replaceFile(settings.bulletinBase + ".rip", bulletin(ripBulletin));
  console.setColour(14);
  console.print("Writing ANSI output file....");
  replaceFile(settings.bulletinBase + ".ans", bulletin(ansiBulletin));
  console.setColour(13);
  console.print("Writing ASCII output file....");
  replaceFile(settings.bulletinBase + ".asc", bulletin(asciiBulletin));
  console.print("");
  console.print("");
  console.setColour(15);
  console.print("All Done.....");
}

}  // namespace briskole
