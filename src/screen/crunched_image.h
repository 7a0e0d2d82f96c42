#pragma once
// Screen pictures stored as crunched byte streams, and their decoder.

#include <cstddef>
#include <cstdint>

#include "console/console.h"

namespace briskole {

struct CrunchedImage {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t length;
  const unsigned char* data;
};

// Paints `image` into the screen from `startOffset` (a byte offset into
// the 80x25 screen memory of two bytes a cell) through putCell; cells the
// stream does not reach keep what they held. Cells past the screen's end
// are dropped. The cursor and the current colours stay as they were.
void decodeCrunched(ScreenModel& screen, const CrunchedImage& image, std::size_t startOffset);

// Draws the image on the console, or prints "Unsupported Video Mode" when
// the terminal can not show an 80-column screen.
void drawCrunched(Console& console, const CrunchedImage& image, std::size_t startOffset);

}  // namespace briskole
