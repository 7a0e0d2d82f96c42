#pragma once
// The 92-byte LASTON.DAT record of a caller, built from its fields, as the
// BBS writes it: each text a length byte and its characters in a field of
// fixed size, the numbers little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace briskole::testing {

// Written with designated initializers: recordBytes({.number = 7, .name = "CHER"}).
// The defaults are the caller most tests show.
struct RecordFields {
  std::int32_t number = 12345;
  std::string name = "JOHN Q PUBLIC";        // 36 characters at most
  std::string location = "Springfield, USA";  // 30
  std::string speed = "14400";                // 5
  std::string time = "21:34";                 // 8
  std::int16_t newUser = 1;
};

// The record's bytes. A text longer than its field is cut to it; its
// length byte still gives its own length, as a damaged record would.
std::string recordBytes(const RecordFields& fields = {});

// `text` as a field of `size` bytes: its length byte, its characters, zero
// bytes to the end.
std::string pascalField(std::string_view text, std::size_t size);

// The records of callers `from` to `to`, each `fields` with the number and
// the name "CALLER <number>".
std::string callerRecords(int from, int to, RecordFields fields = {});

}  // namespace briskole::testing
