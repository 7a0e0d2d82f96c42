#pragma once
// The InterBBS last-caller records that boards of an FTN network post into
// their data echo, in the two forms boards send: ours, a message from
// "ibbslastcall" to "ALL", subject "ibbslastcall-data", whose text is
// ">>> BEGIN", seven fields each in rot47, and ">>> END", every line ended
// by CR; and the named one, from "IBBSLastCall", subject
// "IBBSLastCall-Data", "BEGIN", a rot47 line of field names and a rot47 line
// of their values, each "|"-separated, and "END". Every text of a record is
// another board's, and bounded before it is used.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"
#include "caller/jam_base.h"

namespace briskole {

inline constexpr char kIlcSender[] = "ibbslastcall";
inline constexpr char kIlcReceiver[] = "ALL";
inline constexpr char kIlcSubject[] = "ibbslastcall-data";

// A field of a record longer than this makes it unreadable.
inline constexpr std::size_t kIlcFieldMax = 80;
// A message text longer than this is no record (one is under 400 bytes)
// and is skipped unread.
inline constexpr std::size_t kIlcTextMax = 4 * 1024;

// Whether a message is an InterBBS record by its sender and subject, in
// either form (case aside).
bool isIlcMessage(const JamMessage& message);

// What a reader of the echo area reads of it: every record's text, within
// bounds that no message can push the newest records past.
inline constexpr JamLimits kIlcReadLimits{.records = std::size_t(-1), .textBytes = kIlcTextMax};

// Every byte 21h-7Eh becomes 21h + ((byte + 0Eh) mod 5Eh); every other byte
// stays. Applied twice it gives the text back.
std::string rot47(std::string_view text);

// The seven fields in the order they are sent.
struct IlcFields {
  std::string user;
  std::string bbs;
  std::string date;
  std::string time;
  std::string location;
  std::string system;
  std::string address;
  bool operator==(const IlcFields&) const = default;
};

// The record's text for `fields`, which hold no CR or LF.
std::string ilcBody(const IlcFields& fields);

enum class IlcFormat : std::uint8_t { sevenLines, namedFields };

// One record as a message carries it.
struct IlcRecord {
  IlcFields fields;  // the named form's: alias, bbs, "city, country", system
  IlcFormat format = IlcFormat::sevenLines;
  std::int64_t unixTime = 0;      // the named form's epoch
  std::uint32_t dateWritten = 0;  // the message's, the poster's clock; 0: none
  bool operator==(const IlcRecord&) const = default;
};

// The record of a message's text: the first block between "BEGIN" and
// "END" lines (lines ended by CR, LF or CR LF; ">" and blanks before the
// markers and the named form's lines are dropped) of seven lines, or of a
// line of names with "epoch", "alias" and "bbs" among them and a line of as
// many values, the epoch decimal. Nullopt for any other text, and for a
// field over kIlcFieldMax bytes.
std::optional<IlcRecord> parseIlcText(std::string_view text);

// The date and time of a post, local: "mm/dd/yy" and "hh:mma" / "hh:mmp".
std::string ilcDate(const WallTime& local);
std::string ilcTime(const WallTime& local);

// Minutes since 1 January 1970 of a wall-clock date and time in each order
// it can be read in: nullopt in an order where it is no date. A date is
// two numbers of one or two digits and a year of two (00-79 are
// 2000-2079, 80-99 are 1980-1999) or four, or a four-digit year first,
// then month and day; separated by "/", "-" or "." alike. A time is h:mm
// or hh:mm, optionally :ss, with a or p (12-hour; 12:05a is five past
// midnight) or without (24-hour).
struct IlcDateReadings {
  std::optional<std::int64_t> monthFirst;
  std::optional<std::int64_t> dayFirst;
};
IlcDateReadings ilcDateReadings(std::string_view date, std::string_view time);

// The date read without knowing the poster: month first where it can be,
// else day first.
std::optional<std::int64_t> ilcMinutes(std::string_view date, std::string_view time);

// The same for a wall-clock time from the system.
std::int64_t wallClockMinutes(const WallTime& local);

// One entry of the InterBBS list.
struct IlcEntry {
  IlcFields fields;
  std::int64_t minutes = 0;  // the wall-clock date and time of the call
  IlcFormat format = IlcFormat::sevenLines;
};

// What one read of an area found, for the run's notice and for CHECK.
struct IlcCounts {
  std::size_t messagesRead = 0;  // messages of the area looked at
  std::array<std::size_t, 2> entries{};  // listed or not, by IlcFormat
  // InterBBS messages skipped, and why.
  std::size_t tooLarge = 0;
  std::size_t unreadable = 0;  // no record, a field too long, a date that is none
  std::size_t ahead = 0;       // dated more than a day after now
  std::size_t repeated = 0;    // the same user, board and minute again
  // How the dates of the entries were read.
  std::size_t monthFirst = 0;
  std::size_t dayFirst = 0;
  std::size_t unixTimes = 0;
  // Reading stopped at its budget before the area's oldest message.
  bool budgetSpent = false;
  std::size_t skipped() const { return tooLarge + unreadable + ahead; }
};

// This board's clock, for the dates of records.
struct IlcClock {
  std::int64_t nowMinutes = 0;  // wall clock
  // A Unix time as this board's wall-clock minutes.
  std::int64_t (*wallClockOf)(std::int64_t unixTime) = nullptr;
};

// The entries of records read oldest first: each dated by its own date,
// newest first (by date and time, then the later post), every one
// readable, at most a day ahead of now, and each user, board and minute
// once. A date that reads in both orders takes the one closer to the
// message's DateWritten; without one, the order that board (by its
// address) is seen to use in the other records, else month first.
std::vector<IlcEntry> ilcEntries(const std::vector<IlcRecord>& oldestFirst, const IlcClock& clock,
                                 IlcCounts& counts);

// The entries of an area read with isIlcMessage and kIlcReadLimits, and
// what was found.
struct IlcRead {
  std::vector<IlcEntry> entries;
  IlcCounts counts;
  std::vector<std::string> damage;  // the area's
};
IlcRead ilcRead(const JamArea& area, const IlcClock& clock);

// The notice of a run whose read skipped messages, such as "skipped 3
// InterBBS messages: too large"; "" when none was.
std::string ilcSkipNotice(const IlcCounts& counts);
// The counts in a line, for CHECK.
std::string ilcCountsText(const IlcCounts& counts);

// A board of the network as its entries show it.
struct IlcBoard {
  std::string name;
  std::string address;
  std::string system;       // of its newest entry
  std::int64_t lastSeen = 0;  // minutes of its newest entry
  std::size_t callers = 0;    // its entries
  bool operator==(const IlcBoard&) const = default;
};

// Every board of `newestFirst` entries (one board: the same name and
// address, case aside; an entry without an address, as the named form
// sends, is of the board of its name), the one seen last first.
std::vector<IlcBoard> ilcBoards(const std::vector<IlcEntry>& newestFirst);

}  // namespace briskole
