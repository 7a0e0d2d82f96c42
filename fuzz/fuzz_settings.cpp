// Any file as the settings file: the reader ends or fails cleanly, and what
// it reads is written back so that it reads the same again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "config/settings.h"

using namespace briskole;

namespace {

bool writable(const std::string& value) {
  return value.find_first_of(std::string("\"\r\n\x1a\0", 5)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Settings settings;
  try {
    ItemReader reader{std::string_view(bytes)};
    settings = readSettingsFrom(reader);
  } catch (const Failure&) {
    return 0;
  }
  const std::string* values[] = {&settings.bbsName, &settings.lastonPath, &settings.bulletinBase,
                                 &settings.pauseAnswer};
  bool roundTrip = true;
  for (const std::string* v : values) {
    if (v->size() > size) std::abort();
    if (!v->empty() && (v->front() == ' ' || v->front() == '\t')) std::abort();
    roundTrip = roundTrip && writable(*v);
  }
  if (!roundTrip) return 0;
  std::string written = settingsFileBytes(settings);
  ItemReader again{std::string_view(written)};
  if (readSettingsFrom(again) != settings) std::abort();
  // The same file read a few bytes at a time gives the same settings.
  std::size_t offset = 0;
  ItemReader chunked([&](std::string& buffer) {
    std::size_t n = std::min<std::size_t>(3, bytes.size() - offset);
    buffer.append(bytes, offset, n);
    offset += n;
    return offset < bytes.size();
  });
  if (readSettingsFrom(chunked) != settings) std::abort();
  return 0;
}
