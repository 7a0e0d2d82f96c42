// Configuration runs, with their answers on a pipe, going on while the
// board's nodes log callers off one after another: every run and every
// configuration succeeds, and the history keeps each caller once, in the
// order they called. Two configurations go on at once as well: each one
// sweeps away the temporary files that a killed configuration left, and
// only the board's lock keeps that sweep off the other's file in the
// making.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "caller/history.h"
#include "support/board.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

std::string recordsOf(const std::string& history) {
  std::string records;
  for (const HistoryEntry& entry : parseHistory(history).entries) records.append(entry.record.data(), entry.record.size());
  return records;
}

TEST(ConfigRace, RunsAndConfigurationsTakeTurns) {
  const RecordFields caller{.location = "Springfield", .speed = "2400", .newUser = 0};
  Board board;
  const std::string laston = completedLastonPath(board.path());
  // The two configurations name the board differently, so that each one
  // really replaces briskole.cfg; both keep the list, and with it the history.
  board.withSettings(Settings{"My BBS", laston, "text/lastcall", "n"}, "list=text/lastten\r\n")
      .withLastCallers("");
  const std::string answers[] = {"My BBS\n" + laston + "\ntext/lastcall\nn\n",
                                 "Your BBS\n" + laston + "\ntext/lastcall\nn\n"};
  constexpr int kCallers = 90;  // the history keeps 99

  std::atomic<bool> callersDone{false};
  std::atomic<int> configurations{0};
  std::vector<std::string> configFailures[2];
  std::vector<std::thread> configs;
  for (int c = 0; c < 2; ++c) {
    configs.emplace_back([&, c] {
      for (int i = 0; !callersDone; ++i) {
        ProcessResult r = runBriskole({"CONFIG"}, {.dir = board.path(), .input = answers[(c + i) % 2]});
        if (r.status != 0) configFailures[c].push_back(r.err);
        ++configurations;
      }
    });
  }
  std::vector<std::string> runFailures;
  for (int n = 1; n <= kCallers; ++n) {
    board.withLastCallers(callerRecords(n, n, caller));
    ProcessResult r = board.run();
    if (r.status != 0) runFailures.push_back(std::to_string(n) + ": " + r.err);
  }
  callersDone = true;
  for (std::thread& t : configs) t.join();

  EXPECT_EQ(runFailures, std::vector<std::string>{});
  for (const auto& failures : configFailures) EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_GT(configurations.load(), kCallers / 4) << "the configurations did not race the runs";
  EXPECT_EQ(recordsOf(board.read("briskole.his")), callerRecords(1, kCallers, caller));
  EXPECT_EQ(board.dir().listing(), "LASTON.DAT briskole.cfg briskole.his text");
}

}  // namespace
}  // namespace briskole
