#pragma once
// What the file rules (files.cpp) ask of the system they run on: one try
// at each lock, a pause, random bits, and the steps of one replacement. The
// rules themselves (the lock's back-off, the same-bytes check, the
// temporary names and how often one is drawn again, the order of the
// steps) are the same everywhere; files_posix.cpp and files_win32.cpp give
// this. Nothing else includes it but the tests of the steps.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace briskole {

// Takes the exclusive lock on `fd` if nobody holds it. Returns false when
// another process holds it; any other error fails, naming `path`.
bool tryLockExclusive(int fd, const std::string& path);

// Takes the write lock on byte 0 of `file` if nobody holds it. Returns
// false when another process holds it; any other error fails.
bool tryLockFirstByte(const FileHandle& file);

// One read of up to `size` bytes, retrying only EINTR; 0 at the end of
// the file. Fails naming the file.
std::size_t readOnce(FileHandle& file, char* buffer, std::size_t size);

// Sleeps for about `pause`.
void pauseFor(std::chrono::microseconds pause);

// Tries `tryOnce` again while it returns false (another program holds the
// file open), pausing between tries, until a try returns true; the first
// try after kReplaceRetry is told it is the last (`lastTry`), and must
// then fail instead of returning false.
void retryWhileHeld(const std::function<bool(bool lastTry)>& tryOnce);

// What a cause says of a file that another program held open for all of
// kReplaceRetry.
std::string heldFileFix();

// Fills `bits` from the system's random source; fails naming `named`.
void randomBits(unsigned char* bits, std::size_t size, const std::string& named);

// Whether `entry` is one of the temporary names replaceFile makes for a
// file whose last name is one of `names`.
bool isTemporaryOfAny(std::string_view entry, const std::vector<std::string_view>& names);

// Removes each entry of the directory that holds the last name of `path`
// (found through `directories` as a replacement finds it) that is a
// temporary name of one of `names`, the last names of files in it. A
// directory that is not there has nothing to remove; an entry that may not
// be removed is left.
void removeTemporariesBeside(const std::string& path, const std::vector<std::string_view>& names,
                             DirectoryReader& directories);

// One replacement of a file, step by step. The constructor finds the file
// the name asked for leads to (following only the links that may be
// followed) and fails when it can not be replaced; the destructor removes
// a temporary file that was not moved into place. The replacements of one
// set find their directories through one `directories`, which outlives
// them, so that each directory is walked once for all its files.
class SystemReplace {
 public:
  // `requested` outlives the replacement.
  SystemReplace(const std::string& requested, DirectoryReader& directories);
  // A new file in the directory `directory` instead, not yet named:
  // nothing in it is looked at, `standIn` stands for its name in the
  // temporary name, and moveToNewName names it. Causes name the directory.
  struct NewFile {};
  SystemReplace(const std::string& directory, const std::string& standIn, NewFile);
  ~SystemReplace();
  SystemReplace(SystemReplace&&) noexcept;
  SystemReplace(const SystemReplace&) = delete;
  SystemReplace& operator=(const SystemReplace&) = delete;

  // How causes name the file: the name asked for, and where it led.
  const std::string& named() const;
  // The last name of the file that is replaced, for the temporary name.
  const std::string& name() const;
  // What is at the name now.
  ReplacementLook::Found found() const;
  // Fails, as creating the temporary file and moving it would, when this
  // process may not create files in the directory reached (a read-only
  // mount included) or, in a sticky directory, may not replace the file in
  // place. A directory that `directories` walked is judged once for all
  // its files. (Windows tells only once a file is created: there only a
  // directory that is not there fails.)
  void judgeWritable();
  // Whether `other` replaces the same file: the same last name (by the
  // system's rule for names) in the same directory.
  bool sameFile(const SystemReplace& other) const;
  // Whether this replaces the file `path` names: its last name, as given,
  // in the directory its walk reaches through `directories`.
  bool isFile(const std::string& path, DirectoryReader& directories) const;
  // Opens the file now in place for reading into `file` when it is a
  // regular file of exactly `size` bytes and the same file that was found;
  // false when it is not (or can not be read, and is then written anew),
  // `file` then perhaps open on what was found, for the caller to close.
  bool openForCompare(std::size_t size, FileHandle& file);
  // Creates the temporary file `temporaryName` beside the file, for
  // writing, only when nothing has that name, and then takes the name over
  // (the string may be left empty). Returns false, the name untouched, when
  // it is taken, unless `lastTry`; any other error fails.
  bool createTemporary(std::string& temporaryName, bool lastTry);
  // Writes `bytes` to the temporary file, gives it the permissions the
  // file keeps and closes it; when `sync`, its data is on the disk first.
  void writeTemporary(std::string_view bytes, bool sync);
  // Moves the temporary file over the file, then finish(); when `sync`,
  // the directory's new entry is on the disk before it returns. Returns
  // false when the system refuses for now because another program has the
  // file open without sharing its deletion (Windows), unless `lastTry`;
  // any other error fails.
  bool moveIntoPlace(bool sync, bool lastTry);
  // For a new file: gives the temporary file the name `name` in its
  // directory, unless something has that name, then finish(). Returns
  // false when the name is taken, unless `lastTry`; any other error fails.
  bool moveToNewName(const std::string& name, bool lastTry);
  // Closes what the replacement holds open, checking each close.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace briskole
