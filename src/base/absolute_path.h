#pragma once
// A path as seen from the root: what a message names where the reader does
// not know the program's working directory (the journal of a service).

#include <filesystem>
#include <string>
#include <system_error>

namespace briskole {

// `path` (a relative one from the working directory) from the root, without
// "." and ".." and with no separator at its end; `path` itself when the
// working directory can not be told.
inline std::string absolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  std::string text = absolute.lexically_normal().string();
  if (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}

}  // namespace briskole
