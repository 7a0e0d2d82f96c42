// The program under test run, and what it writes, as the tests expect it
// from a POSIX or a Windows build.

#include <string_view>

#include "support/process.h"

namespace briskole::testing {

ProcessResult runBriskole(const std::vector<std::string>& args, const ProcessOptions& options) {
  // The command may begin with an emulator, so the arguments go after all of its words.
  std::vector<std::string> argv = briskoleCommand();
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv, options);
}

std::string programLines(const std::string& text) {
  if (!windowsProgram()) return text;
  std::string out;
  // For a Windows build "a\nb\n" becomes "a\r\nb\r\n".
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string completedLastonPath(const std::string& dir) {
  bool endsInSeparator = !dir.empty() && (dir.back() == '/' || (windowsProgram() && dir.back() == '\\'));
  std::string separator = endsInSeparator ? "" : windowsProgram() ? "\\" : "/";
  if (!windowsProgram()) return dir + separator + "LASTON.DAT";
  std::string upper = dir;
  // Only the ASCII letters a to z change; other bytes stay as they are, whatever the locale.
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return upper + separator + "LASTON.DAT";
}

std::string systemReason(const std::string& posixReason) { return windowsProgram() ? "*" : posixReason; }

bool matchesOutput(const std::string& got, const std::string& want) {
  // For a wanted "a: *.\n" and "a: No file.\n", the text after the wildcard is ".", which is
  // compared with the end of the line in got. Then g moves to 11, the line end, and w past the
  // ".", and plain comparison goes on. A second "*" in the same line is taken literally.
  std::size_t g = 0;
  for (std::size_t w = 0; w < want.size(); ++w) {
    if (want[w] == '*') {
      // The rest of the line stands for itself again after the wildcard.
      std::size_t lineEnd = want.find_first_of("\r\n", w);
      std::string_view after(want.data() + w + 1, (lineEnd == std::string::npos ? want.size() : lineEnd) - w - 1);
      std::size_t gotEnd = got.find_first_of("\r\n", g);
      if (gotEnd == std::string::npos) gotEnd = got.size();
      // The length test keeps the tail from overlapping text matched before the wildcard.
      if (gotEnd - g < after.size() || std::string_view(got).substr(gotEnd - after.size(), after.size()) != after) {
        return false;
      }
      g = gotEnd;
      w += after.size();
      continue;
    }
    if (g >= got.size() || got[g] != want[w]) return false;
    ++g;
  }
  // Text left over in got is a mismatch.
  return g == got.size();
}

}  // namespace briskole::testing
