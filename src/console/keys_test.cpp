/*
 * Runs byte strings through decodeKey and compares the key, the number of bytes used and whether
 * more bytes are needed. The first test takes its input as UTF-8, the default, and covers plain
 * bytes, escape sequences and characters that are cut off. The second passes a charset, to show
 * that the same bytes split into keys differently on a CP437 terminal while control bytes and
 * escape sequences do not. Each row is a single call from the start of the string, so nothing
 * carries over between rows.
 */
#include "console/keys.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

struct KeyCase {
  const char* name;
  // Built from a C string literal, which ends at its first zero byte, so a row that needs a zero
  // inside its input must give the length as well.
  std::string bytes;
  // Settles input that is a prefix of something longer: ESC [ with false waits for more, with true
  // it is ignored and uses both bytes.
  bool timedOut;
  Key key;
  // Tells where the next key starts. ESC x uses 1, leaving the x to be decoded next, while CR LF
  // uses 2, so that one Enter does not count twice.
  std::size_t used;
  bool incomplete;
};

TEST(DecodeKey, Table) {
  const Key none{};
  KeyCase cases[] = {
      {"letter", "a", false, {KeyType::character, 'a'}, 1, false},
      {"blank", " x", false, {KeyType::character, ' '}, 1, false},
      {"left", "\x1b[D", false, {KeyType::left, 0}, 3, false},
      {"right", "\x1b[C", false, {KeyType::right, 0}, 3, false},
      {"right ss3", "\x1bOC", false, {KeyType::right, 0}, 3, false},
      {"ctrl right", "\x1b[1;5C", false, {KeyType::right, 0}, 6, false},
      {"up ignored", "\x1b[A", false, {KeyType::ignored, 0}, 3, false},
      {"home csi", "\x1b[H", false, {KeyType::home, 0}, 3, false},
      {"home ss3", "\x1bOH", false, {KeyType::home, 0}, 3, false},
      {"home tilde", "\x1b[1~", false, {KeyType::home, 0}, 4, false},
      {"home rxvt", "\x1b[7~", false, {KeyType::home, 0}, 4, false},
      {"end csi", "\x1b[F", false, {KeyType::end, 0}, 3, false},
      {"end ss3", "\x1bOF", false, {KeyType::end, 0}, 3, false},
      {"end tilde", "\x1b[4~", false, {KeyType::end, 0}, 4, false},
      {"delete", "\x1b[3~", false, {KeyType::del, 0}, 4, false},
      {"insert", "\x1b[2~", false, {KeyType::insert, 0}, 4, false},
      {"page up ignored", "\x1b[5~", false, {KeyType::ignored, 0}, 4, false},
      {"backspace 7f", "\x7f", false, {KeyType::backspace, 0}, 1, false},
      {"backspace 08", "\x08", false, {KeyType::backspace, 0}, 1, false},
      {"enter cr", "\r", false, {KeyType::enter, 0}, 1, false},
      {"enter cr lf", "\r\n", false, {KeyType::enter, 0}, 2, false},
      {"enter lf", "\n", false, {KeyType::enter, 0}, 1, false},
      {"ctrl-c", "\x03", false, {KeyType::interrupt, 0}, 1, false},
      {"ctrl-z", "\x1a", false, {KeyType::suspend, 0}, 1, false},
      {"tab ignored", "\t", false, {KeyType::ignored, 0}, 1, false},
      {"lone escape waits", "\x1b", false, none, 0, true},
      {"lone escape after timeout", "\x1b", true, {KeyType::escape, 0}, 1, false},
      {"escape then letter", "\x1bx", false, {KeyType::escape, 0}, 1, false},
      {"cut-off csi waits", "\x1b[", false, none, 0, true},
      {"cut-off csi dropped", "\x1b[", true, {KeyType::ignored, 0}, 2, false},
      {"cut-off tilde dropped", "\x1b[3", true, {KeyType::ignored, 0}, 3, false},
      {"cut-off ss3 dropped", "\x1bO", true, {KeyType::ignored, 0}, 2, false},
      {"cut-off modifier dropped", "\x1b[1;5", true, {KeyType::ignored, 0}, 5, false},
      {"utf-8 e acute", "\xc3\xa9", false, {KeyType::character, 0x82}, 2, false},
      {"utf-8 light shade", "\xe2\x96\x91", false, {KeyType::character, 0xB0}, 3, false},
      {"utf-8 nbsp", "\xc2\xa0", false, {KeyType::character, 0xFF}, 2, false},
      {"utf-8 euro unmappable", "\xe2\x82\xac", false, {KeyType::unmappable, 0}, 3, false},
      {"utf-8 emoji unmappable", "\xf0\x9f\x98\x80", false, {KeyType::unmappable, 0}, 4, false},
      {"utf-8 cut off waits", "\xe2\x96", false, none, 0, true},
      {"utf-8 cut off dropped", "\xe2\x96", true, {KeyType::unmappable, 0}, 2, false},
      {"stray continuation", "\x80", false, {KeyType::unmappable, 0}, 1, false},
      {"smiley glyph not typed", "\xe2\x98\xba", false, {KeyType::unmappable, 0}, 3, false},
  };
  for (const auto& c : cases) {
    // No charset is passed, so bytes from 80h up are read as UTF-8: C3 A9 is U+00E9, which becomes
    // the single byte 0x82 with 2 bytes used.
    DecodedKey d = decodeKey(c.bytes, c.timedOut);
    EXPECT_EQ(d.incomplete, c.incomplete) << c.name;
    // While more bytes are needed there is no key to compare; the `none` and 0 in those rows only
    // fill the fields.
    if (c.incomplete) continue;
    EXPECT_EQ(d.key, c.key) << c.name;
    EXPECT_EQ(d.used, c.used) << c.name;
  }
}

}  // namespace
}  // namespace briskole

namespace briskole {
namespace {

// C3 A9 shows the difference: as CP437 the first call takes C3 alone and leaves A9 for the next,
// as UTF-8 both bytes make one key.
TEST(DecodeKey, ACp437TerminalSendsItsBytesThemselves) {
  struct Case {
    const char* name;
    std::string bytes;
    Charset charset;
    Key key;
    std::size_t used;
  } cases[] = {
      {"a box byte", "\xC4", Charset::cp437, {KeyType::character, 0xC4}, 1},
      {"what would be UTF-8 is two keys", "\xC3\xA9", Charset::cp437, {KeyType::character, 0xC3}, 1},
      {"the same bytes as UTF-8", "\xC3\xA9", Charset::utf8, {KeyType::character, 0x82}, 2},
      {"the same arrows", "\x1b[D", Charset::cp437, {KeyType::left, 0}, 3},
      {"the same Enter", "\r\n", Charset::cp437, {KeyType::enter, 0}, 2},
      {"the same Ctrl-C", "\x03", Charset::cp437, {KeyType::interrupt, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedKey got = decodeKey(c.bytes, false, c.charset);
    EXPECT_EQ(got.key, c.key);
    EXPECT_EQ(got.used, c.used);
    // C4 is where this matters: in UTF-8 it would open a two-byte character and have to wait, in
    // CP437 it is a whole key.
    EXPECT_FALSE(got.incomplete);
  }
}

}  // namespace
}  // namespace briskole
