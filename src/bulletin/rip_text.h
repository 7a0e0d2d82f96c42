#pragma once
// RIPscrip text as a RIP terminal draws it: the advance of every byte in
// the 8x8 bitmap font and the ten stroked fonts of |Y, what a text takes in
// pixels at a size, how much of a value fits the room it has, and the
// base-36 numbers of the commands' parameters.

#include <array>
#include <cstddef>
#include <string_view>

namespace briskole {

// The text style |Y sets: font 0 (the 8x8 bitmap) to 10, size 1 to 10, and
// the direction. A terminal starts a scene in font 0, size 1, across.
struct RipFont {
  int font = 0;
  int size = 1;
  bool vertical = false;
  bool operator==(const RipFont&) const = default;

  // The font of |Y's parameters as they stand (a font beyond 10 counts as
  // font 0, a size of 0 as 1 and one beyond 10 as 10).
  static RipFont of(int font, int direction, int size);

  // The advance of `c` in the units of the font as it is drawn at size 4
  // (a stroked font) or at size 1 (font 0: 8 a byte); 0 for a byte the font
  // has no glyph for.
  int units(unsigned char c) const { return widths()[c]; }
  // The same for every byte.
  const std::array<unsigned char, 256>& widths() const;
  long units(std::string_view text) const;
  // The units from the start of `text` to the end of its last byte that is
  // no blank: the blanks after it draw nothing.
  long inkUnits(std::string_view text) const;
  // The pixels `units` take at the font's size, rounded up: a terminal
  // rounds each glyph's advance down, so a text never takes more.
  int pixels(long units) const;
  // The units that `count` of the font's average capital (A to Z) take,
  // and `count` of its widest digit.
  double capitalUnits(int count) const;
  double digitUnits(int count) const;
  // The units that `pixels` pixels hold at the font's size.
  double unitsIn(int pixels) const;
  // The pixels above the baseline of the font at its size, rounded up.
  int ascent() const;
};

// The size of the longest front of `text` whose units, after `before`
// units, are at most `room`.
std::size_t ripFittingSize(std::string_view text, const RipFont& font, double room, long before = 0);

// The longest front of `text` whose ink, drawn at `x` in `font`, ends at
// `right` at the latest.
std::string_view ripFitted(std::string_view text, const RipFont& font, int x, int right);

// The value of a base-36 digit (0-9, A-Z; a-z as A-Z), -1 for any other byte.
inline constexpr auto kRipDigits = [] {
  std::array<signed char, 256> digits{};
  for (int c = 0; c < 256; ++c) {
    digits[static_cast<std::size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                                          : c >= 'A' && c <= 'Z' ? static_cast<signed char>(c - 'A' + 10)
                                          : c >= 'a' && c <= 'z' ? static_cast<signed char>(c - 'a' + 10)
                                                                 : static_cast<signed char>(-1);
  }
  return digits;
}();
inline int ripDigit(char c) { return kRipDigits[static_cast<unsigned char>(c)]; }
// Two base-36 digits, -1 when either is none.
inline int readRipNumber(char high, char low) {
  int h = ripDigit(high);
  int l = ripDigit(low);
  return h < 0 || l < 0 ? -1 : h * 36 + l;
}

}  // namespace briskole
