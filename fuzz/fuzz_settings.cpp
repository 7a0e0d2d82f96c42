// Any file as the settings file: the reader ends or fails cleanly, and what
// it reads is written back so that it reads the same again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "config/settings.h"
#include "config/settings_text.h"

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
  std::string written;
  try {
    written = settingsFileBytes(settings);
  } catch (const Failure& failure) {
    // Code-page-437 values whose file would read as UTF-8 are refused.
    if (failure.reason().find("read as UTF-8") != std::string::npos) return 0;
    std::abort();
  }
  ItemReader again{std::string_view(written)};
  if (readSettingsFrom(again) != settings) std::abort();
  // Only the start of a long file is read: any start of this one that is
  // read with the same line ends gives the same settings, or fails because
  // the four run into its end.
  auto hasCr = [](std::string_view text) { return text.substr(0, text.find('\x1a')).find('\r') != text.npos; };
  for (std::size_t length = 0; length < bytes.size(); length += 1 + bytes.size() / 16) {
    std::string_view start = std::string_view(bytes).substr(0, length);
    if (hasCr(start) != hasCr(bytes)) continue;
    // A start may be UTF-8 where the whole file is not.
    if (settingsEncoding(start, true) != settingsEncoding(bytes)) continue;
    try {
      ItemReader reader{start, true};
      if (readSettingsFrom(reader) != settings) std::abort();
    } catch (const Failure&) {
    }
  }
  return 0;
}
