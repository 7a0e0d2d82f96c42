#pragma once
// BRISKOLE.CFG: the four settings, one per line, each ended by CR LF.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/files.h"

namespace briskole {

struct Settings {
  std::string bbsName;
  std::string lastonPath;
  std::string bulletinBase;
  std::string pauseAnswer;
};

// The name the settings file is opened under, in the current directory.
inline constexpr char kSettingsFileName[] = "briskole.cfg";

// The bytes of the settings file for `settings`. A value holding a comma or
// ending in a blank is put between double quotes (unless it holds one
// itself), so that it reads back as written.
std::string settingsFileBytes(const Settings& settings);

// Replaces the settings file in the current directory (an existing file
// whose name differs only in case is replaced in place). Fails on any error.
void writeSettings(const Settings& settings);

// Reads items from a stream of bytes, by the rules of the settings file.
class ItemReader {
 public:
  // `refill` appends more bytes to its argument and returns false at the
  // physical end of the file.
  explicit ItemReader(std::function<bool(std::string&)> refill) : refill_(std::move(refill)) {}
  explicit ItemReader(std::string_view bytes) : buffer_(bytes) {}

  // The next item; fails when the file ends before it starts.
  std::string readItem();
  // The bytes at hand that no item has taken yet.
  std::string_view rest() const { return std::string_view(buffer_).substr(pos_); }

 private:
  int peek();  // -1 at the end of the file (also at a 1Ah byte)

  std::function<bool(std::string&)> refill_;
  std::string buffer_;
  std::size_t pos_ = 0;
};

// Reads the four settings, in file order, from `reader`.
Settings readSettingsFrom(ItemReader& reader);

// Opens the settings file for reading (found by the case rule); fails when
// it is not there, can not be opened or is not a regular file.
FileHandle openSettingsFile();

// How long a run waits for another run of the same board to finish.
inline constexpr std::chrono::milliseconds kSettingsLockWait{10000};

// Takes the exclusive lock on the open settings file, by which runs of the
// same board take turns; it lasts until the file is closed. Fails when
// another run still holds it after kSettingsLockWait.
void lockSettingsFile(FileHandle& file);

// At most this much of the settings file is read.
inline constexpr std::size_t kSettingsReadLimit = 64 * 1024;

// Reads the four settings from the open file, which stays open. The four
// must end within its first kSettingsReadLimit bytes; `rest`, when given,
// receives the bytes after them up to there.
Settings readSettings(FileHandle& file, std::string* rest = nullptr);

}  // namespace briskole
