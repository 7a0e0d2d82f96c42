#pragma once
// Where the codes of a sysop's .rip template stand: on a line of RIPscrip
// commands, whose values are escaped, and there in the text of a |@ or |T
// command, drawn in the font |Y set, whose values are cut to the pixels
// they have; or on a line of the text window, whose values go as they are.

#include <cstddef>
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
  bool escaped = false;  // on a line of commands: its value is RIP-escaped
  bool drawn = false;    // in the text of a |@ or |T command, in `font`
  bool xKnown = false;   // the text's x is known (|@ with two numbers)
  bool sameText = false;  // an earlier code stands in the same text
  bool endsText = false;  // the text ends after it: blanks after its value would draw nothing
  RipFont font;
  int x = 0;               // where the text starts
  long unitsBefore = 0;    // the units of the sysop's bytes of the text before the code
};

// Reads a .rip template as the pieces of its fill come: the sysop's bytes
// and, between them, codes, whose values never change where the reading
// stands (they are made harmless: no line end, no "|"; and escaped on a
// line of commands). Knows the commands that place text and set its font
// (|@, |T, |Y) and the escapes and line continuations of a line of
// commands; any other command's parameters are skipped to the next "|".
class RipTemplateReader {
 public:
  explicit RipTemplateReader(ArtRipState entry);
  void bytes(std::string_view literal);
  // The place of a code that stands here.
  RipSpot code();
  // Where the reading stands after what it read, for the next template.
  ArtRipState state() const { return {line_, font_}; }

 private:
  enum class Command : unsigned char { none, name, parameters, text, other };
  void byte(char c);
  void startCommand(char first, char second);
  void parametersRead();

  RipLine line_;
  RipFont font_;
  Command command_ = Command::other;
  bool escape_ = false;     // the byte before was a backslash
  bool goesOn_ = false;     // a backslash and CR: the LF goes on with the command
  char name_[2] = {};       // the command's letters read so far
  int nameLength_ = 0;
  char parameters_[8] = {};
  int parametersWanted_ = 0;
  int parametersRead_ = 0;
  bool parametersOfCode_ = false;  // a code stood among them
  char kind_ = 0;                  // '@', 'T', 'Y' or 'm'
  // The text being read: where it starts and what its bytes take.
  bool xKnown_ = false;
  int x_ = 0;
  int moveX_ = -1;  // the x of the last |m, for |T
  long units_ = 0;
  int codesInText_ = 0;
};

// How a value fills a code drawn in a .rip's text: cut to the units its
// room holds (the code's width of the font's average capitals, of its
// digits for a number, as far as the screen's right edge where the text's
// x is known), a number too wide shown as "*" marks instead; then blanks
// before and after it, as its alignment says, as many of the font's blanks
// as the rest of the room holds, none after it where the text ends there.
// `unitsSoFar` is what the values before it in the same text took.
struct ArtRipFit {
  std::size_t before;
  std::string_view value;
  std::size_t after;
  long units;  // what the blanks and the value take
};
ArtRipFit artRipFit(std::string_view value, bool number, std::size_t width, std::size_t align,
                    const RipSpot& spot, long unitsSoFar);

// The RIP screen's width in pixels.
inline constexpr int kRipScreenWidth = 640;

}  // namespace briskole
