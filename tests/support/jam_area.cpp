/*
 * Makes the JAM data that tests post into and has the FTN lab's Python reader check the result.
 * makeJamArea() lays down an empty area, ilcJamPost() fills in a post, and jamReadCheck() finds
 * the reader through ftnLabDir().
 */
#include "support/jam_area.h"

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <stdexcept>

#include "support/process.h"

namespace briskole::testing {
namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("can not write " + path);
}

}  // namespace

JamPost ilcJamPost(std::string text) {
  JamPost p;
  p.sender = "ibbslastcall";
  p.receiver = "ALL";
  p.subject = "ibbslastcall-data";
  p.originAddress = "21:1/100";
  p.pid = "BRISKOLE 1.20";
  p.text = std::move(text);
  p.dateWritten = 1798113660;
  return p;
}

void makeJamArea(const std::string& base) {
  std::string header(1024, '\0');
  // The length 4 keeps the zero byte after "JAM", which a plain C string would lose.
  header.replace(0, 4, std::string("JAM\0", 4));
  header.replace(16, 4, "\xFF\xFF\xFF\xFF");  // no password
  header[20] = 1;                              // the first message is number 1
  writeFile(base + ".jhr", header);
  writeFile(base + ".jdt", "");
  writeFile(base + ".jdx", "");
  writeFile(base + ".jlr", "");
}

std::string ftnLabDir() {
  for (std::string dir : {std::string(BRISKOLE_SOURCE_DIR) + "/../shared/ftn-lab", std::string("/work/shared/ftn-lab")}) {
    if (std::filesystem::exists(dir + "/lab.sh")) return dir;
  }
  return "";
}

std::string jamReadCheck(const std::string& base) {
  std::string lab = ftnLabDir();
  // The shell looks for python3 first, so a machine without it gives kNoJamReader and not a failed
  // run.
  if (lab.empty() || std::system("command -v python3 >/dev/null 2>&1") != 0) return kNoJamReader;
  ProcessResult result = runProcess({"python3", lab + "/jam_read.py", "--check", base}, ProcessOptions{});
  if (result.status != 0) return "exit " + std::to_string(result.status) + ": " + result.err;
  // A reader that exits with 0 may still have printed to standard error; an empty string means it
  // printed nothing there.
  return result.err;
}

}  // namespace briskole::testing
