/*
 * Drives the lab's shell script for one test: the constructor runs "up" in the given directory and
 * the destructor runs "down" on it. The commands go through run(), which turns a failing script
 * into an exception carrying its output. linkToNodeA() edits node a's tosser configuration in
 * place, and listByTheLab() has the lab's Python reader print an area. A test should ask
 * unavailable() before it makes an object.
 */
#include "support/ftn_lab.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/jam_area.h"
#include "support/process.h"

namespace briskole::testing {
namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void replaceLine(std::string& text, const std::string& line, const std::string& with, const std::string& path) {
  // The newlines on both sides make this match a whole line, so "EXPORT 21:1/101" does not match
  // "EXPORT 21:1/1010". A line at the very start of the text, with no newline before it, is not
  // found.
  std::size_t at = text.find("\n" + line + "\n");
  if (at == std::string::npos) throw std::runtime_error(path + " has no line " + line);
  text.replace(at + 1, line.size(), with);
}

}  // namespace

std::string FtnLab::unavailable() {
  const char* wanted = std::getenv("BRISKOLE_FTN_LAB");
  if (wanted == nullptr || std::string(wanted) != "1") return "the FTN lab runs in the ftn stage (BRISKOLE_FTN_LAB=1)";
  if (ftnLabDir().empty()) return "no FTN lab beside the source tree";
  return "";
}

FtnLab::FtnLab(const std::string& dir) : script_(ftnLabDir() + "/lab.sh"), dir_(dir) { run("up"); }

FtnLab::~FtnLab() {
  // An exception that left a destructor would end the whole test program, so a failed "down" is
  // dropped here.
  try {
    run("down");
  } catch (const std::exception&) {
    // Its servers are found by their pid files; nothing more to do.
  }
}

std::string FtnLab::area(const std::string& node, const std::string& tag) const {
  return this->node(node) + "/msgbase/" + tag;
}

std::string FtnLab::run(const std::string& command, const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"bash", script_, command, dir_};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = runProcess(argv, ProcessOptions{.closedInput = true, .timeout = 120s});
  if (result.status != 0) {
    throw std::runtime_error("lab.sh " + command + " failed (" + std::to_string(result.status) + "): " + result.out +
                             result.err);
  }
  return result.out;
}

void FtnLab::linkToNodeA(const std::string& address, const std::string& password) const {
  const std::string path = node("a") + "/crashmail.prefs";
  std::string prefs = readAll(path);
  replaceLine(prefs, "NODE 21:1/101 \"\" \"secret\"",
              "NODE 21:1/101 \"\" \"secret\"\nNODE " + address + " \"\" \"" + password + "\"", path);
  // The changed line no longer equals the one searched for, so a second call throws here, before
  // anything is written, unless the file holds another such line.
  replaceLine(prefs, "EXPORT 21:1/101", "EXPORT 21:1/101 " + address, path);
  replaceLine(prefs, "CHECKSEENBY", "CHECKSEENBY\nCHECKPKTDEST", path);
  std::ofstream out(path, std::ios::binary);
  out << prefs;
  // The stream reports no error by itself; a failed open or write shows at this flush.
  if (!out.flush()) throw std::runtime_error("can not write " + path);
}

std::string FtnLab::listByTheLab(const std::string& area) const {
  ProcessResult result =
      runProcess({"python3", ftnLabDir() + "/jam_read.py", area}, ProcessOptions{.closedInput = true});
  if (result.status != 0) throw std::runtime_error("jam_read.py failed: " + result.err);
  return result.out;
}

}  // namespace briskole::testing
