#include "bulletin/sauce.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/little_endian.h"

namespace briskole {
namespace {

constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineSize = 64;
constexpr std::size_t kCommentCountAt = 104;

// `text` cut or padded with `pad` to exactly `size` bytes at `to`; returns
// the end.
char* putField(char* to, std::string_view text, std::size_t size, char pad) {
  text = text.substr(0, size);
  std::memcpy(to, text.data(), text.size());
  std::memset(to + text.size(), pad, size - text.size());
  return to + size;
}

}  // namespace

std::string_view artWithoutSauce(std::string_view file) {
  std::size_t end = file.find('\x1A');
  if (end != std::string_view::npos) return file.substr(0, end);
  if (file.size() < kSauceRecordSize) return file;
  std::size_t record = file.size() - kSauceRecordSize;
  if (file.substr(record, kSauceId.size()) != kSauceId) return file;
  std::size_t comments = static_cast<unsigned char>(file[record + kCommentCountAt]);
  std::size_t block = kCommentId.size() + comments * kCommentLineSize;
  // A count that the bytes before the record do not bear out is not trusted:
  // only the record goes.
  if (comments > 0 && block <= record && file.substr(record - block, kCommentId.size()) == kCommentId) {
    return file.substr(0, record - block);
  }
  return file.substr(0, record);
}

int artLines(std::string_view art) {
  int lines = 0;
  // memchr skips the bytes between line ends a block at a time.
  const char* end = art.data() + art.size();
  for (const char* at = art.data(); at != end; ++lines) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (found == nullptr) break;
    at = static_cast<const char*>(found) + 1;
  }
  if (!art.empty() && art.back() != '\n') ++lines;
  return lines;
}

std::string withSauce(std::string_view art, const SauceFields& fields) {
  std::string out;
  out.reserve(art.size() + 1 + kSauceRecordSize);
  out += art;
  appendSauce(out, fields);
  return out;
}

void appendSauce(std::string& out, const SauceFields& fields) {
  std::string_view art = out;
  std::uint32_t size = static_cast<std::uint32_t>(art.size());
  // The field holds 16 bits; a taller file says the most it can.
  std::uint32_t lines = static_cast<std::uint32_t>(std::min(artLines(art), 0xFFFF));
  // Made on the stack and appended at once, rather than a field at a time.
  char record[1 + kSauceRecordSize];
  char* at = record;
  *at++ = '\x1A';
  at = putField(at, "SAUCE00", 7, ' ');
  at = putField(at, fields.title, 35, ' ');
  at = putField(at, fields.author, 20, ' ');
  at = putField(at, "", 20, ' ');  // group
  at = putField(at, fields.date, 8, ' ');
  at = putLe32(at, size);
  *at++ = '\x01';                      // data type: character
  *at++ = fields.ansi ? '\x01' : '\x00';  // file type: ANSi or ASCII
  at = putLe16(at, 80);  // width in columns
  at = putLe16(at, static_cast<std::uint16_t>(lines));
  at = putLe16(at, 0);
  at = putLe16(at, 0);
  *at++ = '\x00';  // comment lines
  *at++ = '\x00';  // flags
  at = putField(at, "IBM VGA", 22, '\0');
  out.append(record, static_cast<std::size_t>(at - record));
}

}  // namespace briskole
