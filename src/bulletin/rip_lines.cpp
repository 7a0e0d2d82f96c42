#include "bulletin/rip_lines.h"

#include <cstring>
#include <string_view>

namespace briskole {
namespace {

// A line of `rip` from `start`: its bytes without the line end, and where
// the next starts.
struct Line {
  std::string_view bytes;
  std::size_t next;
};

Line lineAt(const std::string& rip, std::size_t start) {
  const void* found = std::memchr(rip.data() + start, '\n', rip.size() - start);
  std::size_t lf = found ? static_cast<std::size_t>(static_cast<const char*>(found) - rip.data()) : rip.size();
  std::size_t end = lf > start && rip[lf - 1] == '\r' ? lf - 1 : lf;
  return Line{std::string_view(rip.data() + start, end - start), found ? lf + 1 : rip.size()};
}

// Whether a command line ends in the "\" that goes on to the next line:
// a backslash that no backslash before it escapes.
bool goesOn(std::string_view line) {
  std::size_t backslashes = 0;
  while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Whether the byte at `at` of a line of commands is the second of an
// escape pair: the backslashes right before it pair up from the first.
bool escapedAt(std::string_view line, std::size_t at, std::size_t from) {
  std::size_t backslashes = 0;
  while (at - backslashes > from && line[at - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Appends `line` cut into parts of at most kRipLineMost bytes, each but
// the last followed by "\" and CR LF; the last keeps `lineEnd`.
void appendCut(std::string& out, std::string_view line, std::string_view lineEnd) {
  std::size_t from = 0;
  while (line.size() - from > kRipLineMost) {
    const std::size_t reach = from + kRipLineMost - 1;  // the part's bytes, and its "\"
    // A part starts where no escape pair is cut (so that escapes pair up
    // again from its first byte) and on no "!" of its own, which would read
    // as a new line of commands: best at the last command's "|" in reach.
    std::size_t cut = 0;
    for (std::size_t at = reach; at > from + 1 && cut == 0; --at) {
      if (line[at] == '|' && !escapedAt(line, at, from)) cut = at;
    }
    for (std::size_t at = reach; at > from && cut == 0; --at) {
      if (line[at] != '!' && !escapedAt(line, at, from)) cut = at;
    }
    if (cut == 0) cut = reach;  // a part of nothing but "!": no such line is made
    out.append(line.substr(from, cut - from));
    out += "\\\r\n";
    from = cut;
  }
  out.append(line.substr(from));
  out.append(lineEnd);
}

}  // namespace

std::string ripLinesWithin(std::string rip) {
  // Most files fit: they are looked at, not copied.
  bool fits = true;
  bool command = false;  // the line is a command line, or one that a command line goes on to
  for (std::size_t start = 0; start < rip.size() && fits;) {
    Line line = lineAt(rip, start);
    command = command || (!line.bytes.empty() && line.bytes[0] == '!');
    fits = !command || line.bytes.size() <= kRipLineMost;
    command = command && goesOn(line.bytes);
    start = line.next;
  }
  if (fits) return rip;

  std::string out;
  out.reserve(rip.size() + rip.size() / 16);
  command = false;
  for (std::size_t start = 0; start < rip.size();) {
    Line line = lineAt(rip, start);
    command = command || (!line.bytes.empty() && line.bytes[0] == '!');
    std::size_t end = start + line.bytes.size();
    std::string_view lineEnd(rip.data() + end, line.next - end);
    if (command && line.bytes.size() > kRipLineMost) {
      appendCut(out, line.bytes, lineEnd);
    } else {
      out.append(rip, start, line.next - start);
    }
    command = command && goesOn(line.bytes);
    start = line.next;
  }
  return out;
}

}  // namespace briskole
