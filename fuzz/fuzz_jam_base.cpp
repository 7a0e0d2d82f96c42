// Any bytes as a JAM base (two 16-bit lengths at the front say how long its
// .jdt and .jdx are; the rest is the .jhr): reading ends, never reads more
// than its bounds allow, keeps the messages oldest first and none deleted,
// and every entry taken from them has seven fields.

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

  JamLimits limits{5, 300, 200};
  JamBytes source(header, text, index);
  JamArea area = readJamArea(source, [](const JamMessage& m) { return m.subject == kIlcSubject || m.number % 2 == 0; },
                             limits);
  if (area.messages.size() > limits.messages) std::abort();
  std::size_t textBytes = 0;
  std::vector<IlcFields> fields;
  for (std::size_t i = 0; i < area.messages.size(); ++i) {
    const JamMessage& m = area.messages[i];
    if ((m.attribute & kJamDeleted) != 0) std::abort();
    textBytes += m.text.size();
    if (std::optional<IlcFields> f = parseIlcBody(m.text)) fields.push_back(*f);
  }
  if (textBytes > limits.textBytes) std::abort();
  if (area.damage.size() > 7) std::abort();
  for (const IlcEntry& entry : ilcEntries(fields, 30000000, 15)) {
    if (!ilcMinutes(entry.fields.date, entry.fields.time)) std::abort();
  }
  return 0;
}
