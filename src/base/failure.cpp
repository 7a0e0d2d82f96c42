#include "base/failure.h"


namespace briskole {
namespace {

std::string describe(const std::string& file, const std::string& reason) {
  return file.empty() ? reason : file + ": " + reason;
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

void fail(std::string file, std::string operation, std::string reason) {
  throw Failure(std::move(file), std::move(operation), std::move(reason));
}

void failSystem(std::string file, std::string operation, int error) {
  throw Failure(std::move(file), std::move(operation), systemReason(error));
}

}  // namespace briskole
