#pragma once
// The board's part in the network's InterBBS last callers: the post of a
// new caller into the echo area, planned with the update and sent once the
// history names the caller, and the entries of every board's callers read
// from the area for the InterBBS list.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/update_steps.h"
#include "base/calendar.h"
#include "base/version.h"
#include "caller/caller_record.h"
#include "caller/ftn_packet.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "config/board_settings.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

inline constexpr char kIlcPid[] = "BRISKOLE " BRISKOLE_VERSION;

// The text of the message posted for `caller` at local time `now`: the
// record with the caller's texts and the board's name made harmless, then
// the tear line and the origin line, every line ended by CR.
std::string ilcPostText(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller,
                        const WallTime& now);

// The message posted for `caller` at local time `now`: the text of
// ilcPostText from the board's address, as every InterBBS record is sent,
// written at the board's wall-clock time.
JamPost ilcPost(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller, const WallTime& now);

// A post of this board's caller, as the update sends it: appended to the
// area, or, with ilcpkt=, dropped into the tosser's inbound as a packet.
struct IlcPost {
  JamPost message;
  std::uint32_t serialFloor = 0;  // the MSGID's serial is above it: the time of the post
  // As a packet: its bytes, made in the plan, the inbound, the route, and
  // the MSGID the packet carries and its serial, which names the packet in
  // the inbound; `packet` is empty for a post appended to the area, whose
  // MSGID the append finds.
  std::string packet{};
  std::string inbound{};
  PacketRoute route{};
  std::string msgid{};
  std::uint32_t serial = 0;
};

// The board's part of an update in its InterBBS area, planned at `now`.
struct IlcPlan {
  // The posts of the new callers, oldest first, once the history names
  // them; none for a board that does not post, for a hidden caller, or for
  // an area or inbound that can not take them (`steps` hears why).
  std::vector<IlcPost> posts;
  // The InterBBS list's entries, newest first, at most ilccount: the area
  // as it is, with the posts in as they will be once sent. None without
  // ilclist.
  std::vector<IlcEntry> entries;
  // The boards of every entry read, the one seen last first. None without
  // ilcboards.
  std::vector<IlcBoard> boards;
};
// `newCallers` are the callers new to the history, oldest first. Reads
// nothing but the area and, for packets, the names in the inbound, and
// writes nothing; the area is read once, for the list, the board directory
// and a packet's MSGID, and `steps` is told what was read (areaRead). A
// packet's MSGID takes a serial that neither the area nor a packet waiting
// in the inbound holds. Fails, with the cause, when the area of the list
// or the board directory can not be read.
IlcPlan planInterBbs(const BoardSettings& board, const std::vector<CallerRecord>& newCallers, std::time_t now,
                     UpdateSteps& steps);

// Sends `post`: appends it to `area` (failing as appendJamMessage does,
// with the fix of the area's directory), or drops its packet into its
// inbound (as dropPacket does). A packet whose name a file has taken since
// the plan (another board's, dropped into the same inbound) is made again
// with the next serial whose name is free.
void sendIlcPost(const std::string& area, const IlcPost& post);

// Where `post` goes, for the signal hold's name: the area, or the inbound.
const std::string& ilcPostPlace(const std::string& area, const IlcPost& post);

// The InterBBS messages of the board's area at `base`, read with
// isIlcMessage and kIlcReadLimits. Fails when the area is missing or can
// not be read.
JamArea readIlcMessages(const std::string& base);

// The area's messages read at `now` as its list shows them (the entries
// newest first, every one); with `posts`, as it will be once they are in,
// the last of them the area's newest message.
IlcRead ilcReadAt(JamArea area, std::time_t now, const std::vector<IlcPost>& posts = {});

// CHECK's line for the area read: what was found, and the newest entry.
std::string ilcAreaText(const std::string& base, const IlcRead& read);

}  // namespace briskole
