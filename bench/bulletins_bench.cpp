// Where the time of a run goes, in memory: the three bulletins and the
// settings reader.

#include <benchmark/benchmark.h>

#include "support/callers.h"
#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "config/settings.h"
#include "support/callers.h"

namespace {

using namespace briskole;


// Times five steps that share these settings: three bulletin writers, the settings reader and the
// deriving of caller fields. Each function builds its input before the loop, so only the loop body
// is measured. DoNotOptimize keeps the compiler from discarding results nobody uses.
const Settings kSettings{"My BBS", "/home/bbs/LASTON.DAT", "/home/bbs/text/lastcall", "y"};

void ripWriter(benchmark::State& state) {
  CallerFields f = testing::johnQPublic();
  for (auto _ : state) benchmark::DoNotOptimize(ripBulletin(kSettings, f));
}
BENCHMARK(ripWriter);

void ansiWriter(benchmark::State& state) {
  CallerFields f = testing::johnQPublic();
  for (auto _ : state) benchmark::DoNotOptimize(ansiBulletin(kSettings, f));
}
BENCHMARK(ansiWriter);

void asciiWriter(benchmark::State& state) {
  CallerFields f = testing::johnQPublic();
  for (auto _ : state) benchmark::DoNotOptimize(asciiBulletin(kSettings, f));
}
BENCHMARK(asciiWriter);

void settingsReader(benchmark::State& state) {
  const std::string file = settingsFileBytes(kSettings);
  for (auto _ : state) {
    // A new reader on each pass starts again at the first byte, so its construction is part of the
    // time.
    ItemReader reader{std::string_view(file)};
    benchmark::DoNotOptimize(readSettingsFrom(reader));
  }
}
BENCHMARK(settingsReader);

void callerFields(benchmark::State& state) {
  // The length 18 is explicit because the literal holds zero bytes, which would otherwise end it
  // early: four bytes of little-endian number (0x3039 is 12345), the length byte 13, then 13
  // characters of name.
  CallerRecord record = decodeCallerRecord(std::string("\x39\x30\0\0\x0dJOHN Q PUBLIC", 18));
  // The bytes above stop after the name, so the speed is set here, its length byte first.
  record.speedText = {5, '1', '4', '4', '0', '0'};
  for (auto _ : state) benchmark::DoNotOptimize(deriveCallerFields(record, kSettings));
}
BENCHMARK(callerFields);

}  // namespace

BENCHMARK_MAIN();
