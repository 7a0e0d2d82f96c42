// Any stream into the 80x25 model from any start: cells before the start
// and the cursor and colours stay as they were.

#include <cstdint>
#include <cstdlib>

#include "screen/crunched_image.h"

using namespace briskole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t start = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % 4000;
  ScreenModel screen;
  screen.clear();
  screen.setColour(11, 1);
  screen.moveCursor(13, 17);
  std::size_t length = size - 2 > 0xFFFF ? 0xFFFF : size - 2;
  CrunchedImage image{80, 25, static_cast<std::uint16_t>(length), data + 2};
  decodeCrunched(screen, image, start);
  if (screen.cursorRow() != 13 || screen.cursorCol() != 17 || screen.attribute() != 0x1B) std::abort();
  for (std::size_t cell = 0; cell < start / 2; ++cell) {
    const Cell& c = screen.cell(static_cast<int>(cell / 80) + 1, static_cast<int>(cell % 80) + 1);
    if (!(c == Cell{' ', 0x07})) std::abort();
  }
  return 0;
}
