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

void lockSettingsFile(FileHandle& file) {
  if (!file.lockExclusive(kSettingsLockWait)) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kSettingsLockWait).count();
    fail(file.path(), "lock", "another run of briskole holds its lock (waited " + std::to_string(seconds) + " s)");
  }
}

Settings readSettings(FileHandle& file, std::string* rest) {
  // All that is read comes at once (with one byte more, to tell whether the
  // file goes on), so that a huge file costs no memory and the bytes after
  // the fourth item stay at hand.
  ItemReader reader([&file, first = true](std::string& buffer) mutable {
    if (!first) fail("", "read", "the four settings do not end within its first 64 KiB");
    first = false;
    char chunk[kSettingsReadLimit + 1];
    std::size_t got = file.readUpTo(chunk, sizeof chunk);
    buffer.append(chunk, std::min(got, kSettingsReadLimit));
    return got > kSettingsReadLimit;
  });
  try {
    Settings settings = readSettingsFrom(reader);
    if (rest != nullptr) *rest = reader.rest();
    return settings;
  } catch (const Failure& failure) {
    throw failure.inFile(file.path());
  }
}

}  // namespace briskole
