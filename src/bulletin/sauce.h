#pragma once
// SAUCE, the record that ANSI editors put at the end of a drawing: what the
// art of a template is without it, and the record BRISKOLE adds to the .ans
// and .asc files it writes when the board asks for it.

#include <string>
#include <string_view>

namespace briskole {

inline constexpr std::size_t kSauceRecordSize = 128;

// The art of a display file: everything before its first 1Ah byte; without
// one, the file less a trailing SAUCE record (the last 128 bytes, starting
// "SAUCE00") and the COMNT block of comment lines the record counts.
std::string_view artWithoutSauce(std::string_view file);

struct SauceFields {
  std::string title;   // cut to 35 bytes
  std::string author;  // cut to 20 bytes
  std::string date;    // CCYYMMDD
  bool ansi = true;    // file type 1 (ANSi) or 0 (plain ASCII)
};

// `art`, the byte 1Ah and a 128-byte record describing `art`: character
// data 80 columns wide, as many lines as `art` has, font "IBM VGA".
std::string withSauce(std::string_view art, const SauceFields& fields);

// The lines of `art` as a viewer counts them: its LF bytes, and one more
// when bytes follow the last.
int artLines(std::string_view art);

}  // namespace briskole
