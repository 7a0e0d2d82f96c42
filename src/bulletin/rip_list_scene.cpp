#include "bulletin/rip_list_scene.h"

#include <algorithm>

#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {

std::string ripCoordinate(int value) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {kDigits[value / 36 % 36], kDigits[value % 36]};
}

RipListScene ripListScene(std::size_t shown) {
  int rows = static_cast<int>(std::max<std::size_t>(shown, 1));
  RipListScene scene{};
  scene.boxBottom = kRipListHeadingY + kRipListRowPitch * (rows + 1) + 2;
  scene.buttonTop = scene.boxBottom + 8;
  scene.buttonBottom = scene.buttonTop + 20;
  scene.frameBottom = scene.buttonBottom + 6;
  return scene;
}

void writeRipListHead(BulletinWriter& out, const RipListScene& scene, std::string_view title,
                      const std::string& bbsName) {
  out.line("\f");
  out.line("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8" + ripCoordinate(scene.frameBottom) +
           "|c0B|S0B02|F0U190D");
  out.line("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100" + std::string(title) + "|c0D");
  out.writeText("!|Y03000100|@5V1V");
  out.spaces(12L - static_cast<long>(bbsName.size() / 2));
  out.writeText(ripEscaped(bbsName));
  out.line("|c09|R" + ripCoordinate(44) + ripCoordinate(kRipListBoxTop) + ripCoordinate(596) +
           ripCoordinate(scene.boxBottom) + "|B" + ripCoordinate(45) + ripCoordinate(kRipListBoxTop + 1) +
           ripCoordinate(595) + ripCoordinate(scene.boxBottom - 1));
}

void writeRipListEnd(BulletinWriter& out, const RipListScene& scene, const Settings& settings) {
  out.line("!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73" + ripCoordinate(scene.buttonTop) + "AP" +
           ripCoordinate(scene.buttonBottom) + "0000<>Continue<>y");
  out.line("!|c08|Y02000500|@0K" + ripCoordinate(scene.frameBottom) +
           "Created by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
}

}  // namespace briskole
