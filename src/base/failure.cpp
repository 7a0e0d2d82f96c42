#include "base/failure.h"


namespace briskole {
namespace {

// A name from a file (a path in the settings) of any length, as causes
// show it: at most kQuotedMax bytes of it.
std::string shown(const std::string& file) {
  if (file.size() <= kQuotedMax) return file;
  return file.substr(0, kQuotedMax) + "... (" + std::to_string(file.size()) + " bytes)";
}

std::string describe(const std::string& file, const std::string& reason) {
  return file.empty() ? reason : shown(file) + ": " + reason;
}

}  // namespace

Failure::Failure(std::string file, std::string operation, std::string reason)
    : std::runtime_error(describe(file, reason)),
      file_(std::move(file)),
      operation_(std::move(operation)),
      reason_(std::move(reason)) {}

std::string Failure::cause() const { return describe(file_, reason_); }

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

void failSystem(std::string file, std::string operation, int error) {
  throw Failure(std::move(file), std::move(operation), systemReason(error));
}

}  // namespace briskole
