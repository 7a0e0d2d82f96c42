/*
 * Draws the fixed parts of a RIPscrip list screen, before and after its rows. ripListScene turns
 * the row count into vertical positions, and both writers need that same result for frame, box and
 * button to agree. SceneLine builds the lines that carry coordinates, while the title and the
 * board's name go straight to the writer.
 */
#include "bulletin/rip_list_scene.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {

// Holds 0 to 1295: 350 is 9 * 36 + 26, so "9Q", and 1296 would wrap to "00".
std::string ripCoordinate(int value) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {kDigits[value / 36 % 36], kDigits[value % 36]};
}

RipListScene ripListScene(std::size_t shown) {
  int rows = static_cast<int>(std::max<std::size_t>(shown, 1));
  RipListScene scene{};
  // The extra row is the heading. Ten rows end the box at 104 + 121 + 2 = 227 and the frame at
  // 261.
  scene.boxBottom = kRipListHeadingY + kRipListRowPitch * (rows + 1) + 2;
  scene.buttonTop = scene.boxBottom + 8;
  scene.buttonBottom = scene.buttonTop + 20;
  scene.frameBottom = scene.buttonBottom + 6;
  return scene;
}

namespace {

// A line of the scene built in place: its texts and coordinates appended
// to a buffer on the stack, then written with one append.
class SceneLine {
 public:
  // The whole line must fit in bytes_, so only short fixed texts come here.
  SceneLine& text(std::string_view bytes) {
    std::memcpy(bytes_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return *this;
  }
  SceneLine& at(int value) {
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    bytes_[size_++] = kDigits[value / 36 % 36];
    bytes_[size_++] = kDigits[value % 36];
    return *this;
  }
  // Points into this object, so use it within the expression that builds the line.
  std::string_view view() const { return std::string_view(bytes_, size_); }

 private:
  char bytes_[128];
  std::size_t size_ = 0;
};

}  // namespace

void writeRipListHead(BulletinWriter& out, const RipListScene& scene, std::string_view title,
                      const std::string& bbsName) {
  out.line("\f");
  out.line(SceneLine()
               .text("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8")
               .at(scene.frameBottom)
               .text("|c0B|S0B02|F0U190D")
               .view());
  out.writeText("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100");
  out.writeText(title);
  out.line("|c0D");
  out.writeText("!|Y03000100|@5V1V");
  // Signed arithmetic: 5 bytes give 10, and 30 give -3 rather than a huge count.
  out.spaces(12L - static_cast<long>(bbsName.size() / 2));
  out.writeRipEscaped(bbsName);
  // The fill lies one pixel inside the rectangle, which keeps the outline visible.
  out.line(SceneLine()
               .text("|c09|R")
               .at(44)
               .at(kRipListBoxTop)
               .at(596)
               .at(scene.boxBottom)
               .text("|B")
               .at(45)
               .at(kRipListBoxTop + 1)
               .at(595)
               .at(scene.boxBottom - 1)
               .view());
}

void writeRipListEnd(BulletinWriter& out, const RipListScene& scene, const Settings& settings) {
  // The button runs from x 255 (73) to 385 (AP), centred on 320.
  out.line(SceneLine()
               .text("!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73")
               .at(scene.buttonTop)
               .text("AP")
               .at(scene.buttonBottom)
               .text("0000<>Continue<>y")
               .view());
  out.line(SceneLine()
               .text("!|c08|Y02000500|@0K")
               .at(scene.frameBottom)
               .text("Created by - BRISKOLE v1.20 - By Kestrune|#|#|#")
               .view());
  if (wantsPause(settings)) out.line("%PA");
}

}  // namespace briskole
