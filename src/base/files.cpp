// The file rules, the same on every system: the locks' back-off, the
// check that a file already holds the new bytes, the temporary names and
// the order of the steps of a replacement. What the system does for them
// is behind files_system.h.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/files.h"
#include "base/files_system.h"
#include "base/held_signals.h"
#include "base/hex_digits.h"

namespace briskole {
namespace {

// How often a temporary name that is taken is drawn again. With 64 random
// bits a clash means someone is planting names; the bound keeps that from
// turning into an endless loop.
constexpr int kTemporaryNameTries = 16;

// The longest name a directory takes, on the file systems of both systems.
constexpr std::size_t kLongestName = 255;

// A temporary name is "." + the file's name + "." + 16 hexadecimal digits
// + ".tmp"; for a name too long for that, as much of its start as fits.
constexpr std::size_t kRandomDigits = 16;
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryExtra = 2 + kRandomDigits + kTemporaryEnd.size();

// The part of a file's name that its temporary names repeat.
std::string_view stemName(std::string_view name) { return name.substr(0, kLongestName - kTemporaryExtra); }

bool isTemporaryOf(std::string_view entry, std::string_view name) {
  const std::string_view stem = stemName(name);
  if (entry.size() != stem.size() + kTemporaryExtra || entry.front() != '.' || entry[stem.size() + 1] != '.' ||
      !entry.ends_with(kTemporaryEnd) || entry.substr(1, stem.size()) != stem) {
    return false;
  }
  std::string_view digits = entry.substr(stem.size() + 2, kRandomDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What `path` names its directory with, up to its last name, which is
// `name`: the same for every file of one directory spelt alike.
std::string_view directoryPart(std::string_view path, std::string_view& name) {
  name = lastNameOf(path);
  return path.substr(0, path.size() - name.size());
}

// Room for the bytes of the files a set compares, grown to the largest.
class CompareBuffer {
 public:
  char* atLeast(std::size_t size) {
    if (size > size_) {
      bytes_ = std::make_unique_for_overwrite<char[]>(size);
      size_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

// True when the file in place holds exactly `bytes`. It is read at most one
// byte beyond the new size; one read normally tells, since a regular file
// gives fewer bytes than asked for only at its end. `file` and `room` serve
// every file of a set, and `file` is closed again.
bool holdsAlready(SystemReplace& replace, std::string_view bytes, FileHandle& file, CompareBuffer& room) {
  if (!replace.openForCompare(bytes.size(), file)) {
    if (file.isOpen()) file.close();
    return false;
  }
  const std::size_t want = bytes.size() + 1;
  char* const old = room.atLeast(want);
  std::size_t got = 0;
  while (got < want) {
    std::size_t n = readOnce(file, old + got, want - got);
    if (n == 0) break;
    got += n;
    if (got == bytes.size()) break;
  }
  file.close();
  return got == bytes.size() && std::string_view(old, got) == bytes;
}

constexpr std::size_t kRandomBytes = kRandomDigits / 2;

// The name is made once; the first try takes its 64 random bits from
// `firstBits` when given, and each try after draws them anew.
void createTemporary(SystemReplace& replace, const unsigned char* firstBits = nullptr) {
  const std::string_view stem = stemName(replace.name());
  std::string temporary(stem.size() + kTemporaryExtra, '.');
  stem.copy(temporary.data() + 1, stem.size());
  char* const digits = temporary.data() + stem.size() + 2;
  kTemporaryEnd.copy(digits + kRandomDigits, kTemporaryEnd.size());
  for (int attempt = 1;; ++attempt) {
    unsigned char bits[kRandomBytes];
    if (attempt == 1 && firstBits != nullptr) {
      std::copy(firstBits, firstBits + kRandomBytes, bits);
    } else {
      randomBits(bits, sizeof bits, replace.named());
    }
    writeHexDigits(bits, sizeof bits, digits);
    if (replace.createTemporary(temporary, attempt == kTemporaryNameTries)) return;
  }
}

}  // namespace

namespace {

// Tries `tryOnce` until it takes the lock or `timeout` has passed. Polled
// rather than waited for, so that no timer signal is needed; runs of the
// board and the message programs hold their locks for milliseconds, so
// short pauses keep the turns quick.
template <typename TryOnce>
bool pollForLock(const TryOnce& tryOnce, std::chrono::milliseconds timeout) {
  // Most locks are free: the clock is read only for one that is not.
  if (tryOnce()) return true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::chrono::microseconds pause(500);
  for (;;) {
    if (tryOnce()) return true;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    pauseFor(std::min(pause, std::chrono::ceil<std::chrono::microseconds>(deadline - now)));
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

}  // namespace

void retryWhileHeld(const std::function<bool(bool lastTry)>& tryOnce) {
  // Most tries go through at once: the clock is read only for one that
  // does not. A node lets a bulletin go once it has shown it, a BBS its
  // last-callers file once it has written it: a second or two, seldom more.
  if (tryOnce(false)) return;
  const auto deadline = std::chrono::steady_clock::now() + kReplaceRetry;
  while (!tryOnce(std::chrono::steady_clock::now() >= deadline)) pauseFor(std::chrono::milliseconds(50));
}

std::string heldFileFix() {
  return "another program kept it open for " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kReplaceRetry).count()) +
         " s: run briskole again once that program lets it go";
}

bool FileHandle::lockExclusive(std::chrono::milliseconds timeout) {
  return pollForLock([this] { return tryLockExclusive(fd_, path_); }, timeout);
}

bool lockFirstByte(const FileHandle& file, std::chrono::milliseconds timeout) {
  return pollForLock([&file] { return tryLockFirstByte(file); }, timeout);
}

void DirectoryReader::close() {
  std::vector<Walked> walked = std::move(walked_);
  walked_.clear();
  for (Walked& directory : walked) directory.handle.close();
}

bool isTemporaryOfAny(std::string_view entry, const std::vector<std::string_view>& names) {
  // Most entries are told apart by their first byte, the rest mostly by
  // their end.
  if (entry.size() < kTemporaryExtra || entry.front() != '.' || !entry.ends_with(kTemporaryEnd)) return false;
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return isTemporaryOf(entry, name); });
}

void removeLeftTemporaries(const std::vector<std::string>& targets) {
  DirectoryReader directories;
  removeLeftTemporaries(std::vector<std::string_view>(targets.begin(), targets.end()), directories);
  directories.close();
}

void removeLeftTemporaries(const std::vector<std::string_view>& targets, DirectoryReader& directories) {
  struct Target {
    std::string_view dir, name;
    bool done = false;  // its directory was looked at
  };
  std::vector<Target> left(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) left[i].dir = directoryPart(targets[i], left[i].name);
  std::vector<std::string_view> beside;
  beside.reserve(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (left[i].done) continue;
    // One look at each directory, for all the targets in it.
    beside.clear();
    for (std::size_t j = i; j < targets.size(); ++j) {
      if (left[j].dir != left[i].dir) continue;
      left[j].done = true;
      beside.push_back(left[j].name);
    }
    removeTemporariesBeside(std::string(targets[i]), beside, directories);
  }
}

bool dropNewFile(const std::string& directory, const std::string& name, std::string_view bytes,
                 std::string_view standIn) {
  // Held first, so that a failure removes the temporary file before a
  // signal may end the run.
  HeldSignals held(directory);
  bool dropped = false;
  {
    SystemReplace drop(directory, std::string(standIn), SystemReplace::NewFile{});
    createTemporary(drop);
    // Whoever takes the file takes it as it is: a power cut must leave none
    // that is empty or cut short under the name.
    drop.writeTemporary(bytes, true);
    // A temporary file that gets no name goes with `drop`, still held.
    dropped = drop.moveToNewName(name, false);
  }
  held.release();
  return dropped;
}

void requireDroppable(const std::string& directory) {
  SystemReplace drop(directory, kDropStandIn, SystemReplace::NewFile{});
  drop.judgeWritable();
  drop.finish();
}

bool replaceFile(const std::string& requested, std::string_view bytes, Durability durability) {
  return replaceFiles({{requested, bytes, durability}}).front();
}

std::vector<bool> replaceFiles(const std::vector<FileBytes>& files) {
  DirectoryReader directories;  // before the replacements, which use it
  std::vector<bool> replaced = replaceFiles(files, directories);
  directories.close();
  return replaced;
}

std::vector<bool> replaceFiles(const std::vector<FileBytes>& files, DirectoryReader& directories) {
  return ReplacementPlan(files, directories).commit();
}

struct ReplacementPlan::Planned {
  Planned(const std::string& path, DirectoryReader& directories) : replace(path, directories) {}
  SystemReplace replace;
};

ReplacementPlan::ReplacementPlan(std::vector<FileBytes> files, DirectoryReader& directories)
    : files_(std::move(files)), directories_(&directories) {
  planned_.reserve(files_.size());
  looks_.reserve(files_.size());
  FileHandle compared;
  CompareBuffer room;
  for (const FileBytes& file : files_) {
    SystemReplace& replace = planned_.emplace_back(file.path, directories).replace;
    const ReplacementLook& look = looks_.emplace_back(ReplacementLook{
        replace.named(), replace.name(), replace.found(), !holdsAlready(replace, file.bytes, compared, room)});
    // A file that stays as it is needs nothing of its directory.
    if (look.changes) {
      replace.judgeWritable();
    } else {
      replace.finish();
    }
  }
}

ReplacementPlan::ReplacementPlan(ReplacementPlan&&) noexcept = default;
ReplacementPlan& ReplacementPlan::operator=(ReplacementPlan&&) noexcept = default;
ReplacementPlan::~ReplacementPlan() = default;

bool ReplacementPlan::sameNamedFile(std::size_t i, std::size_t j) const {
  return planned_[i].replace.sameFile(planned_[j].replace);
}

bool ReplacementPlan::isFile(std::size_t i, const std::string& path) const {
  return planned_[i].replace.isFile(path, *directories_);
}

std::vector<bool> ReplacementPlan::commit() {
  std::vector<bool> replaced(files_.size(), false);
  // The signals that end a run wait from the creation of the first
  // temporary file to the last move, so that a kill never leaves one behind.
  std::optional<HeldSignals> held;
  // The random part of every temporary name of the set, drawn at once.
  std::size_t changing = 0;
  for (const ReplacementLook& look : looks_) changing += look.changes ? 1 : 0;
  std::vector<unsigned char> bits(changing * kRandomBytes);
  const unsigned char* nextBits = bits.data();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!looks_[i].changes) continue;
    SystemReplace& replace = planned_[i].replace;
    if (!held) {
      held.emplace(replace.named());
      randomBits(bits.data(), bits.size(), replace.named());
    }
    createTemporary(replace, nextBits);
    nextBits += kRandomBytes;
    replace.writeTemporary(files_[i].bytes, files_[i].durability == Durability::synced);
  }
  // Every new file is written; now each is moved into place. A file that
  // another program holds open is tried again until the deadline, the
  // others meanwhile moved, so that at most the held ones stay old.
  retryWhileHeld([&](bool lastTry) {
    bool waiting = false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (!looks_[i].changes || replaced[i]) continue;
      replaced[i] = planned_[i].replace.moveIntoPlace(files_[i].durability == Durability::synced, lastTry);
      waiting = waiting || !replaced[i];
    }
    return !waiting;
  });
  if (held) held->release();
  planned_.clear();
  return replaced;
}

}  // namespace briskole
