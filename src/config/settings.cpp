#include "config/settings.h"

#include <memory>

#include <algorithm>

#include "base/absolute_path.h"
#include "base/failure.h"
#include "base/journal_stream.h"
#include "config/settings_text.h"

namespace briskole {
namespace {

constexpr char kEndOfFile = 0x1A;

// The first kSettingsReadLimit bytes of the file, in one read of one byte
// more to tell whether the file goes on (`cut`): a huge file costs no
// memory and no time. A settings file of a few lines fits a small buffer
// on the stack and is read where it lies; only a larger one takes one of
// the whole limit, and that not on the stack, which may be smaller than
// the limit (ulimit -s 64), nor filled first.
class FileStart {
 public:
  explicit FileStart(FileHandle& file) {
    std::size_t got = file.readUpTo(small_, sizeof small_);
    if (got < sizeof small_) {
      bytes_ = std::string_view(small_, got);
      return;
    }
    large_ = std::make_unique_for_overwrite<char[]>(kSettingsReadLimit + 1);
    std::copy(small_, small_ + got, large_.get());
    got += file.readUpTo(large_.get() + got, kSettingsReadLimit + 1 - got);
    cut_ = got > kSettingsReadLimit;
    bytes_ = std::string_view(large_.get(), std::min(got, kSettingsReadLimit));
  }
  FileStart(const FileStart&) = delete;
  FileStart& operator=(const FileStart&) = delete;

  std::string_view bytes() const { return bytes_; }
  bool cut() const { return cut_; }

 private:
  char small_[4096];
  std::unique_ptr<char[]> large_;
  std::string_view bytes_;
  bool cut_ = false;
};

// The bytes that end an unquoted item or are not stored in it.
bool isItemControl(char c) { return c == ',' || c == '\r' || c == '\n' || c == '\0'; }

bool needsQuotes(const std::string& value) {
  if (value.find('"') != std::string::npos) return false;
  return value.find(',') != std::string::npos || (!value.empty() && (value.back() == ' ' || value.back() == '\t'));
}

}  // namespace

std::string settingsFileBytes(const Settings& settings, std::string_view ownLines) {
  Settings stored = settings;
  std::string text;
  for (std::string* value : {&stored.bbsName, &stored.lastonPath, &stored.bulletinBase, &stored.pauseAnswer}) {
    value->erase(0, std::min(value->find_first_not_of(' '), value->size()));
    if (needsQuotes(*value)) {
      text += '"';
      text += *value;
      text += '"';
    } else {
      text += *value;
    }
    text += "\r\n";
  }
  text += ownLines;
  std::string bytes = settingsFileText(text);
  Settings asRead;
  try {
    ItemReader reader{std::string_view(bytes)};
    asRead = readSettingsFrom(reader);
  } catch (const Failure&) {
  }
  if (!(asRead == stored)) {
    bool quote = false;
    for (const std::string* value : {&stored.bbsName, &stored.lastonPath, &stored.bulletinBase, &stored.pauseAnswer}) {
      quote = quote || value->find('"') != std::string::npos;
    }
    fail("", "write", std::string("a value would not read back as written") + (quote ? " (it holds a double quote)" : ""));
  }
  return bytes;
}

void writeSettings(const Settings& settings, std::string_view ownLines) {
  std::string bytes = withFile(kSettingsFileName, [&] { return settingsFileBytes(settings, ownLines); });
  replaceFile(existingNameOrSelf(kSettingsFileName), bytes, Durability::synced);
}

std::string ownLinesOfSettingsFile() {
  FileHandle file;
  if (openForReading(kSettingsFileName, file) != LookupResult::opened) return "";
  FileStart start(file);
  file.close();
  ItemReader reader = withFile(kSettingsFileName, [&] { return ItemReader(start.bytes(), start.cut()); });
  try {
    readSettingsFrom(reader);
  } catch (const Failure&) {
    return "";  // fewer than four settings: nothing after them to keep
  }
  return reader.restOfFile().bytes;
}

ItemReader::ItemReader(std::string_view bytes, bool cut)
    : buffer_(settingsInCp437(bytes, cut)), cut_(cut), readBytes_(bytes.size()) {
  start();
}

void ItemReader::start() {
  end_ = std::min(buffer_.find(kEndOfFile), buffer_.size());
  lineFeedEnds_ = std::string_view(buffer_).substr(0, end_).find('\r') == std::string_view::npos;
}

int ItemReader::peek() const { return pos_ < end_ ? static_cast<unsigned char>(buffer_[pos_]) : -1; }

bool ItemReader::atLineEnd() const { return peek() == (lineFeedEnds_ ? '\n' : '\r'); }

// Consumes the line end at the position: CR and an LF directly after it, or
// the LF of a file without CR bytes.
void ItemReader::skipLineEnd() {
  ++pos_;
  if (!lineFeedEnds_ && peek() == '\n') ++pos_;
}

ItemReader::Rest ItemReader::restOfFile() const {
  std::size_t at = pos_;
  // The rest of the last item's line belongs to it ("y, please").
  if (at > 0 && buffer_[at - 1] != '\n') {
    std::size_t lineFeed = buffer_.find('\n', at);
    at = lineFeed < end_ ? lineFeed + 1 : end_;
  }
  auto lineFeeds = std::count(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  return Rest{buffer_.substr(at), static_cast<int>(lineFeeds) + 1};
}

std::string ItemReader::readItem() {
  auto ranOut = [this] {
    if (cut_ && pos_ >= buffer_.size()) {
      fail("", "read", "the four settings do not end within its first " + std::to_string(readBytes_ / 1024) + " KiB");
    }
  };
  while (peek() == ' ') ++pos_;
  ranOut();
  if (peek() < 0) fail("", "read", "the file ends before the fourth setting");

  std::string value;
  bool quoted = peek() == '"';
  if (quoted) {
    ++pos_;
    std::size_t close = std::min(buffer_.find('"', pos_), end_);
    value.assign(buffer_, pos_, close - pos_);
    pos_ = close;
    ranOut();
    if (peek() == '"') ++pos_;
    while (peek() == ' ') ++pos_;
    if (peek() == ',') {
      ++pos_;
    } else if (atLineEnd()) {
      skipLineEnd();
    }
  } else {
    bool afterLineFeed = false;
    for (int b; (b = peek()) >= 0;) {
      // The bytes that are simply stored go in one piece.
      std::size_t plain = pos_;
      while (plain < end_ && !isItemControl(buffer_[plain])) ++plain;
      if (plain > pos_) {
        value.append(buffer_, pos_, plain - pos_);
        pos_ = plain;
        afterLineFeed = false;
        continue;
      }
      if (b == ',') {
        ++pos_;
        break;
      }
      if (atLineEnd() && !afterLineFeed) {
        skipLineEnd();
        break;
      }
      ++pos_;
      // In a file with CR LF line ends, LF bytes are not stored, and a CR
      // that directly follows them does not end the item.
      if (b == '\r') {
        afterLineFeed = false;
        continue;
      }
      afterLineFeed = b == '\n';
      if (b != '\n' && b != 0) value += static_cast<char>(b);
    }
    ranOut();
    std::size_t end = value.size();
    while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == '\t')) --end;
    value.erase(end);
  }
  std::size_t start = 0;
  while (start < value.size() && (value[start] == ' ' || value[start] == '\t' || value[start] == '\n')) ++start;
  if (start > 0) value.erase(0, start);
  return value;
}

Settings readSettingsFrom(ItemReader& reader) {
  // In file order: a braced list is read from left to right.
  Settings settings{reader.readItem(), reader.readItem(), reader.readItem(), reader.readItem()};
  for (const std::string* path : {&settings.lastonPath, &settings.bulletinBase}) {
    if (path->find('\0') != std::string::npos) {
      fail("", "read", std::string(path == &settings.lastonPath ? "the last-callers path" : "the bulletin name") +
                           " holds a zero byte");
    }
  }
  return settings;
}

FileHandle openSettingsFile() {
  FileHandle file;
  try {
    if (LookupResult found = openForReading(kSettingsFileName, file); found != LookupResult::opened) {
      failLookup(kSettingsFileName, "open", found);
    }
  } catch (const Failure& failure) {
    // A service's journal does not say which directory it runs in.
    if (!outputGoesToJournal()) throw;
    throw Failure(absolutePath(failure.file()), failure.operation(), failure.reason()).withFix(failure.fix());
  }
  return file;
}

FileHandle lockBoard() {
  FileHandle file = openLockFile(kBoardLockFileName);
  if (!file.lockExclusive(kSettingsLockWait)) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kSettingsLockWait).count();
    throw Failure(file.path(), "lock", "another run of briskole holds its lock (waited " + std::to_string(seconds) + " s)")
        .withFix("let that run end, or stop it");
  }
  return file;
}

Settings readSettings(FileHandle& file, ItemReader::Rest* rest) {
  FileStart start(file);
  try {
    ItemReader reader(start.bytes(), start.cut());
    Settings settings = readSettingsFrom(reader);
    if (rest != nullptr) *rest = reader.restOfFile();
    return settings;
  } catch (const Failure& failure) {
    throw failure.inFile(file.path());
  }
}

}  // namespace briskole
