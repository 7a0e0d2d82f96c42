#pragma once
// A fresh directory per test, removed with everything in it afterwards.

#include <string>
#include <string_view>

namespace briskole::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  void makeDir(std::string_view name) const;
  // Names in the directory, or in its `subdirectory` (not "." and "..", nor
  // the board's lock file, which every run leaves), sorted and separated by
  // blanks.
  std::string listing(std::string_view subdirectory = "") const;

 private:
  std::string path_;
};

// Makes `dir` the current directory for the object's lifetime, then goes back.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();

 private:
  std::string previous_;
};

}  // namespace briskole::testing
