#pragma once
// The FTN lab (a real tosser and mailer on two nodes of localhost) brought
// up for one test in a directory of its own, for tests of what the lab's
// tosser makes of the program's packets. The lab runs where the ftn CI
// stage asks for it.

#include <string>
#include <vector>

namespace briskole::testing {

class FtnLab {
 public:
  // Why the lab can not run here, for the test's skip; "" when it can:
  // BRISKOLE_FTN_LAB=1 asks for it (the ftn stage sets it, and
  // LAB_TOOLS_ROOT to the tools it fetched), and lab.sh must be there.
  static std::string unavailable();

  // Brings the lab up in `dir`, which must not exist yet.
  explicit FtnLab(const std::string& dir);
  // Stops its servers.
  ~FtnLab();
  FtnLab(const FtnLab&) = delete;
  FtnLab& operator=(const FtnLab&) = delete;

  // The directory of node `node` ("a" or "b").
  std::string node(const std::string& node) const { return dir_ + "/" + node; }
  // The path of the node's JAM area `tag` (lower-cased), without extension.
  std::string area(const std::string& node, const std::string& tag = "fsx_dat") const;

  // Runs `lab.sh <command> DIR <args...>` and returns what it printed;
  // throws with its output when it fails.
  std::string run(const std::string& command, const std::vector<std::string>& args = {}) const;

  // Makes `address` a link of node a's tosser with packet password
  // `password`: a node it tosses packets from into FSX_DAT. The tosser
  // also checks that a packet is addressed to it.
  void linkToNodeA(const std::string& address, const std::string& password) const;

  // The messages of the area as the lab's own reader lists them.
  std::string listByTheLab(const std::string& area) const;

 private:
  std::string script_;
  std::string dir_;
};

}  // namespace briskole::testing
