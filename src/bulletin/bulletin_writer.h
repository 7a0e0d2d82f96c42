#pragma once
// How text items and numbers become the bytes of a bulletin. A bulletin is
// built in memory; replaceFile (app/files.h) then puts it in place whole.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "caller/caller_fields.h"

namespace briskole {

class BulletinWriter {
 public:
  void writeText(std::string_view bytes) { bytes_ += bytes; }
  void writeByte(char byte) { bytes_ += byte; }
  // `count` of `byte`.
  void repeat(std::size_t count, char byte) { bytes_.append(count, byte); }
  // Room for `size` bytes, so that a bulletin is not moved as it grows.
  void reserve(std::size_t size) { bytes_.reserve(size); }
  // `bytes` made harmless (caller_text.h) as they are written.
  void writeHarmless(std::string_view bytes);
  // `bytes` RIP-escaped (appendRipEscaped).
  void writeRipEscaped(std::string_view bytes);
  // `value` (0 to 1295) as the two base-36 digits of a RIPscrip parameter.
  void ripNumber(int value) {
    const char digits[2] = {kBase36[value / 36 % 36], kBase36[value % 36]};
    bytes_.append(digits, 2);
  }
  // The RIPscrip command that starts a text at `x`, `y`: "|@" and both numbers.
  void ripTextAt(int x, int y) {
    const char command[6] = {'|', '@', kBase36[x / 36 % 36], kBase36[x % 36], kBase36[y / 36 % 36], kBase36[y % 36]};
    bytes_.append(command, sizeof command);
  }
  // CR LF.
  void endLine() { bytes_ += "\r\n"; }
  // `bytes` and CR LF.
  void line(std::string_view bytes) {
    writeText(bytes);
    endLine();
  }
  // Blanks: none for n <= 0, n for 1..254, n mod 255 from 255 on.
  void spaces(long n);
  // A real count is never cut to an integer here: it goes to spacesRounded.
  void spaces(std::floating_point auto) = delete;
  // spaces() of `count` rounded to an integer (ties to even); fails outside -32768..32767.
  void spacesRounded(float count) { spaces(roundCount(count)); }
  // Sign position (blank or "-"), digits, one blank.
  void numberText(std::int32_t v);
  // `v` through "##,###" or "###,###": right-aligned in the mask's width, "%"
  // in front when it does not fit.
  void masked(float v, std::string_view mask) { bytes_ += maskedNumber(v, mask).view(); }
  void masked(std::int32_t v, std::string_view mask) { bytes_ += maskedNumber(v, mask).view(); }
  // The caller's speed in a field as wide as `mask`: the sysop's label for
  // it made harmless, cut or padded with blanks to that width; without
  // one, the number through the mask. (A RIPscrip bulletin fits it to its
  // box in pixels instead.)
  void speed(const CallerFields& f, std::string_view mask);

  const std::string& bytes() const { return bytes_; }
  // The bytes, moved out: the writer is empty after.
  std::string release() { return std::move(bytes_); }

  // A number through a mask, as maskedText makes it, kept in place rather
  // than in a string of its own; a mask wider than kMostMaskWidth counts
  // as that wide.
  static constexpr std::size_t kMostMaskWidth = 64;
  struct MaskedNumber {
    char bytes[kMostMaskWidth + 16];
    std::size_t size = 0;
    std::string_view view() const { return std::string_view(bytes, size); }
  };
  static MaskedNumber maskedNumber(float v, std::string_view mask);
  static MaskedNumber maskedNumber(std::int32_t v, std::string_view mask);
  static std::string maskedText(float v, std::string_view mask) { return std::string(maskedNumber(v, mask).view()); }
  static std::string maskedText(std::int32_t v, std::string_view mask) {
    return std::string(maskedNumber(v, mask).view());
  }
  static int roundCount(float count);

 private:
  static constexpr char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string bytes_;
};

}  // namespace briskole
