// Any bytes as the last-callers record: the derived fields stay within
// their storage and every bulletin keeps its shape.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/rip_lines.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"

using namespace briskole;

namespace {

std::size_t lineEnds(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++n;
  }
  return n;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// The lines of a .rip as a RIP terminal reads them: a line that ends in an
// odd run of backslashes goes on in the next. Each line as stored is at
// most kRipLineMost bytes.
std::size_t ripLines(const std::string& rip) {
  std::size_t lines = 0;
  std::size_t start = 0;
  for (std::size_t end = rip.find("\r\n"); end != std::string::npos; end = rip.find("\r\n", start)) {
    check(end - start <= kRipLineMost);
    std::size_t backslashes = 0;
    while (end - backslashes > start && rip[end - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) ++lines;
    start = end + 2;
  }
  return lines;
}

bool maskShape(const std::string& text, std::size_t width) {
  return text.size() == width || (!text.empty() && text[0] == '%');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the board name's length and the pause answer.
  Settings settings;
  if (!bytes.empty()) {
    settings.bbsName = std::string(bytes[0] & 0x1F, 'B');
    settings.pauseAnswer = (bytes[0] & 0x20) ? "y" : "n";
    bytes.remove_prefix(1);
  }
  CallerRecord record = decodeCallerRecord(bytes);
  CallerFields fields;
  try {
    fields = deriveCallerFields(record, settings);
  } catch (const Failure&) {
    return 0;  // an overflowing speed text: the run's trap takes over
  }
  check(fields.callerName.size() <= 36);
  check(fields.location.size() <= 30);
  check(fields.logonTime.size() <= 8);
  check(fields.callerName.compare(0, fields.firstName.size(), fields.firstName) == 0);
  check(fields.firstName.find(' ') == std::string::npos);
  check(maskShape(BulletinWriter::maskedText(fields.bpsRate, "##,###"), 6));
  check(maskShape(BulletinWriter::maskedText(fields.bpsRate, "###,###"), 7));
  check(maskShape(BulletinWriter::maskedText(fields.callerNumber, "###,###"), 7));

  std::size_t pause = settings.pauseAnswer == "y" ? 1 : 0;
  std::string rip = ripBulletin(settings, fields);
  std::string ansi = ansiBulletin(settings, fields);
  std::string ascii = asciiBulletin(settings, fields);
  check(ripLines(rip) == 12 + pause);
  check(lineEnds(ascii) == 17 + pause);
  check(ansi.find('\x1a') == std::string::npos && rip.find('\x1a') == std::string::npos &&
        ascii.find('\x1a') == std::string::npos);
  for (unsigned char c : ascii) check(c >= 0x20 || c == '\r' || c == '\n');
  // RIP: a "|" inside a text always follows a backslash or is one of the scene's own.
  std::size_t bars = 0;
  for (std::size_t i = 0; i < rip.size(); ++i) {
    if (rip[i] == '|' && (i == 0 || rip[i - 1] != '\\')) ++bars;
  }
  static const std::size_t sceneBars = [] {
    std::string empty = ripBulletin(Settings{}, CallerFields{});
    std::size_t n = 0;
    for (char c : empty) n += c == '|';
    return n;
  }();
  check(bars <= sceneBars);
  return 0;
}
