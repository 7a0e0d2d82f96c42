/*
 * Turns a crunched stream into screen cells in one pass: low byte values change the colours, move
 * to a new row or repeat a character, and values from 20h up are drawn as they are. Cells go out
 * through put(), which turns a byte offset into a row and column and drops what lies past the
 * screen. The console entry point decodes only when the terminal can show the picture.
 */
#include "screen/crunched_image.h"

namespace briskole {
namespace {

constexpr std::size_t kRowBytes = ScreenModel::kCols * 2;

template <typename Screen>
void put(Screen& screen, std::size_t offset, unsigned char ch, unsigned char attr) {
  std::size_t cell = offset / 2;
  if (cell >= static_cast<std::size_t>(ScreenModel::kRows * ScreenModel::kCols)) return;
  screen.putCell(static_cast<int>(cell / ScreenModel::kCols) + 1,
                 static_cast<int>(cell % ScreenModel::kCols) + 1, ch, attr);
}

}  // namespace

template <typename Screen>
void decodeCrunched(Screen& screen, const CrunchedImage& image, std::size_t startOffset) {
  unsigned char attr = 0x00;
  std::size_t position = startOffset;
  // Kept apart from the position so that a new row begins in the starting column: from offset 340
  // (row 3, column 11), 18h goes to 500 (row 4, column 11).
  std::size_t rowStart = startOffset;
  const unsigned char* data = image.data;
  std::size_t length = image.length;
  auto writeRun = [&](std::size_t count, unsigned char ch) {
    for (std::size_t k = 0; k < count; ++k, position += 2) put(screen, position, ch, attr);
  };
  for (std::size_t i = 0; i < length;) {
    unsigned char op = data[i++];
    if (op <= 0x0F) {
      attr = static_cast<unsigned char>((attr & 0xF0) | op);
    } else if (op <= 0x17) {
      // The mask 8Fh keeps blink and foreground: 14h turns 0Eh into 4Eh.
      attr = static_cast<unsigned char>((attr & 0x8F) | ((op - 0x10) << 4));
    } else if (op == 0x18) {
      rowStart += kRowBytes;
      position = rowStart;
    } else if (op == 0x19) {
      if (i >= length) break;
      // The count byte holds one less than the run, so 02h gives three blanks and FFh gives 256.
      writeRun(static_cast<std::size_t>(data[i++]) + 1, ' ');
    } else if (op == 0x1A) {
      // Both operands must lie within the length; otherwise decoding ends here.
      if (i + 1 >= length) break;
      std::size_t count = static_cast<std::size_t>(data[i]) + 1;
      unsigned char ch = data[i + 1];
      i += 2;
      writeRun(count, ch);
    } else if (op == 0x1B) {
      attr ^= 0x80;
    } else if (op >= 0x20) {
      writeRun(1, op);
    }
  }
}

// The template's body is visible only in this source file, so another screen type needs its own
// line here.
template void decodeCrunched(ScreenModel&, const CrunchedImage&, std::size_t);
template void decodeCrunched(Console&, const CrunchedImage&, std::size_t);

void drawCrunched(Console& console, const CrunchedImage& image, std::size_t startOffset) {
  if (console.textModeOk()) {
    decodeCrunched(console, image, startOffset);
  } else if (!console.plain()) {
    console.print("Unsupported Video Mode");
  }
}

}  // namespace briskole
