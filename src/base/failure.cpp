#include "base/failure.h"

#include <cerrno>
#include <cstring>

namespace briskole {
namespace {

// A name from a file (a path in the settings) of any length, as causes
// show it: at most kQuotedMax bytes of it.
std::string shown(const std::string& file) {
  if (file.size() <= kQuotedMax) return file;
  return file.substr(0, kQuotedMax) + "... (" + std::to_string(file.size()) + " bytes)";
}

std::string describe(const std::string& file, const std::string& operation, const std::string& reason) {
  std::string text = operation;
  if (!file.empty()) text += (text.empty() ? "" : " ") + shown(file);
  return text + (text.empty() ? "" : ": ") + reason;
}

}  // namespace

Failure::Failure(std::string file, std::string operation, std::string reason)
    : std::runtime_error(describe(file, operation, reason)),
      file_(std::move(file)),
      operation_(std::move(operation)),
      reason_(std::move(reason)) {}

std::string Failure::cause() const { return file_.empty() ? reason_ : shown(file_) + ": " + reason_; }

Failure Failure::inFile(const std::string& file) const {
  return file_.empty() ? Failure(file, operation_, reason_) : *this;
}

std::string quoted(std::string_view text) {
  if (text.size() <= kQuotedMax) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kQuotedMax)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

void fail(std::string file, std::string operation, std::string reason) {
  throw Failure(std::move(file), std::move(operation), std::move(reason));
}

void failSystem(std::string file, std::string operation) {
  std::string reason = std::strerror(errno);
  throw Failure(std::move(file), std::move(operation), std::move(reason));
}

}  // namespace briskole
