/*
 * Turns the first bytes of the input into one key and the number of bytes it took. decodeKey
 * settles control keys and single-byte characters itself, and passes ESC to decodeEscape and, in
 * UTF-8, bytes from 80h on to decodeUtf8. An incomplete result takes no bytes: the caller adds
 * more and asks again, or sets timedOut to force a decision. Nothing is kept between calls, and
 * `bytes` must not be empty.
 */
#include "console/keys.h"

#include "base/cp437.h"

namespace briskole {
namespace {

DecodedKey make(KeyType type, std::size_t used) { return DecodedKey{Key{type, 0}, used, false}; }

DecodedKey cutOff(std::size_t used, bool timedOut) {
  if (timedOut) return make(KeyType::ignored, used);
  return DecodedKey{Key{}, 0, true};
}

KeyType finalLetter(char c) {
  switch (c) {
    case 'A': case 'B': return KeyType::ignored;  // Up and Down have no use in a line
    case 'C': return KeyType::right;
    case 'D': return KeyType::left;
    case 'H': return KeyType::home;
    case 'F': return KeyType::end;
    default: return KeyType::ignored;
  }
}

KeyType tildeKey(int number) {
  switch (number) {
    case 1: case 7: return KeyType::home;
    case 2: return KeyType::insert;
    case 3: return KeyType::del;
    case 4: case 8: return KeyType::end;
    default: return KeyType::ignored;
  }
}

// ESC [ parameters final, ESC O letter.
DecodedKey decodeEscape(std::string_view bytes, bool timedOut) {
  // ESC alone may be the Escape key or the start of a sequence; only the timeout tells them apart.
  if (bytes.size() == 1) return timedOut ? make(KeyType::escape, 1) : cutOff(0, false);
  char second = bytes[1];
  if (second == 'O') {
    if (bytes.size() < 3) return cutOff(2, timedOut);
    return make(finalLetter(bytes[2]), 3);
  }
  // Only the ESC is taken; the byte after it is decoded as the next key.
  if (second != '[') return make(KeyType::escape, 1);
  int firstNumber = -1;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (firstNumber < 0) firstNumber = 0;
      // Stops growing at four digits, so a long run of digits can not overflow the int; further
      // digits are still consumed.
      if (firstNumber < 1000) firstNumber = firstNumber * 10 + (c - '0');
      continue;
    }
    if (c == ';') {
      if (firstNumber < 0) firstNumber = 0;
      // Only the first parameter names the key; modifiers after ';' are ignored.
      for (++i; i < bytes.size(); ++i) {
        c = static_cast<unsigned char>(bytes[i]);
        if (!(c >= '0' && c <= '9') && c != ';') break;
      }
      // Otherwise `c` is now the byte that ended the parameters, and the tests below judge it: ESC
      // [ 1 ; 5 C gives right with 6 bytes used.
      if (i == bytes.size()) return cutOff(bytes.size(), timedOut);
    }
    if (c >= 0x40 && c <= 0x7E) {
      if (c == '~') return make(tildeKey(firstNumber), i + 1);
      return make(finalLetter(static_cast<char>(c)), i + 1);
    }
    // The offending byte is not counted as used, so an ESC here can begin the next key.
    if (c < 0x20 || c > 0x3F) return make(KeyType::ignored, i);  // broken sequence
  }
  return cutOff(bytes.size(), timedOut);
}

DecodedKey decodeUtf8(std::string_view bytes, bool timedOut) {
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  // Continuation bytes, C0h, C1h and bytes above F4h can not begin a character; one byte is
  // dropped.
  if (lead < 0xC2 || lead > 0xF4) return make(KeyType::unmappable, 1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return timedOut ? make(KeyType::unmappable, i) : cutOff(0, false);
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The byte that does not fit stays for the next call: E2h 82h 41h drops two bytes, then reads
    // A.
    if ((c & 0xC0) != 0x80) return make(KeyType::unmappable, i);
    // For C3h A9h, 03h shifted by six bits plus 29h gives U+00E9, which becomes byte 82h.
    cp = (cp << 6) | (c & 0x3F);
  }
  int b = cp437FromUnicode(cp);
  if (b < 0) return make(KeyType::unmappable, length);
  return DecodedKey{Key{KeyType::character, static_cast<unsigned char>(b)}, length, false};
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes, bool timedOut, Charset charset) {
  unsigned char b = static_cast<unsigned char>(bytes[0]);
  switch (b) {
    case 0x1B: return decodeEscape(bytes, timedOut);
    case '\r':
      // A terminal may send CR LF for Enter: one key.
      if (bytes.size() > 1 && bytes[1] == '\n') return make(KeyType::enter, 2);
      return make(KeyType::enter, 1);
    case '\n': return make(KeyType::enter, 1);
    case 0x7F: case 0x08: return make(KeyType::backspace, 1);
    case 0x03: return make(KeyType::interrupt, 1);
    case 0x1A: return make(KeyType::suspend, 1);
    default: break;
  }
  if (b < 0x20) return make(KeyType::ignored, 1);
  if (b < 0x80 || charset == Charset::cp437) return DecodedKey{Key{KeyType::character, b}, 1, false};
  return decodeUtf8(bytes, timedOut);
}

}  // namespace briskole
