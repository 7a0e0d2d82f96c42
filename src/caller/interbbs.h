#pragma once
// The InterBBS last-caller record that boards of an FTN network post into
// their data echo: a message from "ibbslastcall" to "ALL", subject
// "ibbslastcall-data", whose text is ">>> BEGIN", seven fields each in
// rot47, and ">>> END", every line ended by CR.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar.h"

namespace briskole {

inline constexpr char kIlcSender[] = "ibbslastcall";
inline constexpr char kIlcReceiver[] = "ALL";
inline constexpr char kIlcSubject[] = "ibbslastcall-data";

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

// The fields of the first ">>> BEGIN" ... ">>> END" block of `text` (lines
// ended by CR, LF or CR LF), when it holds exactly seven lines.
std::optional<IlcFields> parseIlcBody(std::string_view text);

// The date and time of a post, local: "mm/dd/yy" and "hh:mma" / "hh:mmp".
std::string ilcDate(const WallTime& local);
std::string ilcTime(const WallTime& local);

// Minutes since 1 January 1970 of a wall-clock date and time, for ordering.
// The date is read as dd/mm/yy when its first number is over 12, else as
// mm/dd/yy; years 00-79 are 2000-2079, 80-99 are 1980-1999. The time is
// h:mm or hh:mm with a or p (12-hour; 12:05a is five past midnight), or
// 24-hour without. Nullopt when either can not be read.
std::optional<std::int64_t> ilcMinutes(std::string_view date, std::string_view time);

// The same for a wall-clock time from the system.
std::int64_t wallClockMinutes(const WallTime& local);

// One entry of the InterBBS list.
struct IlcEntry {
  IlcFields fields;
  std::int64_t minutes = 0;  // ilcMinutes of its date and time
};

// The entries to list from records oldest first: those with a readable date
// and time no more than a day after `nowMinutes`, each user, board, date and
// time once, newest first (by date and time, then by position), at most
// `count`.
std::vector<IlcEntry> ilcEntries(const std::vector<IlcFields>& oldestFirst, std::int64_t nowMinutes,
                                 std::size_t count);

}  // namespace briskole
