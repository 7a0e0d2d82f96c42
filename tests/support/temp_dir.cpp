/*
 * Gives each test a directory under TMPDIR, or the system's temporary directory, and takes it away
 * again. TempDir's helpers turn a name into a path below path_ and throw when a write or mkdir
 * fails, while read() and listing() give a plain string to compare instead. InDirectory changes
 * the current directory of the whole process, so nested objects must end in the reverse order of
 * their making.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace briskole::testing {
namespace {

namespace fs = std::filesystem;

// Directories a test made unwritable must be writable again to be removed.
void makeRemovable(const fs::path& path) {
  std::error_code ignored;
  // symlink_status() does not follow links, so a link out of the tree is neither changed nor
  // entered.
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  // Before the listing: a directory without read permission cannot be listed.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::directory_iterator(path, ignored)) makeRemovable(entry.path());
}

std::string freshDirectory() {
  const char* base = std::getenv("TMPDIR");
  fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "briskole-test-";
    // The array's closing zero byte is no letter, hence the - 1: 62 to choose from.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::error_code error;
    // create_directory is false, without an error, when the name is taken.
    if (fs::create_directory(parent / name, error)) {
      fs::permissions(parent / name, fs::perms::owner_all, fs::perm_options::replace, error);
      return (parent / name).generic_string();
    }
    // Only a name that is taken is tried again with another, up to 100 times; a real error ends
    // the search.
    if (error) break;
  }
  throw std::runtime_error("cannot make a temporary directory in " + parent.string());
}

}  // namespace

TempDir::TempDir() : path_(freshDirectory()) {}

TempDir::~TempDir() {
  makeRemovable(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  // Differs from the empty string that an empty file gives.
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::exists(std::string_view name) const {
  std::error_code ignored;
  // A link counts even when its target is missing.
  return fs::exists(fs::symlink_status(file(name), ignored));
}

void TempDir::makeDir(std::string_view name) const {
  if (!fs::create_directory(file(name))) throw std::runtime_error("mkdir failed");
}

std::string TempDir::listing(std::string_view subdirectory) const {
  std::vector<std::string> names;
  std::error_code ignored;
  fs::path where = subdirectory.empty() ? fs::path(path_) : fs::path(file(subdirectory));
  // A directory that cannot be opened gives no names, hence an empty listing.
  for (const auto& entry : fs::directory_iterator(where, ignored)) {
    // UTF-8 on every system, as the tests spell names.
    std::u8string name = entry.path().filename().u8string();
    if (name == u8".briskole.lock") continue;
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

InDirectory::InDirectory(const std::string& dir) : previous_(fs::current_path().string()) {
  fs::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code error;
  fs::current_path(previous_, error);
  // A destructor should not throw, and going on would run later tests in the wrong directory.
  if (error) std::abort();
}

}  // namespace briskole::testing
