#include "app/interbbs_update.h"

#include <algorithm>
#include <ctime>

#include "base/ascii.h"
#include "base/failure.h"
#include "bulletin/board_art.h"
#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"

namespace briskole {
namespace {

bool isIlcRecord(const JamMessage& message) { return message.subject == kIlcSubject; }

}  // namespace

std::string ilcPostText(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller,
                        const WallTime& now) {
  IlcFields fields{
      harmless(pascalToString(caller.callerName)),
      harmless(settings.bbsName),
      ilcDate(now),
      ilcTime(now),
      harmless(pascalToString(caller.location)),
      ilc.system,
      ilc.address,
  };
  return ilcBody(fields) + "--- " + kIlcPid + "\r * Origin: " + fields.bbs + " (" + ilc.address + ")\r";
}

void postCaller(const Settings& settings, const OwnSettings& own, const CallerRecord& caller,
                std::vector<std::string>& notices) {
  std::string name = pascalToString(caller.callerName);
  if (std::any_of(own.hide.begin(), own.hide.end(), [&](const std::string& h) { return sameIgnoringCase(name, h); })) {
    return;
  }
  std::time_t now = std::time(nullptr);
  WallTime local = localWallTime(now);
  JamPost post;
  post.sender = kIlcSender;
  post.receiver = kIlcReceiver;
  post.subject = kIlcSubject;
  post.originAddress = own.ilc.address;
  post.pid = kIlcPid;
  post.text = ilcPostText(settings, own.ilc, caller, local);
  // JAM dates hold the writer's wall-clock time.
  post.dateWritten = static_cast<std::uint32_t>(wallClockMinutes(local) * 60 + local.second);
  try {
    appendJamMessage(own.ilc.area, post, static_cast<std::uint32_t>(now));
  } catch (const Failure& failure) {
    notices.push_back("the caller was not posted to the InterBBS area: " + failure.cause());
  }
}

std::array<std::string, 3> ilcListFiles(const Settings& settings, const IlcSettings& ilc,
                                        const std::array<std::optional<ListArt>, 3>& art,
                                        std::vector<std::string>& notices) {
  JamArea area = readJamBase(ilc.area, isIlcRecord);
  for (const std::string& damage : area.damage) notices.push_back(ilc.area + ": " + damage);
  std::vector<IlcFields> records;
  for (const JamMessage& message : area.messages) {
    if (!isIlcRecord(message)) continue;
    if (std::optional<IlcFields> fields = parseIlcBody(message.text)) records.push_back(std::move(*fields));
  }
  std::vector<IlcEntry> entries =
      ilcEntries(records, wallClockMinutes(localNow()), static_cast<std::size_t>(ilc.count));
  std::array<std::string, 3> files;
  for (std::size_t form = 0; form < files.size(); ++form) {
    files[form] = ilcListFile(art[form], kArtForms[form], settings, entries);
  }
  return files;
}

std::optional<IlcAreaCheck> checkIlcArea(const IlcSettings& ilc) {
  if (ilc.area.empty()) return std::nullopt;
  std::string name = "InterBBS area " + ilc.area + ": ";
  JamArea area;
  try {
    area = readJamBase(ilc.area, isIlcRecord);
  } catch (const Failure& failure) {
    return IlcAreaCheck{false, name + failure.cause()};
  }
  std::vector<IlcFields> records;
  for (const JamMessage& message : area.messages) {
    if (!isIlcRecord(message)) continue;
    if (std::optional<IlcFields> fields = parseIlcBody(message.text)) records.push_back(std::move(*fields));
  }
  std::vector<IlcEntry> entries = ilcEntries(records, wallClockMinutes(localNow()), records.size());
  std::string text = name + "found, " + std::to_string(area.messages.size()) + " messages, " +
                     std::to_string(entries.size()) + " InterBBS entries";
  if (!entries.empty()) {
    ListCells newest = ilcCells(entries.front());
    text += ", the newest " + harmless(entries.front().fields.user) + " of " + harmless(entries.front().fields.bbs) +
            " on " + std::string(newest[2].view()) + " " + std::string(newest[3].view());
  }
  if (!area.damage.empty()) return IlcAreaCheck{false, text + "; damaged: " + area.damage.front()};
  return IlcAreaCheck{true, text};
}


}  // namespace briskole
