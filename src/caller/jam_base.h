#pragma once
// A JAM message base (the four files <base>.jhr, .jdt, .jdx, .jlr a tosser
// keeps for an echo area): reading its newest messages, within bounds, and
// appending one message as JAM writers do.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace briskole {

inline constexpr std::uint32_t kJamLocal = 0x00000001;
inline constexpr std::uint32_t kJamSent = 0x00000010;
inline constexpr std::uint32_t kJamTypeEcho = 0x01000000;
inline constexpr std::uint32_t kJamDeleted = 0x80000000;

inline constexpr std::size_t kJamBaseHeaderSize = 1024;
inline constexpr std::size_t kJamMessageHeaderSize = 76;

// JAM's CRC-32 of `text` with A-Z lowered: polynomial EDB88320h, start
// FFFFFFFFh, no final inversion.
std::uint32_t jamCrc(std::string_view text);

enum class JamFile { header, text, index };

// Where the bytes of a base come from: its files, or a test's bytes.
class JamSource {
 public:
  virtual ~JamSource() = default;
  virtual std::uint64_t size(JamFile file) = 0;
  // Up to `size` bytes at `offset`, fewer only at the end.
  virtual std::size_t read(JamFile file, std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// A base held in memory: the bytes of its .jhr, .jdt and .jdx.
class JamBytes : public JamSource {
 public:
  JamBytes(std::string header, std::string text, std::string index)
      : files_{std::move(header), std::move(text), std::move(index)} {}
  std::uint64_t size(JamFile file) override { return files_[static_cast<int>(file)].size(); }
  std::size_t read(JamFile file, std::uint64_t offset, char* buffer, std::size_t size) override {
    const std::string& bytes = files_[static_cast<int>(file)];
    if (offset >= bytes.size()) return 0;
    return bytes.copy(buffer, size, static_cast<std::size_t>(offset));
  }

 private:
  std::string files_[3];
};

struct JamMessage {
  std::uint32_t number = 0;
  std::uint32_t attribute = 0;
  std::uint32_t dateWritten = 0;
  std::string sender;
  std::string receiver;
  std::string subject;
  std::string msgid;
  std::string text;  // empty unless asked for
};

// What a reader wants of a message, told from its number, attributes, date,
// sender and subject (the other texts are filled in for a message kept).
enum class JamWant {
  nothing,  // counted as looked at, not kept
  header,   // kept without its text
  text,     // kept with its text
};
using JamWanted = std::function<JamWant(const JamMessage&)>;

struct JamLimits {
  std::size_t records = 1000;               // the newest index records looked at
  std::size_t messages = 1000;              // the newest messages kept with their text
  std::size_t readBytes = 4 * 1024 * 1024;  // headers, subfields and texts read in all
  std::size_t subfieldBytes = 64 * 1024;    // of one message; one with more is skipped
  std::size_t textBytes = 4 * 1024;         // of one text wanted; a longer one is skipped unread
};

struct JamArea {
  std::uint32_t activeMsgs = 0;  // as the base header says
  std::uint32_t indexRecords = 0;
  // The messages kept, oldest first, among the newest looked at.
  std::vector<JamMessage> messages;
  // Messages not marked deleted whose header was read, kept or not.
  std::size_t looked = 0;
  // Messages skipped without being read whole: subfields over the bound,
  // or a wanted text over its bound. They use none of the read budget but
  // their header.
  std::size_t tooLarge = 0;
  // What was found broken, one line each; the messages it hit are left out.
  std::vector<std::string> damage;
  // Reading stopped at limits.readBytes, before the oldest record.
  bool budgetSpent = false;
};

// The files of the base at `base` (the path without extension) that a
// reader and a post open: its .jhr, .jdt and .jdx, in that order.
std::array<std::string, 3> jamBaseFiles(const std::string& base);

// Reads the base from `source`, newest first: within `limits`, each message
// not marked deleted as `wanted` says. Never fails on bad bytes: a base
// header that is no JAM header gives no messages and a line in `damage`.
JamArea readJamArea(JamSource& source, const JamWanted& wanted, const JamLimits& limits = {});

// Reads the base at `base` (the path without extension; the files are found
// by the case rule) without writing to it. Fails with the cause when a file
// is missing or can not be read.
JamArea readJamBase(const std::string& base, const JamWanted& wanted, const JamLimits& limits = {});

// The MSGID of a message of `address`: "<address> <8 hex digits>".
std::string ftnMsgid(std::string_view address, std::uint32_t serial);

// The serial of the next MSGID of `address`: at least `floor` and above
// that of every MSGID of that address among `messages`, as far as there
// is room; never one of theirs, nor one of `taken` (the serials of the
// board's packets still waiting for the tosser).
std::uint32_t nextMsgidSerial(const std::vector<JamMessage>& messages, std::string_view address,
                              std::uint32_t floor, const std::vector<std::uint32_t>& taken = {});

// One message to append.
struct JamPost {
  std::string sender;
  std::string receiver;
  std::string subject;
  std::string originAddress;  // OADDRESS, also the front of the MSGID
  std::string pid;
  std::string text;           // lines ended by CR
  std::uint32_t dateWritten = 0;
  std::uint32_t attribute = kJamLocal | kJamTypeEcho;
};

// How long a post waits for the base's lock: well under the 10 s that
// tossers wait for it.
inline constexpr std::chrono::milliseconds kJamLockWait{2000};

// Appends `post` to the existing base at `base` under the lock on byte 0
// of its .jhr: the text to .jdt, the header with its subfields (OADDRESS,
// SENDERNAME, RECEIVERNAME, SUBJECT, MSGID, PID) to .jhr, the index record
// to .jdx, then the base header's ActiveMsgs and ModCounter. The MSGID is
// ftnMsgid(originAddress, nextMsgidSerial(the newest messages, originAddress,
// serialFloor)).
// Returns the MSGID. Fails with the cause, leaving the files as they were,
// when a file is missing, the base is damaged, the lock stays taken or a
// write fails.
// Fails, as appendJamMessage does when it opens the base, when one of the
// files a post writes is missing or can not be opened for writing; opens
// them, writes nothing and closes them again.
void checkJamBaseTakesPosts(const std::string& base);

std::string appendJamMessage(const std::string& base, const JamPost& post, std::uint32_t serialFloor,
                             std::chrono::milliseconds lockWait = kJamLockWait);

}  // namespace briskole
