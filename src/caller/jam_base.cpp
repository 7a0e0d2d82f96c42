/*
 * Reads messages from a JAM message base and appends new ones to it, across its three files:
 * headers, texts and an index. A read walks the index from the newest record back through a block
 * cache, within the caller's limits, and notes damaged messages in the result instead of stopping
 * at them. A post locks the header file first, runs the same reader over the newest messages to
 * find a free MSGID serial, appends to the three files and updates the base header last. What
 * makes a base unusable is thrown as a Failure, except that readJamArea reports a bad base header
 * as damage.
 */
#include "caller/jam_base.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "base/failure.h"
#include "base/files.h"
#include "base/hex_digits.h"
#include "base/little_endian.h"

namespace briskole {
namespace {

constexpr char kSignature[4] = {'J', 'A', 'M', '\0'};
// Marks an index record without a message and a CRC that isn't there, and is also the bound for
// what a 32-bit offset can hold.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// The CRC of the receiver's name, then the offset of the message header in the .jhr, 4 bytes each.
constexpr std::size_t kIndexRecordSize = 8;
// The id in the first 2 bytes, 2 more that a post leaves zero, then the length of the data in 4.
constexpr std::size_t kSubfieldHeadSize = 8;
// The damage lines kept; a base broken everywhere says so in a few lines.
constexpr std::size_t kDamageLinesMax = 5;

enum Subfield : std::uint16_t {
  kOAddress = 0,
  kSenderName = 2,
  kReceiverName = 3,
  kMsgId = 4,
  kSubject = 6,
  kPid = 7,
};

// Offsets in the base header and in a message header.
constexpr std::size_t kBaseModCounter = 8;
// Must directly follow the mod counter: a post writes the two together, as 8 bytes from
// kBaseModCounter.
constexpr std::size_t kBaseActiveMsgs = 12;
// The number of the message at index record 0; record i belongs to this number plus i.
constexpr std::size_t kBaseMsgNum = 20;
constexpr std::size_t kHeadSubfieldLen = 8;
constexpr std::size_t kHeadMsgIdCrc = 16;
constexpr std::size_t kHeadReplyCrc = 20;
constexpr std::size_t kHeadDateWritten = 36;
constexpr std::size_t kHeadMessageNumber = 48;
constexpr std::size_t kHeadAttribute = 52;
constexpr std::size_t kHeadTxtOffset = 60;
constexpr std::size_t kHeadTxtLen = 64;
constexpr std::size_t kHeadPasswordCrc = 68;

std::string le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  putLe32(bytes.data(), value);
  return bytes;
}

// Compares 4 bytes, the closing zero included, so p must have that many; callers check the length
// they read first.
bool hasSignature(const char* p) { return std::equal(kSignature, kSignature + 4, p); }

std::string hex(std::uint64_t value) {
  char text[20];
  // 16 digits, the h and the closing zero take 18 bytes, so the largest value fits.
  std::snprintf(text, sizeof text, "%llXh", static_cast<unsigned long long>(value));
  return text;
}

class Damage {
 public:
  explicit Damage(std::vector<std::string>& lines) : lines_(lines) {}
  void add(std::string line) {
    // Counts on past the five lines kept, so that the number left out is known.
    if (++count_ <= kDamageLinesMax) lines_.push_back(std::move(line));
  }
  ~Damage() {
    if (count_ > kDamageLinesMax) {
      lines_.push_back("and " + std::to_string(count_ - kDamageLinesMax) + " more damaged messages");
    }
  }

 private:
  std::vector<std::string>& lines_;
  std::size_t count_ = 0;
};

// The subfields a reader looks at, in place.
struct Subfields {
  std::string_view sender, receiver, subject, msgid;
};

// Reads a message's subfields; false when one overruns them.
bool readSubfields(std::string_view bytes, Subfields& found) {
  while (!bytes.empty()) {
    // What is left can't hold a head, so stray bytes after the last subfield also make the whole
    // set false.
    if (bytes.size() < kSubfieldHeadSize) return false;
    std::uint16_t id = readLe16(bytes.data());
    std::uint32_t length = readLe32(bytes.data() + 4);
    bytes.remove_prefix(kSubfieldHeadSize);
    // Compared with what is left after the head, so a huge length can't overflow a sum: a length
    // of 5 with 4 bytes left is refused.
    if (length > bytes.size()) return false;
    std::string_view data = bytes.substr(0, length);
    bytes.remove_prefix(length);
    // The views point into the caller's bytes and live no longer than those. When an id comes
    // twice the later one counts; other ids are stepped over by their length.
    switch (id) {
      case kSenderName: found.sender = data; break;
      case kReceiverName: found.receiver = data; break;
      case kSubject: found.subject = data; break;
      case kMsgId: found.msgid = data; break;
      default: break;
    }
  }
  return true;
}

class FilesSource : public JamSource {
 public:
  // Borrows the handles, which must outlive the source. The value of JamFile is the index, so the
  // order here has to match it.
  FilesSource(FileHandle& header, FileHandle& text, FileHandle& index) : files_{&header, &text, &index} {}
  std::uint64_t size(JamFile file) override { return fileSize(*files_[static_cast<int>(file)]); }
  std::size_t read(JamFile file, std::uint64_t offset, char* buffer, std::size_t size) override {
    return readAt(*files_[static_cast<int>(file)], offset, buffer, size);
  }

 private:
  std::array<FileHandle*, 3> files_;
};

// Reads a base's small pieces out of one block a file: the newest messages
// sit together at the ends of the files, and a reader that goes back
// through them from the newest would otherwise make three small reads a
// message. A piece near the one read before (a record's text among
// records, a header) comes with the block of bytes before it; one far from
// it (a record's text among other traffic's) is read alone.
class ReadAhead {
 public:
  explicit ReadAhead(JamSource& source) : source_(source) {}
  std::size_t read(JamFile file, std::uint64_t offset, char* buffer, std::size_t size) {
    // Goes past the block and leaves it as it is, so a large piece doesn't push out the small ones
    // around it.
    if (size > kViewMost) return source_.read(file, offset, buffer, size);
    std::string_view got = view(file, offset, size);
    std::copy(got.begin(), got.end(), buffer);
    return got.size();
  }
  // The same bytes in place, valid until the next read of `file`; for at
  // most kViewMost bytes.
  std::string_view view(JamFile file, std::uint64_t offset, std::size_t size) {
    Block& block = blocks_[static_cast<int>(file)];
    if (offset < block.start || offset + size > block.start + block.size) {
      // The distance to the last piece asked for, taken from the larger offset as the numbers are
      // unsigned.
      const std::uint64_t gap = offset > block.last ? offset - block.last : block.last - offset;
      const std::uint64_t end = offset + size + (gap < kNear ? kAfter : 0);
      // A near piece gets a block that ends 8 KiB after it. For 8 index bytes at 99,992 after a
      // read at 100,000, the end is 108,192 and the start 42,656, so the 7,167 records before it
      // need no further read. As kViewMost and kAfter together are less than kBlock, the block
      // starts at or before the piece.
      block.start = gap >= kNear ? offset : end > kBlock ? end - kBlock : 0;
      if (!block.bytes) block.bytes = std::make_unique_for_overwrite<char[]>(kBlock);
      // Less than asked for at the end of the file; the bytes of the buffer past block.size are
      // not set.
      block.size = source_.read(file, block.start, block.bytes.get(), gap >= kNear ? size : kBlock);
    }
    block.last = offset;
    if (offset < block.start || offset >= block.start + block.size) return {};
    // Cuts the piece at the end of the block, so a caller sees a short read by its size, as from
    // the source.
    std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.start + block.size - offset));
    return {block.bytes.get() + (offset - block.start), got};
  }
  static constexpr std::size_t kViewMost = 16 * 1024;

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  // Room after the piece asked for, for a header's subfields.
  static constexpr std::size_t kAfter = 8 * 1024;
  // Nearer than this, a block serves several pieces.
  static constexpr std::uint64_t kNear = kBlock / 8;
  struct Block {
    std::uint64_t start = 0;
    std::size_t size = 0;
    // Far from the offsets a base has, so the first read of a file fetches just its piece.
    std::uint64_t last = std::uint64_t(-1) / 2;
    std::unique_ptr<char[]> bytes;
  };
  JamSource& source_;
  // One for each file, so that turning from index to header to text and back doesn't discard what
  // was read ahead.
  Block blocks_[3];
};

// The newest messages looked at for the serials of a board's MSGIDs.
constexpr std::size_t kSerialRecords = 1000;

// In the order of JamFile and of the handle arrays below, which are indexed alike.
constexpr const char* kExtensions[] = {".jhr", ".jdt", ".jdx"};

[[noreturn]] void failNoArea(const std::string& base, const char* extension) {
  fail(base + extension, "open",
       "no such file: the echo area does not exist (the tosser's configuration creates it)");
}

}  // namespace

// CRC-32 with the reflected polynomial, started at all ones and without the usual inversion at the
// end. A to Z are lowered first, so Jane and JANE agree; bytes from 80h up go in as they are.
// Empty text gives FFFFFFFFh.
std::uint32_t jamCrc(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    crc ^= byte;
    // The bracket is all ones when the low bit is set and zero otherwise, which applies the
    // polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

std::string ftnMsgid(std::string_view address, std::uint32_t serial) {
  return std::string(address) + " " + serialDigits(serial);
}

std::uint32_t nextMsgidSerial(const std::vector<JamMessage>& messages, std::string_view address,
                              std::uint32_t floor, const std::vector<std::uint32_t>& taken) {
  // The blank keeps 21:1/10 from matching the MSGIDs of 21:1/100.
  const std::string prefix = std::string(address) + " ";
  std::vector<std::uint32_t> seen;
  for (const JamMessage& message : messages) {
    if (!std::string_view(message.msgid).starts_with(prefix)) continue;
    if (std::optional<std::uint32_t> serial = serialOfDigits(std::string_view(message.msgid).substr(prefix.size()))) {
      seen.push_back(*serial);
    }
  }
  // The serial after every one this board wrote: the tosser takes a
  // repeated MSGID for a duplicate and drops the message. Nothing is above
  // FFFFFFFFh, which anyone can put in a MSGID of this address: the next
  // free serial then.
  std::uint32_t serial = floor;
  for (std::uint32_t s : seen) {
    // With a floor of 5 and 3, 7 and FFFFFFFFh seen, 7 raises the serial to 8 and the others
    // change nothing. If 8 is in taken, the search below gives 9; past FFFFFFFFh it goes on from
    // 0.
    if (s >= serial && s != 0xFFFFFFFF) serial = s + 1;
  }
  auto inUse = [&](std::uint32_t s) {
    return std::find(seen.begin(), seen.end(), s) != seen.end() ||
           std::find(taken.begin(), taken.end(), s) != taken.end();
  };
  while (inUse(serial)) ++serial;
  return serial;
}

// Returns the messages oldest first. An empty wanted keeps the headers of all that can be read,
// without text. When a limit is reached, what was gathered so far is still returned.
JamArea readJamArea(JamSource& source, const JamWanted& wanted, const JamLimits& limits) {
  JamArea area;
  Damage damage(area.damage);
  ReadAhead files(source);
  char base[kJamBaseHeaderSize];
  // The length is tested before the signature, since after a short read the rest of base is not
  // set.
  if (files.read(JamFile::header, 0, base, sizeof base) != sizeof base || !hasSignature(base)) {
    damage.add("the .jhr does not start with a JAM base header");
    return area;
  }
  area.activeMsgs = readLe32(base + kBaseActiveMsgs);
  std::uint32_t baseNumber = readLe32(base + kBaseMsgNum);
  const std::uint64_t headerSize = source.size(JamFile::header);
  const std::uint64_t textSize = source.size(JamFile::text);
  const std::uint64_t indexSize = source.size(JamFile::index);
  // Noted, but the whole records before it are still read: 20 bytes are two records and 4 bytes
  // over.
  if (indexSize % kIndexRecordSize != 0) damage.add("the .jdx ends in a part record");
  std::uint64_t records = std::min<std::uint64_t>(indexSize / kIndexRecordSize, kNone);
  area.indexRecords = static_cast<std::uint32_t>(records);
  // With 5000 records and a limit of 1000 the walk goes from 4999 down to 4000.
  std::uint64_t first = records > limits.records ? records - limits.records : 0;
  // Only what is read counts: a message skipped unread costs its header.
  std::size_t budget = limits.readBytes;
  auto spend = [&](std::size_t bytes) {
    // Takes the whole amount or none of it; a refusal ends the walk, so older messages are not
    // tried.
    if (bytes > budget) {
      area.budgetSpent = true;
      return false;
    }
    budget -= bytes;
    return true;
  };
  // Only messages with text count towards limits.messages; those kept as headers are bounded by
  // the records and the budget.
  std::size_t withText = 0;

  // Newest first, so that the bounds keep the newest messages.
  for (std::uint64_t i = records; i-- > first && withText < limits.messages;) {
    char record[kIndexRecordSize];
    if (files.read(JamFile::index, i * kIndexRecordSize, record, sizeof record) != sizeof record) break;
    std::uint32_t offset = readLe32(record + 4);
    if (offset == kNone) continue;  // a number with no message
    char head[kJamMessageHeaderSize];
    // Named by the place in the index, as the number in the header can't be relied on when the
    // header is what is damaged.
    auto where = [&] { return "message " + std::to_string(baseNumber + i); };
    if (!spend(sizeof head)) break;
    // The order matters: the range is checked before the read and the signature after a full one.
    // The sum is made in 64 bits, since an offset close to 4 GiB would wrap in 32 and pass.
    if (offset < kJamBaseHeaderSize || offset + std::uint64_t{kJamMessageHeaderSize} > headerSize ||
        files.read(JamFile::header, offset, head, sizeof head) != sizeof head || !hasSignature(head)) {
      damage.add(where() + ": no message header at .jhr offset " + hex(offset));
      continue;
    }
    JamMessage message;
    message.number = readLe32(head + kHeadMessageNumber);
    message.attribute = readLe32(head + kHeadAttribute);
    message.dateWritten = readLe32(head + kHeadDateWritten);
    // Skipped before it counts as looked at, though its header is already paid for.
    if ((message.attribute & kJamDeleted) != 0) continue;
    std::uint32_t subfieldLen = readLe32(head + kHeadSubfieldLen);
    if (offset + std::uint64_t{kJamMessageHeaderSize} + subfieldLen > headerSize) {
      damage.add(where() + ": its subfields (" + std::to_string(subfieldLen) + " bytes) run past the .jhr");
      continue;
    }
    if (subfieldLen > limits.subfieldBytes) {
      ++area.tooLarge;
      continue;
    }
    if (!spend(subfieldLen)) break;
    std::string_view subfields;
    // Must live as long as subfields, which may point into it. In the other case they point into
    // the header block, so the strings below are copied out before the next header read.
    std::string large;
    if (subfieldLen <= ReadAhead::kViewMost) {
      subfields = files.view(JamFile::header, offset + kJamMessageHeaderSize, subfieldLen);
    } else {
      large.resize(subfieldLen);
      // Shrinks to what was read, so a short read fails the size check below.
      large.resize(files.read(JamFile::header, offset + kJamMessageHeaderSize, large.data(), subfieldLen));
      subfields = large;
    }
    Subfields found;
    if (subfields.size() != subfieldLen || !readSubfields(subfields, found)) {
      damage.add(where() + ": a subfield runs past the message's subfields");
      continue;
    }
    ++area.looked;
    // The sender and the subject tell a reader what it wants; the rest is
    // made only for the messages kept.
    message.sender = found.sender;
    message.subject = found.subject;
    // The filter sees the number, attribute, date, sender and subject; receiver, MSGID and text
    // are still empty.
    JamWant want = wanted ? wanted(message) : JamWant::header;
    if (want == JamWant::nothing) continue;
    message.receiver = found.receiver;
    message.msgid = found.msgid;
    if (want == JamWant::text) {
      std::uint32_t textOffset = readLe32(head + kHeadTxtOffset);
      std::uint32_t textLen = readLe32(head + kHeadTxtLen);
      // Checked before the text is sized, so a false length in a damaged header doesn't lead to a
      // large allocation.
      if (std::uint64_t{textOffset} + textLen > textSize) {
        damage.add(where() + ": its text runs past the .jdt");
        continue;
      }
      if (textLen > limits.textBytes) {
        ++area.tooLarge;
        continue;
      }
      if (!spend(textLen)) break;
      message.text.resize(textLen);
      if (files.read(JamFile::text, textOffset, message.text.data(), textLen) != textLen) {
        damage.add(where() + ": its text could not be read whole");
        continue;
      }
      ++withText;
    }
    area.messages.push_back(std::move(message));
  }
  std::reverse(area.messages.begin(), area.messages.end());
  return area;
}

std::array<std::string, 3> jamBaseFiles(const std::string& base) {
  return {base + kExtensions[0], base + kExtensions[1], base + kExtensions[2]};
}

JamArea readJamBase(const std::string& base, const JamWanted& wanted, const JamLimits& limits) {
  FileHandle files[3];
  const std::array<std::string, 3> names = jamBaseFiles(base);
  for (int i = 0; i < 3; ++i) {
    if (openForReading(names[i], files[i]) != LookupResult::opened) failNoArea(base, kExtensions[i]);
  }
  // Takes no lock. The source refers to the handles, so they are closed after the read.
  FilesSource source(files[0], files[1], files[2]);
  JamArea area = readJamArea(source, wanted, limits);
  for (FileHandle& file : files) file.close();
  return area;
}

namespace {

// Opens the .jhr, .jdt and .jdx of `base` for a post.
void openForPost(const std::string& base, FileHandle (&files)[3]) {
  const std::array<std::string, 3> names = jamBaseFiles(base);
  for (int i = 0; i < 3; ++i) {
    if (!openForUpdate(names[i], files[i])) failNoArea(base, kExtensions[i]);
  }
}

}  // namespace

// Opens the three files for update as a post would and writes nothing. It neither takes the lock
// nor looks at the base header, so a post can still fail afterwards.
void checkJamBaseTakesPosts(const std::string& base) {
  FileHandle files[3];
  openForPost(base, files);
  for (FileHandle& file : files) file.close();
}

std::string appendJamMessage(const std::string& base, const JamPost& post, std::uint32_t serialFloor,
                             std::chrono::milliseconds lockWait) {
  FileHandle files[3];
  openForPost(base, files);
  FileHandle& jhr = files[0];
  FileHandle& jdt = files[1];
  FileHandle& jdx = files[2];
  // Held from before the first read until the base header is written, so that two posters using
  // this lock can't take the same offsets, message number or serial.
  if (!lockFirstByte(jhr, lockWait)) {
    fail(jhr.path(), "lock", "another program has held the base's lock for " +
                                 std::to_string(lockWait.count() / 1000.0).substr(0, 3) + " s");
  }
  std::string baseHeader(kJamBaseHeaderSize, '\0');
  if (readAt(jhr, 0, baseHeader.data(), baseHeader.size()) != baseHeader.size() || !hasSignature(baseHeader.data())) {
    fail(jhr.path(), "read", "not a JAM base: it does not start with a JAM base header");
  }
  // The three sizes are where the new pieces go and also the lengths the files are cut back to on
  // failure.
  const std::uint64_t jhrSize = fileSize(jhr);
  const std::uint64_t jdtSize = fileSize(jdt);
  const std::uint64_t jdxSize = fileSize(jdx);
  // A record added after a part record would not start at a multiple of 8, and readers would take
  // it apart wrongly.
  if (jdxSize % kIndexRecordSize != 0) fail(jdx.path(), "read", "damaged: it ends in a part record");
  // Summed in 64 bits, with 4096 bytes set aside for the subfields, which aren't built yet. It
  // comes before the first write, so a full base is left as it was.
  if (jhrSize + kJamMessageHeaderSize + 4096 > kNone || jdtSize + post.text.size() > kNone ||
      jdxSize / kIndexRecordSize >= kNone) {
    fail(jhr.path(), "write", "the base is full: its offsets would pass 4 GiB");
  }

  FilesSource source(jhr, jdt, jdx);
  // An empty filter reads headers without text. Within the lock no poster that honours it can add
  // a serial between this search and the write.
  std::string msgid = ftnMsgid(post.originAddress,
                               nextMsgidSerial(readJamArea(source, {}, JamLimits{.records = kSerialRecords}).messages,
                                               post.originAddress, serialFloor));

  std::string subfields;
  auto subfield = [&](std::uint16_t id, const std::string& data) {
    // Zeroed, so the 2 bytes between id and length are 0. The data follows without a closing zero,
    // as its length is stored.
    char subfieldHead[kSubfieldHeadSize] = {};
    putLe16(subfieldHead, id);
    putLe32(subfieldHead + 4, static_cast<std::uint32_t>(data.size()));
    subfields.append(subfieldHead, sizeof subfieldHead);
    subfields += data;
  };
  subfield(kOAddress, post.originAddress);
  subfield(kSenderName, post.sender);
  subfield(kReceiverName, post.receiver);
  subfield(kSubject, post.subject);
  subfield(kMsgId, msgid);
  subfield(kPid, post.pid);

  // Filled with zeros, so the fields not set below are 0.
  std::string head(kJamMessageHeaderSize, '\0');
  std::copy(kSignature, kSignature + 4, head.begin());
  head[4] = 1;  // Revision
  putLe32(head.data() + kHeadSubfieldLen, static_cast<std::uint32_t>(subfields.size()));
  putLe32(head.data() + kHeadMsgIdCrc, jamCrc(msgid));
  putLe32(head.data() + kHeadReplyCrc, kNone);
  putLe32(head.data() + kHeadDateWritten, post.dateWritten);
  // The number readJamArea expects for this index record: with a base number of 1 and 400 bytes of
  // index there are 50 records, and the new message is 51.
  putLe32(head.data() + kHeadMessageNumber,
          readLe32(baseHeader.data() + kBaseMsgNum) + static_cast<std::uint32_t>(jdxSize / kIndexRecordSize));
  putLe32(head.data() + kHeadAttribute, post.attribute);
  // The old end of the .jdt, where the text is written below; it must stay the same offset as in
  // that write.
  putLe32(head.data() + kHeadTxtOffset, static_cast<std::uint32_t>(jdtSize));
  putLe32(head.data() + kHeadTxtLen, static_cast<std::uint32_t>(post.text.size()));
  putLe32(head.data() + kHeadPasswordCrc, kNone);
  // Refers to the old end of the .jhr, where the new header goes.
  std::string index = le32(jamCrc(post.receiver)) + le32(static_cast<std::uint32_t>(jhrSize));
  putLe32(baseHeader.data() + kBaseModCounter, readLe32(baseHeader.data() + kBaseModCounter) + 1);
  putLe32(baseHeader.data() + kBaseActiveMsgs, readLe32(baseHeader.data() + kBaseActiveMsgs) + 1);

  // The base header last: until it is written no reader counts the message,
  // and a failure before it takes back what was appended.
  try {
    // Text, header, then index, so that a record in the index points at a header already written,
    // and that header at its text.
    writeAt(jdt, jdtSize, post.text);
    writeAt(jhr, jhrSize, head + subfields);
    writeAt(jdx, jdxSize, index);
    writeAt(jhr, kBaseModCounter, std::string_view(baseHeader).substr(kBaseModCounter, 8));
  } catch (const Failure&) {
    try {
      // The index goes first, so that it doesn't point at a header already cut off.
      truncateTo(jdx, jdxSize);
      truncateTo(jhr, jhrSize);
      truncateTo(jdt, jdtSize);
    } catch (const Failure&) {
      // The first failure is the one to tell.
    }
    // Stands outside the inner handler, so it passes on the failure of the write and not one of
    // the truncation.
    throw;
  }
  unlockFirstByte(jhr);
  for (FileHandle& file : files) file.close();
  return msgid;
}

}  // namespace briskole
