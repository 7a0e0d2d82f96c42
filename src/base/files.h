#pragma once
// File-system operations of the program. Each failure throws Failure (see
// failure.h) naming the file and the system's reason; nothing is retried
// but a file that another program holds open (kReplaceRetry).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace briskole {

// An open file descriptor that is closed on destruction when still open.
class FileHandle {
 public:
  FileHandle() = default;
  // `path` names the file in the causes of failures.
  FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // Holds `fd`, named `path`, instead of what it held, which is closed
  // unchecked as a move closes it.
  void reset(int fd, const std::string& path);

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Reads up to `size` bytes, fewer only at the end of the file.
  std::size_t readUpTo(char* buffer, std::size_t size);
  // Takes the exclusive lock on the open file, waiting up to `timeout` while
  // another process holds it; the lock lasts until the file is closed.
  // Returns false when the other process still holds it then.
  bool lockExclusive(std::chrono::milliseconds timeout);
  // Closes and checks the result.
  void close();

 private:
  int fd_ = -1;
  std::string path_;
};

// The directory part of `path` ("." when it has none) and its last name.
void splitPath(const std::string& path, std::string& dir, std::string& name);
// The last name of `path`, as splitPath gives it.
std::string_view lastNameOf(std::string_view path);

enum class LookupResult { opened, missing, noDirectory };

// What a symbolic link of another user at the last name of a file that is
// read stands for: a failure (the rule), or no file yet, for a file that is
// replaced as a whole after it is read, link and all.
enum class ForeignLink { fails, isMissing };

// Opens `path` for reading, without blocking and without taking it as the
// controlling terminal. When no file has that exact name, a file in the
// same directory whose name differs only in the case of a-z is opened
// instead (the first such name in byte order). `missing` means the directory
// exists but holds no such file; `noDirectory` that the directory is not
// there. What is opened must be a regular file: a directory, FIFO, device or
// socket fails at once, as does any other error. No symbolic link on the
// way, the last name's included, is followed unless it belongs to the user
// running the program or to root; a link of anyone else fails naming it
// (at the last name, `foreign` tells). A trusted link to no file is a
// missing file. A file with more than one hard link is opened only when
// whoever else may write its directory could have made the link (see
// hardLinkTrusted in owner_rules.h); any other fails naming it. On Windows
// a file that another program holds open without sharing reading (a BBS
// writing its last-callers file) is tried again for up to kReplaceRetry,
// as a held replace is; still held then, it fails naming it.
LookupResult openForReading(const std::string& path, FileHandle& file, ForeignLink foreign = ForeignLink::fails);

// Opens files for reading as openForReading does, walking the directories
// on the way only once for all the files in one directory: the part of the
// path before its last slash, as written. The files of that directory are
// opened in it as it was found at the first of them, wherever its path
// leads meanwhile; each directory walked stays open until close(). (On
// Windows each file is simply opened by its path.)
class DirectoryReader {
 public:
  LookupResult open(const std::string& path, FileHandle& file);
  // Closes the directories and checks the result.
  void close();
  // Where names of the directory `dir`, the part of `path` up to its last
  // slash, are opened: walked for `operation` unless it was walked before.
  // A descriptor (AT_FDCWD for the working directory), or -1 when the
  // directory is not there. (POSIX only: the file layer's replacements use
  // it too.)
  int walkedTo(const std::string& path, std::string_view dir, const char* operation);
  // Why this process may not create files in `at`, a directory walkedTo
  // gave, as the creation meets it (0 when it may): judged once a
  // directory. -1 for a descriptor it did not give. (POSIX only.)
  int creationErrorIn(int at);

 private:
  struct Walked {
    Walked(std::string_view dir, FileHandle handle, bool missing)
        : dir(dir), handle(std::move(handle)), missing(missing) {}

    std::string dir;    // the path up to its last slash
    FileHandle handle;  // open on the directory; not open for the working directory
    bool missing;       // it was not there
    int creationError = -1;  // once judged
  };
  // walkedTo for a directory not walked yet. (POSIX only.)
  const Walked& walkAnew(const std::string& path, std::string_view dir, const char* operation);
  std::vector<Walked> walked_;
};

// Never returns: fails `operation` on `path`, which `result` (missing or
// noDirectory) says is not there, in the words the system uses for it.
[[noreturn]] void failLookup(const std::string& path, const std::string& operation, LookupResult result);

// The name under which an existing file is found by the case rule above, or
// `path` itself when there is none.
std::string existingNameOrSelf(const std::string& path);

// Creates `path` as an empty file, walking its directories as
// replaceFile does. Returns false, changing nothing, when something of that
// name already exists; any other error fails. Created by root, it belongs
// to the owner and group of its directory.
bool createEmptyFile(const std::string& path);

// Opens the lock file `path` for taking turns, creating it empty and 0600
// when it is not there, walking its directories as replaceFile does. It is
// never replaced, so a lock on it holds for as long as it is held. A file
// that root creates belongs to the owner and group of its directory, whose
// runs must open it too; an existing one is never chowned or chmodded. An
// existing one must belong to the runner, to root or to the owner of its
// directory, and others may not write it (see judgeLockFile); any other,
// one the runner may not open, and anything but a regular file fail at
// once, the cause naming its owner and the fix. A directory where the
// runner may not create it fails with the way to make it once.
// With LockFileMissing::judged (CHECK) one that is not there is not
// created but judged as this runner would create it, failing as the
// creation would, and the handle returned is not open.
enum class LockFileMissing { created, judged };
FileHandle openLockFile(const std::string& path, LockFileMissing missing = LockFileMissing::created);

// Replaces `target` with `bytes` atomically: a temporary file with an
// unguessable name in the same directory is written, closed and renamed over
// it. Returns false, touching nothing, when the file already holds exactly
// these bytes. On failure the previous file stays as it was and the
// temporary file is removed. The directories on the way are walked one at
// a time, and the file is compared, written and renamed in the directory
// reached. A symbolic link is followed only when it belongs to the user
// running the program or to root: a link of anyone else among the
// directories fails naming it; at the last name, along a chain, the first
// link of anyone else is itself replaced by the new file. A replaced
// regular file keeps its permission bits (never set-user-ID, set-group-ID
// or sticky) and, where the user may set it, its group; a new file gets
// 0666 less the umask. The signals that end a run from outside
// are held back from the temporary file to the rename.
// With `Durability::synced` the new file is on the disk before the rename
// and the rename before the return, for state that can not be made again.
enum class Durability { renamed, synced };
bool replaceFile(const std::string& target, std::string_view bytes, Durability durability = Durability::renamed);

// Fails, as creating `path` would, when the directory its walk reaches is
// not there, or this process may not create files in it (judged as the
// creation would meet it, a read-only mount included; on Windows only once
// a file is created). Creates nothing.
void requireCreatable(const std::string& path, const char* operation);

// Puts `bytes` into the directory `directory` as the new file `name`, for
// a program that takes each file that appears there (a tosser's inbound):
// a temporary file beside it is written, put on the disk and closed, then
// given the name only when nothing in the directory has it, so that the
// file appears whole or not at all and never takes the place of another.
// Returns false, leaving no file behind, when the name is taken. The
// directory is walked as replaceFile walks it (a link of another user on
// the way fails); the temporary file's name is one replaceFile makes for
// `<directory>/<standIn>`, so that removeLeftTemporaries of that path
// finds one a kill left. The new file gets 0666 less the umask; made by
// root, it belongs to the owner and group of the directory, whose programs
// must read and remove it. A failure names the directory, and leaves no
// file behind.
inline constexpr char kDropStandIn[] = "briskole";
bool dropNewFile(const std::string& directory, const std::string& name, std::string_view bytes,
                 std::string_view standIn = kDropStandIn);

// The names in the directory `directory`, in no order, "." and ".." left
// out; none when it is not there. It is walked as dropNewFile walks it (a
// link of another user on the way fails); nothing in it is opened. Fails,
// naming the directory, when it can not be read.
std::vector<std::string> namesIn(const std::string& directory);

// Fails, as dropNewFile would before it writes, when the directory is not
// there or not a directory, its walk meets a link of another user, or
// this process may not create files in it (on Windows only a directory
// that is not there). Creates nothing.
void requireDroppable(const std::string& directory);

// Removes the temporary files that replaceFile makes for each of `targets`
// (by their name pattern, nothing else) that a run ended without a chance
// to remove them (SIGKILL, a power cut) left behind. Only for a run that
// holds the board's lock, so that no other run is writing them.
void removeLeftTemporaries(const std::vector<std::string>& targets);
// The same, looking in the directories as `directories` found them (see
// replaceFiles), walking only those it has not walked yet.
void removeLeftTemporaries(const std::vector<std::string_view>& targets, DirectoryReader& directories);

// How long a file that another program has open (on Windows) is tried
// again: a replace the system refuses (a BBS node showing the bulletin),
// and an open for reading of a file held without sharing reading.
inline constexpr std::chrono::milliseconds kReplaceRetry{10000};

// A file to replace and its new bytes.
struct FileBytes {
  FileBytes(const std::string& path, std::string_view bytes, Durability durability = Durability::renamed)
      : path(path), bytes(bytes), durability(durability) {}

  std::string path;
  std::string_view bytes;
  Durability durability = Durability::renamed;
};

// What the plan of a replacement found at the file's name.
struct ReplacementLook {
  enum class Found {
    nothing,         // no file yet: the replacement creates it
    file,            // a regular file
    otherUsersLink,  // a link of another user, which is replaced, not followed
    other,           // a FIFO, a device or a socket, which a file replaces
  };
  // Good until the commit.
  std::string_view named;  // the name asked for, and where the links followed led
  std::string_view name;   // the last name, in the directory reached
  Found found = Found::nothing;
  bool changes = true;  // it does not hold the new bytes: the commit writes it
};

// A set of replacements, planned before anything is written and then
// committed. The plan finds each file's place as replaceFile does (the
// directories walked through `directories`, the last name looked at, a
// directory there failing), compares the file in place with its new bytes
// and, for each file that changes, judges its directory as the write will
// meet it: there and writable by this process (a read-only mount
// included), and in a sticky directory the file in place this process's to
// replace. Nothing is written, created or changed. The plan fails as the
// write would, naming the file. `directories` and the bytes of `files`
// must outlive the plan; the caller closes `directories`.
class ReplacementPlan {
 public:
  ReplacementPlan(std::vector<FileBytes> files, DirectoryReader& directories);
  ReplacementPlan(ReplacementPlan&&) noexcept;
  ReplacementPlan& operator=(ReplacementPlan&&) noexcept;
  ~ReplacementPlan();

  std::size_t size() const { return files_.size(); }
  const ReplacementLook& look(std::size_t i) const { return looks_[i]; }
  // Whether files `i` and `j` are one: the same last name in the same
  // directory, as their replacements reach them (the links they follow
  // followed). Fails when the system can not tell. Names of different
  // lengths are never one name, by either system's rule: those are told
  // apart here.
  bool sameFile(std::size_t i, std::size_t j) const {
    return looks_[i].name.size() == looks_[j].name.size() && sameNamedFile(i, j);
  }
  // Whether file `i` is the one `path` names: its last name, as given, in
  // the directory its walk reaches (false when that is not there).
  bool isFile(std::size_t i, const std::string& path) const;

  // Writes every file that changes and moves them into place as one set:
  // every new file is written first, then all are moved, so that a failure
  // while writing leaves every old file as it was. A move refused while
  // another program holds the file open is tried again for up to
  // kReplaceRetry in all, the other files moved meanwhile; a file still
  // held then fails, naming it, with the files moved so far in place. The
  // signals that end a run wait from the first temporary file to the last
  // move. Returns, for each file, whether it was replaced. Once only.
  std::vector<bool> commit();

 private:
  // sameFile of two names of one length.
  bool sameNamedFile(std::size_t i, std::size_t j) const;
  struct Planned;
  std::vector<FileBytes> files_;
  std::vector<ReplacementLook> looks_;
  std::vector<Planned> planned_;
  DirectoryReader* directories_;
};

// Plans and commits `files` as one set (see ReplacementPlan). Returns, for
// each file, whether it was replaced (false where it held these bytes
// already).
std::vector<bool> replaceFiles(const std::vector<FileBytes>& files);
// The same, finding the directories through `directories`, which the
// caller keeps and closes.
std::vector<bool> replaceFiles(const std::vector<FileBytes>& files, DirectoryReader& directories);

// What a directory is to this process, found by looking only: nothing is
// created, opened for writing or changed.
enum class DirectoryState {
  usable,        // there, and this process may create files in it
  missing,       // not there (or a directory on its path is not)
  notDirectory,  // something else has its name
  notWritable,   // there, but this process may not create files in it
  readOnly,      // there, on a file system this process sees read-only
};

// The state of `dir` ("." for the current directory), walked as a run
// walks to a file in it: another user's link on the way fails as it fails
// the run. Write access is judged as a write meets it, a read-only file
// system (or a service's sandbox) included. On Windows a directory that is
// there counts as usable: its permissions are known only once a file is
// created. Fails when the system can not tell (an I/O error, say).
DirectoryState directoryState(const std::string& dir);

// The directory part of `path`, as splitPath gives it.
inline std::string directoryOf(const std::string& path) {
  std::string dir, name;
  splitPath(path, dir, name);
  return dir;
}

// Files that other programs of the board read and write at the same time
// (the message bases its tosser keeps): read and written at offsets, and
// guarded by the lock on their first byte by which those programs take
// turns. Each failure throws Failure naming the file.

// Opens the existing regular file `path` for reading and writing, walked
// and found as openForReading finds it (the case rule, the links on the
// way, the hard links), except that a symbolic link at its last name is
// refused, whoever made it: a base is written only under its own name.
// Returns false when there is no such file; any other error fails.
bool openForUpdate(const std::string& path, FileHandle& file);

// The file's size in bytes.
std::uint64_t fileSize(const FileHandle& file);

// Reads up to `size` bytes at `offset`, fewer only at the end of the file.
std::size_t readAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size);

// Writes all of `bytes` at `offset`; fails when any of them can not be.
void writeAt(const FileHandle& file, std::uint64_t offset, std::string_view bytes);

// Cuts the file back to `size` bytes.
void truncateTo(const FileHandle& file, std::uint64_t size);

// Takes the write lock on byte 0 of the file, the one the board's message
// programs take before they change a base, polling until `timeout` has
// passed. Returns false when another process still holds it then. The lock
// lasts until unlockFirstByte or until the file is closed.
bool lockFirstByte(const FileHandle& file, std::chrono::milliseconds timeout);
void unlockFirstByte(const FileHandle& file);

// Writes all of `bytes` to `fd`, retrying partial writes and EINTR.
// Returns false with errno set when the write fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace briskole
