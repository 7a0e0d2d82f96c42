/*
 * Builds the bytes of caller records for tests in memory. recordBytes() starts from 92 zero bytes
 * and lays numbers and texts over them at fixed offsets, so the gaps at 41 to 42 and at 89 stay
 * zero, and callerRecords() strings such records together.
 */
#include "support/record.h"

#include <algorithm>

namespace briskole::testing {
namespace {

constexpr std::size_t kRecordSize = 92;

void putLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putField(std::string& bytes, std::size_t at, std::string_view text, std::size_t size) {
  std::string field = pascalField(text, size);
  bytes.replace(at, size, field);
}

}  // namespace

std::string pascalField(std::string_view text, std::size_t size) {
  std::string field(size, '\0');
  // Takes the uncut length: 40 characters in a field of 37 give length byte 40 and 36 characters.
  // `size` must be at least 1.
  field[0] = static_cast<char>(text.size());
  field.replace(1, std::min(text.size(), size - 1), text.substr(0, size - 1));
  return field;
}

std::string recordBytes(const RecordFields& fields) {
  std::string bytes(kRecordSize, '\0');
  putLittleEndian(bytes, 0, static_cast<std::uint32_t>(fields.number), 4);
  putField(bytes, 4, fields.name, 37);
  putField(bytes, 43, fields.location, 31);
  putField(bytes, 74, fields.speed, 6);
  putField(bytes, 80, fields.time, 9);
  putLittleEndian(bytes, 90, static_cast<std::uint16_t>(fields.newUser), 2);
  return bytes;
}

std::string callerRecords(int from, int to, RecordFields fields) {
  std::string bytes;
  for (int caller = from; caller <= to; ++caller) {
    fields.number = caller;
    fields.name = "CALLER " + std::to_string(caller);
    bytes += recordBytes(fields);
  }
  return bytes;
}

}  // namespace briskole::testing
