/*
 * Decodes small hand-written streams into a cleared screen model and compares single cells with
 * what the opcodes should give. The cases cover colours and runs, row starts, undrawn codes,
 * streams cut short and writes beyond the screen, and check that cursor and current colours are
 * left alone.
 */
#include "screen/crunched_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace briskole {
namespace {

ScreenModel blankScreen() {
  ScreenModel m;
  m.clear();
  return m;
}

void decode(ScreenModel& m, const std::vector<unsigned char>& stream, std::size_t start = 0) {
  // The image only points at the vector's bytes, so it must not outlive this call. The length is
  // 16 bits wide; a stream over 65535 bytes would be cut.
  CrunchedImage image{80, 25, static_cast<std::uint16_t>(stream.size()), stream.data()};
  decodeCrunched(m, image, start);
}

TEST(Crunched, Opcodes) {
  ScreenModel m = blankScreen();
  // The colour goes 0Eh, then 4Eh with background 4, CEh with blink, 9Eh with background 1, 1Eh
  // when the second 1Bh takes blink off, and 13h with foreground 3.
  decode(m, {0x0E, 'A', 0x14, 'B', 0x19, 0x02, 0x1A, 0x01, 0xB0, 0x1B, 'C', 0x11, 'D', 0x1B, 0x03, 'E'});
  EXPECT_EQ(m.cell(1, 1), (Cell{'A', 0x0E}));
  EXPECT_EQ(m.cell(1, 2), (Cell{'B', 0x4E}));
  for (int c = 3; c <= 5; ++c) EXPECT_EQ(m.cell(1, c), (Cell{' ', 0x4E}));
  EXPECT_EQ(m.cell(1, 6), (Cell{0xB0, 0x4E}));
  EXPECT_EQ(m.cell(1, 7), (Cell{0xB0, 0x4E}));
  EXPECT_EQ(m.cell(1, 8), (Cell{'C', 0xCE}));  // blink on
  EXPECT_EQ(m.cell(1, 9), (Cell{'D', 0x9E}));  // background change keeps blink
  EXPECT_EQ(m.cell(1, 10), (Cell{'E', 0x13}));  // blink off, foreground 3
  EXPECT_EQ(m.cell(1, 11), (Cell{' ', 0x07}));  // not reached
}

TEST(Crunched, RowStartsFromTheStartOffset) {
  ScreenModel m = blankScreen();
  // The start is byte 340, or cell 170: row 3, column 11. The two 18h in a row skip row 5.
  decode(m, {0x0F, 'a', 'b', 0x18, 'c', 0x18, 0x18, 'd'}, 160 * 2 + 10 * 2);
  EXPECT_EQ(m.cell(3, 11), (Cell{'a', 0x0F}));
  EXPECT_EQ(m.cell(3, 12), (Cell{'b', 0x0F}));
  EXPECT_EQ(m.cell(4, 11), (Cell{'c', 0x0F}));
  EXPECT_EQ(m.cell(6, 11), (Cell{'d', 0x0F}));
  EXPECT_EQ(m.cell(5, 11), (Cell{' ', 0x07}));
}

TEST(Crunched, BytesUpTo1FhDrawNothing) {
  ScreenModel m = blankScreen();
  decode(m, {0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x1C, 'x'});
  // The colour starts at 00h, not at the screen's 07h, which is how this drawn blank differs from
  // an untouched one.
  EXPECT_EQ(m.cell(1, 1), (Cell{' ', 0x00}));  // the blank in black on black
  EXPECT_EQ(m.cell(1, 2), (Cell{'x', 0x00}));
  EXPECT_EQ(m.cell(1, 3), (Cell{' ', 0x07}));
}

TEST(Crunched, StreamEndingInsideAnOperationStopsThere) {
  // The first stream lacks its count, the second both operands, the third only the character.
  // Nothing of the broken run may be drawn.
  for (auto stream : {std::vector<unsigned char>{'a', 0x19}, std::vector<unsigned char>{'a', 0x1A},
                      std::vector<unsigned char>{'a', 0x1A, 0x05}}) {
    ScreenModel m = blankScreen();
    decode(m, stream);
    EXPECT_EQ(m.cell(1, 1).ch, 'a');
    EXPECT_EQ(m.cell(1, 2), (Cell{' ', 0x07}));
  }
}

TEST(Crunched, OperandsCountAgainstTheLength) {
  ScreenModel m = blankScreen();
  std::vector<unsigned char> stream{0x1A, 0x02, 'z', 'y'};
  CrunchedImage image{80, 25, 3, stream.data()};  // 'y' is past the length
  decodeCrunched(m, image, 0);
  EXPECT_EQ(m.cell(1, 3).ch, 'z');
  EXPECT_EQ(m.cell(1, 4).ch, ' ');
}

TEST(Crunched, WritesPastTheScreenAreDropped) {
  ScreenModel m = blankScreen();
  // Offset 3998 is the last cell, so only the first of the 256 repeats lands.
  decode(m, {0x1A, 0xFF, 'q'}, 3998);
  EXPECT_EQ(m.cell(25, 80).ch, 'q');
  decode(m, {'x', 0x18, 'y'}, 4000);  // nothing to draw at all
  EXPECT_EQ(m.cell(1, 1).ch, ' ');
}

TEST(Crunched, CursorAndColoursStay) {
  ScreenModel m = blankScreen();
  m.setColour(11, 1);
  m.moveCursor(7, 9);
  decode(m, {0x0C, 'x', 0x18, 'y'});
  EXPECT_EQ(m.cursorRow(), 7);
  EXPECT_EQ(m.cursorCol(), 9);
  EXPECT_EQ(m.attribute(), 0x1B);
}

}  // namespace
}  // namespace briskole
