#include "app/run_mode.h"

#include "base/held_signals.h"
#include "base/platform.h"
#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "config/settings.h"

namespace briskole {

void runRunMode(Console& console, TrapState& traps, std::vector<std::string>& notices) {
  traps.armTrap(ErrorTrap::settingsMissing);
  console.clearScreen();
  console.setColour(9);
  console.print("- BRISKOLE v1.20 - By Kestrune");
  console.print("");
  console.setColour(11);
  console.print("Reading Config file.....");
  FileHandle settingsFile = openSettingsFile();

  traps.armTrap(ErrorTrap::settingsCorrupt);
  // Nodes that log off together take turns from here to the last bulletin,
  // so that the last run reads the newest record and the three bulletins
  // always name the same caller.
  lockSettingsFile(settingsFile);
  Settings settings = readSettings(settingsFile);
  console.setColour(10);
  console.print("Reading ", false);
  console.print(settings.lastonPath);
  bool created = false;
  CallerRecord record = readCallerRecord(settings.lastonPath, &created);
  if (created) notices.push_back(settings.lastonPath + " did not exist; created it empty");
  CallerFields fields = withFile(settings.lastonPath, [&] { return deriveCallerFields(record, settings); });

  traps.armTrap(ErrorTrap::outputPathBad);
  // The extensions need a name to go on.
  if (settings.bulletinBase.empty() || kPathStyle.isSeparator(settings.bulletinBase.back())) {
    fail(settings.bulletinBase.empty() ? std::string(kSettingsFileName) : settings.bulletinBase, "name the bulletins",
         "the bulletin name is empty or ends in \"" +
             std::string(1, settings.bulletinBase.empty() ? '/' : settings.bulletinBase.back()) +
             "\"");
  }
  auto bulletin = [&](auto writer) { return withFile(kSettingsFileName, [&] { return writer(settings, fields); }); };
  console.setColour(12);
  console.print("Writing RIP output file....");
  {
    // A kill from outside waits until all three are in place, so that the
    // set is never half of one caller and half of another.
    HeldSignals held(settings.bulletinBase + ".rip");
    replaceFile(settings.bulletinBase + ".rip", bulletin(ripBulletin));
    console.setColour(14);
    console.print("Writing ANSI output file....");
    replaceFile(settings.bulletinBase + ".ans", bulletin(ansiBulletin));
    console.setColour(13);
    console.print("Writing ASCII output file....");
    replaceFile(settings.bulletinBase + ".asc", bulletin(asciiBulletin));
    held.release();
  }
  settingsFile.close();  // the next run's turn
  console.print("");
  console.print("");
  console.setColour(15);
  console.print("All Done.....");
}

}  // namespace briskole
