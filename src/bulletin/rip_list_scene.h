#pragma once
// The scene both RIPscrip lists draw (the last callers and the InterBBS
// callers): a frame that grows with the rows, a title box over the board's
// name, the box of the rows, then a Continue button and the credit line.

#include <cstddef>
#include <string>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "config/settings.h"

namespace briskole {

// Screen positions, in pixels of the 640x350 RIP screen: the rows' box,
// the heading row and the pitch of the rows, in the 8x8 font so that the
// columns line up.
inline constexpr int kRipListBoxTop = 100;
inline constexpr int kRipListHeadingY = 104;
inline constexpr int kRipListRowPitch = 11;
inline constexpr int kRipListTextLeft = 52;
inline constexpr int kRipListCellWidth = 8;

// Two base-36 digits, as RIPscrip writes a coordinate.
std::string ripCoordinate(int value);

// Where the box, the button and the frame end for `shown` rows (one at
// least: the line that says there is nobody yet).
struct RipListScene {
  int boxBottom;
  int buttonTop;
  int buttonBottom;
  int frameBottom;
};
RipListScene ripListScene(std::size_t shown);

// The form feed, the frame, the title box with `title` (its "|@" command:
// position and text), the board's name centred roughly below it, and the
// rows' box.
void writeRipListHead(BulletinWriter& out, const RipListScene& scene, std::string_view title,
                      const std::string& bbsName);
// The Continue button, the credit line and, when asked for, the pause code.
void writeRipListEnd(BulletinWriter& out, const RipListScene& scene, const Settings& settings);

}  // namespace briskole
