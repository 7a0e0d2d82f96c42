/*
 * Builds the exception of a failing operation and its one-line cause, which is composed once, in
 * the constructor, and kept as what(). Adding a file or a fix therefore makes a new Failure rather
 * than changing the old; fail and failSystem throw one.
 */
#include "base/failure.h"


namespace briskole {
namespace {

// A name from a file (a path in the settings) of any length, as causes
// show it: at most kQuotedMax bytes of it.
std::string shown(const std::string& file) {
  if (file.size() <= kQuotedMax) return file;
  return file.substr(0, kQuotedMax) + "... (" + std::to_string(file.size()) + " bytes)";
}

std::string describe(const std::string& file, const std::string& reason, const std::string& fix) {
  std::string text = file.empty() ? reason : shown(file) + ": " + reason;
  return fix.empty() ? text : text + " (" + fix + ")";
}

}  // namespace

Failure::Failure(std::string file, std::string operation, std::string reason)
    : Failure(std::move(file), std::move(operation), std::move(reason), "") {}

// The base is built first, so describe reads the strings before the members take them by move.
Failure::Failure(std::string file, std::string operation, std::string reason, std::string fix)
    : std::runtime_error(describe(file, reason, fix)),
      file_(std::move(file)),
      operation_(std::move(operation)),
      reason_(std::move(reason)),
      fix_(std::move(fix)) {}

std::string Failure::cause() const { return what(); }

Failure Failure::inFile(const std::string& file) const {
  // The name given nearest the cause wins: nested withFile calls leave it as it is.
  if (!file_.empty()) return *this;
  return Failure(file, operation_, reason_, fix_);
}

Failure Failure::withFix(std::string fix) const {
  if (!fix_.empty()) return *this;
  return Failure(file_, operation_, reason_, std::move(fix));
}

std::string quoted(std::string_view text) {
  // The limit counts bytes of `text`, not the quotes: 200 are shown whole, 201 are cut.
  if (text.size() <= kQuotedMax) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kQuotedMax)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

void fail(std::string_view file, std::string_view operation, std::string_view reason) {
  throw Failure(std::string(file), std::string(operation), std::string(reason));
}

void failSystem(std::string_view file, std::string_view operation, int error) {
  throw Failure(std::string(file), std::string(operation), systemReason(error));
}

}  // namespace briskole
