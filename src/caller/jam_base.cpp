#include "caller/jam_base.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/failure.h"
#include "base/files.h"
#include "base/little_endian.h"
#include "base/shared_file.h"

namespace briskole {
namespace {

constexpr char kSignature[4] = {'J', 'A', 'M', '\0'};
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::size_t kIndexRecordSize = 8;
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
constexpr std::size_t kBaseActiveMsgs = 12;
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

bool hasSignature(const char* p) { return std::equal(kSignature, kSignature + 4, p); }

std::string hex(std::uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%llXh", static_cast<unsigned long long>(value));
  return text;
}

class Damage {
 public:
  explicit Damage(std::vector<std::string>& lines) : lines_(lines) {}
  void add(std::string line) {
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

// Reads a message's subfields into it; false when one overruns them.
bool readSubfields(std::string_view bytes, JamMessage& message) {
  while (!bytes.empty()) {
    if (bytes.size() < kSubfieldHeadSize) return false;
    std::uint16_t id = readLe16(bytes.data());
    std::uint32_t length = readLe32(bytes.data() + 4);
    bytes.remove_prefix(kSubfieldHeadSize);
    if (length > bytes.size()) return false;
    std::string data(bytes.substr(0, length));
    bytes.remove_prefix(length);
    switch (id) {
      case kSenderName: message.sender = std::move(data); break;
      case kReceiverName: message.receiver = std::move(data); break;
      case kSubject: message.subject = std::move(data); break;
      case kMsgId: message.msgid = std::move(data); break;
      default: break;
    }
  }
  return true;
}

class FilesSource : public JamSource {
 public:
  FilesSource(FileHandle& header, FileHandle& text, FileHandle& index) : files_{&header, &text, &index} {}
  std::uint64_t size(JamFile file) override { return fileSize(*files_[static_cast<int>(file)]); }
  std::size_t read(JamFile file, std::uint64_t offset, char* buffer, std::size_t size) override {
    return readAt(*files_[static_cast<int>(file)], offset, buffer, size);
  }

 private:
  std::array<FileHandle*, 3> files_;
};

constexpr const char* kExtensions[] = {".jhr", ".jdt", ".jdx"};

[[noreturn]] void failNoArea(const std::string& base, const char* extension) {
  fail(base + extension, "open",
       "no such file: the echo area does not exist (the tosser's configuration creates it)");
}

}  // namespace

std::uint32_t jamCrc(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

JamArea readJamArea(JamSource& source, const std::function<bool(const JamMessage&)>& wantText,
                    const JamLimits& limits) {
  JamArea area;
  Damage damage(area.damage);
  char base[kJamBaseHeaderSize];
  if (source.read(JamFile::header, 0, base, sizeof base) != sizeof base || !hasSignature(base)) {
    damage.add("the .jhr does not start with a JAM base header");
    return area;
  }
  area.activeMsgs = readLe32(base + kBaseActiveMsgs);
  std::uint32_t baseNumber = readLe32(base + kBaseMsgNum);
  const std::uint64_t headerSize = source.size(JamFile::header);
  const std::uint64_t textSize = source.size(JamFile::text);
  const std::uint64_t indexSize = source.size(JamFile::index);
  if (indexSize % kIndexRecordSize != 0) damage.add("the .jdx ends in a part record");
  std::uint64_t records = std::min<std::uint64_t>(indexSize / kIndexRecordSize, kNone);
  area.indexRecords = static_cast<std::uint32_t>(records);
  std::uint64_t first = records > limits.messages ? records - limits.messages : 0;
  std::size_t textLeft = limits.textBytes;

  // Newest first, so that the bounds keep the newest messages.
  for (std::uint64_t i = records; i-- > first;) {
    char record[kIndexRecordSize];
    if (source.read(JamFile::index, i * kIndexRecordSize, record, sizeof record) != sizeof record) break;
    std::uint32_t offset = readLe32(record + 4);
    if (offset == kNone) continue;  // a number with no message
    char head[kJamMessageHeaderSize];
    std::string where = "message " + std::to_string(baseNumber + i);
    if (offset < kJamBaseHeaderSize || offset + std::uint64_t{kJamMessageHeaderSize} > headerSize ||
        source.read(JamFile::header, offset, head, sizeof head) != sizeof head || !hasSignature(head)) {
      damage.add(where + ": no message header at .jhr offset " + hex(offset));
      continue;
    }
    JamMessage message;
    message.number = readLe32(head + kHeadMessageNumber);
    message.attribute = readLe32(head + kHeadAttribute);
    message.dateWritten = readLe32(head + kHeadDateWritten);
    if ((message.attribute & kJamDeleted) != 0) continue;
    std::uint32_t subfieldLen = readLe32(head + kHeadSubfieldLen);
    if (subfieldLen > limits.subfieldBytes || offset + std::uint64_t{kJamMessageHeaderSize} + subfieldLen > headerSize) {
      damage.add(where + ": its subfields (" + std::to_string(subfieldLen) + " bytes) run past the .jhr");
      continue;
    }
    std::string subfields(subfieldLen, '\0');
    if (source.read(JamFile::header, offset + kJamMessageHeaderSize, subfields.data(), subfieldLen) != subfieldLen ||
        !readSubfields(subfields, message)) {
      damage.add(where + ": a subfield runs past the message's subfields");
      continue;
    }
    if (wantText && wantText(message)) {
      std::uint32_t textOffset = readLe32(head + kHeadTxtOffset);
      std::uint32_t textLen = readLe32(head + kHeadTxtLen);
      if (std::uint64_t{textOffset} + textLen > textSize) {
        damage.add(where + ": its text runs past the .jdt");
        continue;
      }
      if (textLen > textLeft) {
        area.textLimitReached = true;
        break;
      }
      message.text.resize(textLen);
      if (source.read(JamFile::text, textOffset, message.text.data(), textLen) != textLen) {
        damage.add(where + ": its text could not be read whole");
        continue;
      }
      textLeft -= textLen;
    }
    area.messages.push_back(std::move(message));
  }
  std::reverse(area.messages.begin(), area.messages.end());
  return area;
}

JamArea readJamBase(const std::string& base, const std::function<bool(const JamMessage&)>& wantText,
                    const JamLimits& limits) {
  FileHandle files[3];
  for (int i = 0; i < 3; ++i) {
    if (openForReading(base + kExtensions[i], files[i]) != LookupResult::opened) failNoArea(base, kExtensions[i]);
  }
  FilesSource source(files[0], files[1], files[2]);
  JamArea area = readJamArea(source, wantText, limits);
  for (FileHandle& file : files) file.close();
  return area;
}

std::string appendJamMessage(const std::string& base, const JamPost& post, std::uint32_t serialFloor,
                             std::chrono::milliseconds lockWait) {
  FileHandle files[3];
  for (int i = 0; i < 3; ++i) {
    if (!openForUpdate(base + kExtensions[i], files[i])) failNoArea(base, kExtensions[i]);
  }
  FileHandle& jhr = files[0];
  FileHandle& jdt = files[1];
  FileHandle& jdx = files[2];
  if (!lockFirstByte(jhr, lockWait)) {
    fail(jhr.path(), "lock", "another program has held the base's lock for " +
                                 std::to_string(lockWait.count() / 1000.0).substr(0, 3) + " s");
  }
  std::string baseHeader(kJamBaseHeaderSize, '\0');
  if (readAt(jhr, 0, baseHeader.data(), baseHeader.size()) != baseHeader.size() || !hasSignature(baseHeader.data())) {
    fail(jhr.path(), "read", "not a JAM base: it does not start with a JAM base header");
  }
  const std::uint64_t jhrSize = fileSize(jhr);
  const std::uint64_t jdtSize = fileSize(jdt);
  const std::uint64_t jdxSize = fileSize(jdx);
  if (jdxSize % kIndexRecordSize != 0) fail(jdx.path(), "read", "damaged: it ends in a part record");
  if (jhrSize + kJamMessageHeaderSize + 4096 > kNone || jdtSize + post.text.size() > kNone ||
      jdxSize / kIndexRecordSize >= kNone) {
    fail(jhr.path(), "write", "the base is full: its offsets would pass 4 GiB");
  }

  // The serial after every one this board wrote among the newest messages:
  // the tosser takes a repeated MSGID for a duplicate and drops the message.
  std::uint32_t serial = serialFloor;
  std::string prefix = post.originAddress + " ";
  FilesSource source(jhr, jdt, jdx);
  for (const JamMessage& message : readJamArea(source, {}).messages) {
    if (message.msgid.size() != prefix.size() + 8 || message.msgid.compare(0, prefix.size(), prefix) != 0) continue;
    std::uint32_t seen = 0;
    if (std::sscanf(message.msgid.c_str() + prefix.size(), "%8x", &seen) == 1 && seen >= serial) serial = seen + 1;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(serial));
  std::string msgid = prefix + digits;

  std::string subfields;
  auto subfield = [&](std::uint16_t id, const std::string& data) {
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

  std::string head(kJamMessageHeaderSize, '\0');
  std::copy(kSignature, kSignature + 4, head.begin());
  head[4] = 1;  // Revision
  putLe32(head.data() + kHeadSubfieldLen, static_cast<std::uint32_t>(subfields.size()));
  putLe32(head.data() + kHeadMsgIdCrc, jamCrc(msgid));
  putLe32(head.data() + kHeadReplyCrc, kNone);
  putLe32(head.data() + kHeadDateWritten, post.dateWritten);
  putLe32(head.data() + kHeadMessageNumber,
          readLe32(baseHeader.data() + kBaseMsgNum) + static_cast<std::uint32_t>(jdxSize / kIndexRecordSize));
  putLe32(head.data() + kHeadAttribute, post.attribute);
  putLe32(head.data() + kHeadTxtOffset, static_cast<std::uint32_t>(jdtSize));
  putLe32(head.data() + kHeadTxtLen, static_cast<std::uint32_t>(post.text.size()));
  putLe32(head.data() + kHeadPasswordCrc, kNone);
  std::string index = le32(jamCrc(post.receiver)) + le32(static_cast<std::uint32_t>(jhrSize));
  putLe32(baseHeader.data() + kBaseModCounter, readLe32(baseHeader.data() + kBaseModCounter) + 1);
  putLe32(baseHeader.data() + kBaseActiveMsgs, readLe32(baseHeader.data() + kBaseActiveMsgs) + 1);

  // The base header last: until it is written no reader counts the message,
  // and a failure before it takes back what was appended.
  try {
    writeAt(jdt, jdtSize, post.text);
    writeAt(jhr, jhrSize, head + subfields);
    writeAt(jdx, jdxSize, index);
    writeAt(jhr, kBaseModCounter, std::string_view(baseHeader).substr(kBaseModCounter, 8));
  } catch (const Failure&) {
    try {
      truncateTo(jdx, jdxSize);
      truncateTo(jhr, jhrSize);
      truncateTo(jdt, jdtSize);
    } catch (const Failure&) {
      // The first failure is the one to tell.
    }
    throw;
  }
  unlockFirstByte(jhr);
  for (FileHandle& file : files) file.close();
  return msgid;
}

}  // namespace briskole
