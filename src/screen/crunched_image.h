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

// Paints `image` into `screen` (a ScreenModel or the Console) from
// `startOffset` (a byte offset into the 80x25 screen memory of two bytes a
// cell) through its putCell; cells the stream does not reach keep what they
// held. Cells past the screen's end are dropped. The cursor and the current
// colours stay as they were.
template <typename Screen>
void decodeCrunched(Screen& screen, const CrunchedImage& image, std::size_t startOffset);

// Draws the image on the console. A terminal that can not show an 80x24
// screen gets "Unsupported Video Mode" instead; plain output, where there is
// no screen, gets nothing.
void drawCrunched(Console& console, const CrunchedImage& image, std::size_t startOffset);

}  // namespace briskole
