#pragma once
// BRISKOLE.CFG: the four settings, one per line, each ended by CR LF.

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

  // What follows the line in which the last item read ends (lines end in
  // LF), to the physical end of the file, and the number of its first line.
  struct Rest {
    std::string bytes;
    int firstLine = 1;
  };
  Rest restOfFile();

 private:
  int peek();  // -1 at the end of the file (also at a 1Ah byte)
  int lineFeedsRead() const;
  void countConsumed();  // before the consumed bytes are dropped

  std::function<bool(std::string&)> refill_;
  std::string buffer_;
  std::size_t pos_ = 0;
  // Of the bytes already dropped from the buffer.
  int lineFeedsDropped_ = 0;
  char lastDropped_ = '\n';
};

// Reads the four settings, in file order, from `reader`.
Settings readSettingsFrom(ItemReader& reader);

// Opens the settings file for reading (found by the case rule); fails when
// it is not there or can not be opened.
FileHandle openSettingsFile();

// Reads the four settings from the open file and closes it.
Settings readSettings(FileHandle& file);

}  // namespace briskole
