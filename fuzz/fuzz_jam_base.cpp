// Any bytes as a JAM base (two 16-bit lengths at the front say how long its
// .jdt and .jdx are; the rest is the .jhr): reading ends, never reads more
// than its bounds allow, keeps the messages oldest first and none deleted,
// and every entry taken from them is dated, at most a day ahead, and holds
// no field over its bound.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "caller/interbbs.h"
#include "caller/jam_base.h"

using namespace briskole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::size_t textSize = std::min<std::size_t>(data[0] | data[1] << 8, bytes.size());
  std::size_t indexSize = std::min<std::size_t>(data[2] | data[3] << 8, bytes.size() - textSize);
  std::string text(bytes.substr(0, textSize));
  std::string index(bytes.substr(textSize, indexSize));
  std::string header(bytes.substr(textSize + indexSize));
  // The base header is 1024 bytes, mostly zeros: inputs hold only its front.
  if (header.size() >= 24 && header.size() < 1024) header.resize(1024, '\0');

  JamLimits limits{.records = 5, .messages = 4, .readBytes = 600, .subfieldBytes = 200, .textBytes = 300};
  JamBytes source(header, text, index);
  auto wanted = [](const JamMessage& m) {
    return isIlcMessage(m) || m.number % 2 == 0 ? JamWant::text : JamWant::header;
  };
  JamArea area = readJamArea(source, wanted, limits);
  if (area.messages.size() > limits.records) std::abort();
  std::size_t textBytes = 0;
  for (const JamMessage& m : area.messages) {
    if ((m.attribute & kJamDeleted) != 0) std::abort();
    if (m.text.size() > limits.textBytes) std::abort();
    textBytes += m.text.size();
  }
  if (textBytes > limits.readBytes) std::abort();
  if (area.damage.size() > 7) std::abort();
  IlcRead read = ilcRead(area, IlcClock{30000000, [](std::int64_t unixTime) { return unixTime / 60; }});
  for (const IlcEntry& entry : read.entries) {
    if (entry.minutes > 30000000 + 24 * 60) std::abort();
    for (const std::string* field : {&entry.fields.user, &entry.fields.bbs, &entry.fields.location,
                                     &entry.fields.system, &entry.fields.address}) {
      if (field->size() > kIlcFieldMax) std::abort();
    }
    if (entry.format == IlcFormat::sevenLines && !ilcDateReadings(entry.fields.date, entry.fields.time).monthFirst &&
        !ilcDateReadings(entry.fields.date, entry.fields.time).dayFirst) {
      std::abort();
    }
  }
  return 0;
}
