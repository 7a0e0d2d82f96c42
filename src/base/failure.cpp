#include "base/failure.h"

#include <cerrno>
#include <cstring>

namespace briskole {
namespace {

std::string describe(const std::string& file, const std::string& operation, const std::string& reason) {
  std::string text = operation;
  if (!file.empty()) text += (text.empty() ? "" : " ") + file;
  return text + (text.empty() ? "" : ": ") + reason;
}

}  // namespace

Failure::Failure(std::string file, std::string operation, std::string reason)
    : std::runtime_error(describe(file, operation, reason)),
      file_(std::move(file)),
      operation_(std::move(operation)),
      reason_(std::move(reason)) {}

std::string Failure::cause() const {
  std::string text = file_.empty() ? reason_ : file_ + ": " + reason_;
  return fix_.empty() ? text : text + " (" + fix_ + ")";
}

Failure Failure::inFile(const std::string& file) const {
  if (!file_.empty()) return *this;
  Failure named(file, operation_, reason_);
  named.fix_ = fix_;
  return named;
}

Failure Failure::withFix(std::string fix) const {
  Failure fixed = *this;
  if (fixed.fix_.empty()) fixed.fix_ = std::move(fix);
  return fixed;
}

void fail(std::string file, std::string operation, std::string reason) {
  throw Failure(std::move(file), std::move(operation), std::move(reason));
}

void failSystem(std::string file, std::string operation) {
  std::string reason = std::strerror(errno);
  throw Failure(std::move(file), std::move(operation), std::move(reason));
}

}  // namespace briskole
