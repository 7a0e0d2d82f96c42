#include "app/interbbs_update.h"

#include "app/output_fixes.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/failure.h"
#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"

namespace briskole {
namespace {

std::tm localTime(std::time_t now) {
  // The program has one thread, so the shared result of localtime is safe.
  const std::tm* local = std::localtime(&now);
  return local != nullptr ? *local : std::tm{};
}

bool isIlcRecord(const JamMessage& message) { return message.subject == kIlcSubject; }

}  // namespace

std::string ilcPostText(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller,
                        const std::tm& now) {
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

JamPost ilcPost(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller, const std::tm& local) {
  JamPost post;
  post.sender = kIlcSender;
  post.receiver = kIlcReceiver;
  post.subject = kIlcSubject;
  post.originAddress = ilc.address;
  post.pid = kIlcPid;
  post.text = ilcPostText(settings, ilc, caller, local);
  // JAM dates hold the writer's wall-clock time.
  post.dateWritten = static_cast<std::uint32_t>(wallClockMinutes(local) * 60 + local.tm_sec);
  return post;
}

namespace {

// The post of `caller` at `now`; nullopt for a caller the board hides.
std::optional<IlcPost> plannedPost(const Settings& settings, const OwnSettings& own, const CallerRecord& caller,
                                   std::time_t now) {
  std::string name = pascalToString(caller.callerName);
  if (std::any_of(own.hide.begin(), own.hide.end(), [&](const std::string& h) { return sameIgnoringCase(name, h); })) {
    return std::nullopt;
  }
  return IlcPost{ilcPost(settings, own.ilc, caller, localTime(now)), static_cast<std::uint32_t>(now)};
}

}  // namespace

IlcPlan planInterBbs(const BoardSettings& board, const CallerRecord& caller, bool newCaller, std::time_t now,
                     UpdateSteps& steps) {
  const IlcSettings& ilc = board.own.ilc;
  IlcPlan plan;
  if (ilc.post) {
    if (newCaller) plan.post = plannedPost(board.settings, board.own, caller, now);
    // Judged whether there is a caller to post or not, so that CHECK tells
    // of an area that would refuse the next one.
    try {
      withOutputFix([&] { checkJamBaseTakesPosts(ilc.area); });
      if (plan.post) steps.postPlanned(caller);
    } catch (const Failure& failure) {
      steps.postRefused(failure.cause(), plan.post.has_value());
      plan.post.reset();
    }
  }
  if (ilc.list.empty()) return plan;
  IlcAreaRead read = readIlcArea(ilc.area);
  steps.areaRead(ilc.area, read, now);
  for (const std::string& damage : read.area.damage) steps.notice(ilc.area + ": " + damage);
  if (plan.post) {
    if (std::optional<IlcFields> fields = parseIlcBody(plan.post->message.text)) read.records.push_back(std::move(*fields));
  }
  plan.entries = ilcListEntries(read.records, now, static_cast<std::size_t>(ilc.count));
  return plan;
}

void sendIlcPost(const std::string& area, const IlcPost& post) {
  withOutputFix([&] { appendJamMessage(area, post.message, post.serialFloor); });
}

IlcAreaRead readIlcArea(const std::string& base) {
  IlcAreaRead read;
  read.area = readJamBase(base, isIlcRecord);
  for (const JamMessage& message : read.area.messages) {
    if (!isIlcRecord(message)) continue;
    if (std::optional<IlcFields> fields = parseIlcBody(message.text)) read.records.push_back(std::move(*fields));
  }
  return read;
}

std::vector<IlcEntry> ilcListEntries(const std::vector<IlcFields>& records, std::time_t now, std::size_t count) {
  return ilcEntries(records, wallClockMinutes(localTime(now)), count);
}

std::string ilcAreaText(const std::string& base, const IlcAreaRead& read, std::time_t now) {
  std::vector<IlcEntry> entries = ilcListEntries(read.records, now, read.records.size());
  std::string text = "InterBBS area " + base + ": found, " + std::to_string(read.area.messages.size()) +
                     " messages, " + std::to_string(entries.size()) + " InterBBS entries";
  if (!entries.empty()) {
    IlcCells newest = ilcCells(entries.front());
    text += ", the newest " + harmless(entries.front().fields.user) + " of " + harmless(entries.front().fields.bbs) +
            " on " + newest[2] + " " + newest[3];
  }
  return text;
}

}  // namespace briskole
