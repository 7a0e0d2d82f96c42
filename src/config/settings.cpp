#include "config/settings.h"

#include <algorithm>
#include <cerrno>

#include "base/failure.h"

namespace briskole {
namespace {

constexpr int kEndOfFile = 0x1A;

bool needsQuotes(const std::string& value) {
  if (value.find('"') != std::string::npos) return false;
  return value.find(',') != std::string::npos || (!value.empty() && value.back() == ' ');
}

}  // namespace

std::string settingsFileBytes(const Settings& settings) {
  std::string out;
  for (const std::string* value :
       {&settings.bbsName, &settings.lastonPath, &settings.bulletinBase, &settings.pauseAnswer}) {
    if (needsQuotes(*value)) {
      out += '"';
      out += *value;
      out += '"';
    } else {
      out += *value;
    }
    out += "\r\n";
  }
  return out;
}

void writeSettings(const Settings& settings) {
  replaceFile(existingNameOrSelf(kSettingsFileName), settingsFileBytes(settings));
}

int ItemReader::peek() {
  while (pos_ >= buffer_.size()) {
    if (!refill_) return -1;
    countConsumed();
    buffer_.erase(0, pos_);
    pos_ = 0;
    if (!refill_(buffer_)) {
      refill_ = nullptr;
      if (buffer_.empty()) return -1;
    }
  }
  unsigned char b = static_cast<unsigned char>(buffer_[pos_]);
  return b == kEndOfFile ? -1 : b;
}

int ItemReader::lineFeedsRead() const {
  auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(pos_);
  return lineFeedsDropped_ + static_cast<int>(std::count(buffer_.begin(), end, '\n'));
}

void ItemReader::countConsumed() {
  lineFeedsDropped_ = lineFeedsRead();
  if (pos_ > 0) lastDropped_ = buffer_[pos_ - 1];
}

ItemReader::Rest ItemReader::restOfFile() {
  char last = pos_ > 0 ? buffer_[pos_ - 1] : lastDropped_;
  // The rest of the last item's line belongs to it ("y, please").
  if (last != '\n') {
    for (int b; (b = peek()) >= 0;) {
      ++pos_;
      if (b == '\n') break;
    }
  }
  while (refill_) {
    countConsumed();
    buffer_.erase(0, pos_);
    pos_ = 0;
    if (!refill_(buffer_)) refill_ = nullptr;
  }
  return Rest{buffer_.substr(pos_), lineFeedsRead() + 1};
}

std::string ItemReader::readItem() {
  while (peek() == ' ') ++pos_;
  if (peek() < 0) fail("", "read", "the file ends before the fourth setting");

  std::string value;
  bool quoted = peek() == '"';
  if (quoted) {
    ++pos_;
    for (int b; (b = peek()) >= 0 && b != '"'; ++pos_) value += static_cast<char>(b);
    if (peek() == '"') ++pos_;
    while (peek() == ' ') ++pos_;
    if (peek() == ',') {
      ++pos_;
    } else if (peek() == '\r') {
      ++pos_;
      if (peek() == '\n') ++pos_;
    }
  } else {
    bool afterLineFeed = false;
    for (int b; (b = peek()) >= 0;) {
      ++pos_;
      if (b == ',') break;
      if (b == '\r') {
        if (!afterLineFeed) {
          if (peek() == '\n') ++pos_;
          break;
        }
        afterLineFeed = false;  // a CR after LF bytes is dropped
        continue;
      }
      afterLineFeed = b == '\n';
      if (b != '\n' && b != 0) value += static_cast<char>(b);
    }
    std::size_t end = value.find_last_not_of(' ');
    value.erase(end == std::string::npos ? 0 : end + 1);
  }
  std::size_t start = value.find_first_not_of(" \t\n");
  value.erase(0, start == std::string::npos ? value.size() : start);
  return value;
}

Settings readSettingsFrom(ItemReader& reader) {
  Settings settings;
  settings.bbsName = reader.readItem();
  settings.lastonPath = reader.readItem();
  settings.bulletinBase = reader.readItem();
  settings.pauseAnswer = reader.readItem();
  return settings;
}

FileHandle openSettingsFile() {
  FileHandle file;
  if (openForReading(kSettingsFileName, file) != LookupResult::opened) {
    errno = ENOENT;
    failSystem(kSettingsFileName, "open");
  }
  return file;
}

Settings readSettings(FileHandle& file) {
  ItemReader reader([&file](std::string& buffer) {
    char chunk[4096];
    std::size_t got = file.readUpTo(chunk, sizeof chunk);
    buffer.append(chunk, got);
    return got == sizeof chunk;
  });
  try {
    Settings settings = readSettingsFrom(reader);
    file.close();
    return settings;
  } catch (const Failure& failure) {
    throw failure.inFile(file.path());
  }
}

}  // namespace briskole
