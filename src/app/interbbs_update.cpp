#include "app/interbbs_update.h"

#include "app/output_fixes.h"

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

// A Unix time as this board's wall clock, for the records that carry one.
std::int64_t localWallClockMinutes(std::int64_t unixTime) { return wallClockMinutes(localWallTime(unixTime)); }

// The board's InterBBS area read now.
IlcRead readIlcArea(const IlcSettings& ilc) {
  JamArea area = readJamBase(
      ilc.area, [](const JamMessage& message) { return isIlcMessage(message) ? JamWant::text : JamWant::nothing; },
      kIlcReadLimits);
  return ilcRead(area, IlcClock{wallClockMinutes(localNow()), localWallClockMinutes});
}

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
  // A longer field would make the record unreadable to every reader.
  for (std::string* text : {&fields.user, &fields.bbs, &fields.location}) {
    if (text->size() > kIlcFieldMax) text->resize(kIlcFieldMax);
  }
  return ilcBody(fields) + "--- " + kIlcPid + "\r * Origin: " + fields.bbs + " (" + ilc.address + ")\r";
}

JamPost ilcPost(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller, const WallTime& local) {
  JamPost post;
  post.sender = kIlcSender;
  post.receiver = kIlcReceiver;
  post.subject = kIlcSubject;
  post.originAddress = ilc.address;
  post.pid = kIlcPid;
  post.text = ilcPostText(settings, ilc, caller, local);
  // JAM dates hold the writer's wall-clock time.
  post.dateWritten = static_cast<std::uint32_t>(wallClockMinutes(local) * 60 + local.second);
  return post;
}

void postCaller(const Settings& settings, const OwnSettings& own, const CallerRecord& caller,
                std::vector<std::string>& notices) {
  std::string name = pascalToString(caller.callerName);
  if (std::any_of(own.hide.begin(), own.hide.end(), [&](const std::string& h) { return sameIgnoringCase(name, h); })) {
    return;
  }
  std::time_t now = std::time(nullptr);
  JamPost post = ilcPost(settings, own.ilc, caller, localWallTime(now));
  try {
    withOutputFix([&] { appendJamMessage(own.ilc.area, post, static_cast<std::uint32_t>(now)); });
  } catch (const Failure& failure) {
    notices.push_back("the caller was not posted to the InterBBS area: " + failure.cause());
  }
}

std::array<std::string, 3> ilcListFiles(const Settings& settings, const IlcSettings& ilc,
                                        const std::array<std::optional<ListArt>, 3>& art,
                                        std::vector<std::string>& notices) {
  IlcRead read = readIlcArea(ilc);
  for (const std::string& damage : read.damage) notices.push_back(ilc.area + ": " + damage);
  if (std::string skipped = ilcSkipNotice(read.counts); !skipped.empty()) notices.push_back(ilc.area + ": " + skipped);
  std::vector<IlcEntry>& entries = read.entries;
  if (entries.size() > static_cast<std::size_t>(ilc.count)) entries.resize(static_cast<std::size_t>(ilc.count));
  std::array<std::string, 3> files;
  for (std::size_t form = 0; form < files.size(); ++form) {
    files[form] = ilcListFile(art[form], kArtForms[form], settings, entries);
  }
  return files;
}

std::optional<IlcAreaCheck> checkIlcArea(const IlcSettings& ilc) {
  if (ilc.area.empty()) return std::nullopt;
  std::string name = "InterBBS area " + ilc.area + ": ";
  IlcRead read;
  try {
    read = readIlcArea(ilc);
  } catch (const Failure& failure) {
    return IlcAreaCheck{false, name + failure.cause()};
  }
  std::string text = name + "found, " + ilcCountsText(read.counts);
  if (!read.entries.empty()) {
    const IlcEntry& newest = read.entries.front();
    ListCells cells = ilcCells(newest);
    text += ", the newest " + harmless(newest.fields.user) + " of " + harmless(newest.fields.bbs) + " on " +
            std::string(cells[2].view()) + " " + std::string(cells[3].view());
  }
  if (!read.damage.empty()) return IlcAreaCheck{false, text + "; damaged: " + read.damage.front()};
  return IlcAreaCheck{true, text};
}

}  // namespace briskole
