#include "app/bulletin_update.h"

#include "base/files.h"
#include "base/platform.h"
#include "bulletin/bulletins.h"
#include "caller/caller_record.h"

namespace briskole {
BulletinUpdate updateBulletins(const Settings& settings, TrapState& traps) {
  traps.armTrap(ErrorTrap::settingsCorrupt);
  BulletinUpdate update;
  CallerRecord record = readCallerRecord(settings.lastonPath);
  update.fields = withFile(settings.lastonPath, [&] { return deriveCallerFields(record, settings); });

  traps.armTrap(ErrorTrap::outputPathBad);
  // The extensions need a name to go on.
  if (settings.bulletinBase.empty() || kPathStyle.isSeparator(settings.bulletinBase.back())) {
    fail(settings.bulletinBase.empty() ? std::string(kSettingsFileName) : settings.bulletinBase, "name the bulletins",
         "the bulletin name is empty or ends in \"" +
             std::string(1, settings.bulletinBase.empty() ? '/' : settings.bulletinBase.back()) + "\"");
  }
  using Writer = std::string (*)(const Settings&, const CallerFields&);
  const struct {
    const char* extension;
    Writer writer;
  } bulletins[] = {{".rip", ripBulletin}, {".ans", ansiBulletin}, {".asc", asciiBulletin}};
  for (const auto& bulletin : bulletins) {
    std::string bytes = withFile(kSettingsFileName, [&] { return bulletin.writer(settings, update.fields); });
    std::string path = settings.bulletinBase + bulletin.extension;
    replaceFile(path, bytes);
    update.written.push_back(path);
  }
  return update;
}

}  // namespace briskole
