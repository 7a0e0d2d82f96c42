#include "bulletin/sauce.h"

#include <algorithm>
#include <cstdint>

namespace briskole {
namespace {

constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineSize = 64;
constexpr std::size_t kCommentCountAt = 104;

// `text` cut or padded with `pad` to exactly `size` bytes.
std::string field(std::string_view text, std::size_t size, char pad) {
  std::string out(text.substr(0, size));
  out.resize(size, pad);
  return out;
}

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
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
  for (char c : art) lines += c == '\n';
  if (!art.empty() && art.back() != '\n') ++lines;
  return lines;
}

std::string withSauce(std::string_view art, const SauceFields& fields) {
  std::string out(art);
  out += '\x1A';
  out += "SAUCE00";
  out += field(fields.title, 35, ' ');
  out += field(fields.author, 20, ' ');
  out += field("", 20, ' ');  // group
  out += field(fields.date, 8, ' ');
  appendLittleEndian(out, static_cast<std::uint32_t>(art.size()), 4);
  out += '\x01';                      // data type: character
  out += fields.ansi ? '\x01' : '\x00';  // file type: ANSi or ASCII
  appendLittleEndian(out, 80, 2);     // width in columns
  // The field holds 16 bits; a taller file says the most it can.
  appendLittleEndian(out, static_cast<std::uint32_t>(std::min(artLines(art), 0xFFFF)), 2);
  appendLittleEndian(out, 0, 2);
  appendLittleEndian(out, 0, 2);
  out += '\x00';  // comment lines
  out += '\x00';  // flags
  out += field("IBM VGA", 22, '\0');
  return out;
}

}  // namespace briskole
