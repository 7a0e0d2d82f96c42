#pragma once
// Where the codes of a sysop's .rip template stand: on a line of RIPscrip
// commands, whose values are escaped, and there in the text of a |@ or |T
// command, drawn in the font |Y set, whose values are cut to the pixels
// their width leaves them; or on a line of the text window, whose values
// go as they are.

#include <cstddef>
#include <span>
#include <string_view>

#include "bulletin/rip_text.h"

namespace briskole {

// Where a .rip's reading stands between two templates of one file (a
// list's top, middles and bottom): at a line's start, in a line of the
// text window, or in a line of commands; and the font in force.
enum class RipLine : unsigned char { start, text, commands };
struct ArtRipState {
  RipLine line = RipLine::start;
  RipFont font;
  bool operator==(const ArtRipState&) const = default;
};

// A code's place in a .rip.
struct RipSpot {
  bool escaped = false;   // on a line of commands: its value is RIP-escaped
  bool drawn = false;     // in the text of a |@ or |T command, in `font`
  bool endsText = false;  // the text ends after it: blanks after its value would draw nothing
  RipFont font;
};

// Where a code stands in its template: its first byte and its length.
struct ArtCodeAt {
  std::size_t at;
  std::size_t length;
};

// The place of each of `codes` (in the order they stand) in the .rip
// template `text`, read from `entry`; `exit` is set to where the reading
// stands after it, for the next template of the file. A code's own bytes
// hold no "|", "\" or line end, and neither do the values that stand for
// it (made harmless, and escaped on a line of commands), so they change
// nothing of where the reading stands. A line of commands starts with "!"
// and goes on to the next after a "\" at its end; a "|" that no backslash
// escapes starts a command; |@ (with its two numbers) and |T draw the text
// after them, in the font of the last |Y (with its eight numbers).
void readRipSpots(std::string_view text, std::span<const ArtCodeAt> codes, ArtRipState entry,
                  std::span<RipSpot> spots, ArtRipState& exit);

// How a value fills a code of `width` drawn in a .rip's text: cut to the
// units that the width's count of the font's average capitals (A to Z),
// or of its digits for a number, holds; a number too wide shown as "*"
// marks instead; then blanks before and after it, as its alignment
// (`align`, the halves of the spare blanks that go before) says, as many
// of the font's blanks as the rest of that room holds, none after it where
// the text ends there. A code of no width keeps its value as it is.
struct ArtRipFit {
  std::size_t before;
  std::string_view value;
  std::size_t after;
};
ArtRipFit artRipFit(std::string_view value, bool number, std::size_t width, std::size_t align, const RipSpot& spot);

}  // namespace briskole
