#include "app/interbbs_update.h"

#include <algorithm>

#include "app/output_fixes.h"
#include "app/packet_drop.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"
#include "caller/ftn_packet.h"

namespace briskole {
namespace {

// A Unix time as this board's wall clock, for the records that carry one.
std::int64_t localWallClockMinutes(std::int64_t unixTime) { return wallClockMinutes(localWallTime(unixTime)); }

// The post of `caller` at `now`; nullopt for a caller the board hides.
std::optional<IlcPost> plannedPost(const Settings& settings, const OwnSettings& own, const CallerRecord& caller,
                                   std::time_t now) {
  std::string name = pascalToString(caller.callerName);
  if (std::any_of(own.hide.begin(), own.hide.end(), [&](const std::string& h) { return sameIgnoringCase(name, h); })) {
    return std::nullopt;
  }
  return IlcPost{ilcPost(settings, own.ilc, caller, localWallTime(now)), static_cast<std::uint32_t>(now)};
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

IlcPlan planInterBbs(const BoardSettings& board, const std::vector<CallerRecord>& newCallers, std::time_t now,
                     UpdateSteps& steps) {
  const IlcSettings& ilc = board.own.ilc;
  const bool byPacket = !ilc.packet.empty();
  const bool listed = showsIlcArea(ilc);
  IlcPlan plan;
  // The caller of each post, in the same order.
  std::vector<const CallerRecord*> posted;
  bool postable = false;
  if (ilc.post) {
    for (const CallerRecord& caller : newCallers) {
      if (std::optional<IlcPost> post = plannedPost(board.settings, board.own, caller, now)) {
        plan.posts.push_back(std::move(*post));
        posted.push_back(&caller);
      }
    }
    // Judged whether there is a caller to post or not, so that CHECK tells
    // of an area or an inbound that would refuse the next one.
    try {
      if (byPacket) {
        checkPacketDrop(ilc.packet);
      } else {
        withOutputFix([&] { checkJamBaseTakesPosts(ilc.area); });
      }
      postable = true;
    } catch (const Failure& failure) {
      steps.postRefused(failure.cause(), !plan.posts.empty());
      plan.posts.clear();
    }
  }
  auto tellPosts = [&] {
    for (std::size_t i = 0; i < plan.posts.size(); ++i) steps.postPlanned(*posted[i], plan.posts[i]);
  };
  // A packet's MSGID is told from the area's messages and the packets
  // waiting in the inbound: the tosser drops a message whose MSGID it has
  // seen as a duplicate. The inbound is looked at first, since the tosser
  // takes a packet away only once its message is in the area: a serial in
  // use is seen in one or the other.
  bool forPacket = postable && byPacket;
  std::vector<std::uint32_t> waiting;
  if (forPacket) {
    try {
      waiting = waitingPacketSerials(ilc.packet);
    } catch (const Failure& failure) {
      steps.postRefused(failure.cause(), !plan.posts.empty());
      plan.posts.clear();
      forPacket = false;
    }
  }
  if (!listed && !forPacket) {
    tellPosts();
    return plan;
  }
  JamArea area;
  try {
    area = readIlcMessages(ilc.area);
  } catch (const Failure& failure) {
    if (listed) throw;
    steps.postRefused(failure.cause(), !plan.posts.empty());
    plan.posts.clear();
    return plan;
  }
  if (byPacket) {
    // The settings took the tosser's address as one.
    const PacketRoute route{ilc.packetTag, *parseFtnAddress(ilc.packetTo), ilc.packetPassword};
    // Each packet of the update takes a serial above the one before.
    std::uint32_t floor = 0;
    for (IlcPost& post : plan.posts) {
      post.serial = nextMsgidSerial(area.messages, ilc.address, std::max(post.serialFloor, floor), waiting);
      floor = post.serial + 1;
      post.msgid = ftnMsgid(ilc.address, post.serial);
      post.inbound = ilc.packet;
      post.route = route;
      post.packet = ftnPacket(post.message, route, post.serial);
    }
  }
  IlcRead read = ilcReadAt(std::move(area), now, plan.posts);
  steps.areaRead(ilc.area, read, !plan.posts.empty());
  tellPosts();
  if (!ilc.boards.empty()) plan.boards = ilcBoards(read.entries);
  if (!ilc.list.empty()) {
    plan.entries = std::move(read.entries);
    const auto count = static_cast<std::size_t>(ilc.count);
    if (plan.entries.size() > count) plan.entries.resize(count);
  }
  return plan;
}

void sendIlcPost(const std::string& area, const IlcPost& post) {
  if (!post.packet.empty()) {
    std::uint32_t serial = post.serial;
    std::string again;
    std::string_view packet = post.packet;
    // Each name taken is a serial in use; the bound holds whoever plants
    // names in the inbound to a few tries.
    constexpr int kTries = 16;
    for (int tries = 1; !dropPacket(post.inbound, post.message.originAddress, serial, packet); ++tries) {
      if (tries == kTries) {
        fail(post.inbound, "drop a packet into", "the names of " + std::to_string(kTries) +
                                                     " serials in a row were taken by other files");
      }
      again = ftnPacket(post.message, post.route, ++serial);
      packet = again;
    }
    return;
  }
  withOutputFix([&] { appendJamMessage(area, post.message, post.serialFloor); });
}

const std::string& ilcPostPlace(const std::string& area, const IlcPost& post) {
  return post.packet.empty() ? area : post.inbound;
}

JamArea readIlcMessages(const std::string& base) {
  return readJamBase(
      base, [](const JamMessage& message) { return isIlcMessage(message) ? JamWant::text : JamWant::nothing; },
      kIlcReadLimits);
}

IlcRead ilcReadAt(JamArea area, std::time_t now, const std::vector<IlcPost>& posts) {
  for (const IlcPost& ilcPost : posts) {
    // The newest messages, as the area holds them once the posts are in.
    const JamPost& post = ilcPost.message;
    JamMessage& posted = area.messages.emplace_back();
    posted.attribute = post.attribute;
    posted.dateWritten = post.dateWritten;
    posted.sender = post.sender;
    posted.receiver = post.receiver;
    posted.subject = post.subject;
    posted.text = post.text;
  }
  return ilcRead(area, IlcClock{wallClockMinutes(localWallTime(now)), localWallClockMinutes});
}

std::string ilcAreaText(const std::string& base, const IlcRead& read) {
  std::string text = "InterBBS area " + base + ": found, " + ilcCountsText(read.counts);
  if (!read.entries.empty()) {
    const IlcEntry& newest = read.entries.front();
    ListCells cells = ilcCells(newest);
    text += ", the newest " + harmless(newest.fields.user) + " of " + harmless(newest.fields.bbs) + " on " +
            std::string(cells[2].view()) + " " + std::string(cells[3].view());
  }
  return text;
}

}  // namespace briskole
