// Any bytes as the sysop's art, and as a display file: a template filled
// with no known code gives back its bytes exactly in every form; filled
// with values that are codes themselves, each code is looked up once;
// SAUCE stripping keeps a prefix and undoes a record added; the player
// keeps its cursor on the screen.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bulletin/art_template.h"
#include "bulletin/sauce.h"
#include "console/screen_model.h"
#include "screen/ansi_player.h"

using namespace briskole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ArtTemplate art = ArtTemplate::parse(bytes);
  auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  for (ArtForm form : {ArtForm::rip, ArtForm::ans, ArtForm::asc}) {
    if (art.fill(none, form) != bytes) std::abort();
  }
  // Each code is looked up once, and a value that holds codes is never
  // looked into.
  std::size_t lookups = 0;
  auto codes = [&](std::string_view) -> std::optional<std::string> {
    ++lookups;
    return "@NAME@@BBS:5@";
  };
  std::string filled = art.fill(codes, ArtForm::rip);
  if (lookups != art.codes()) std::abort();

  std::string_view stripped = artWithoutSauce(bytes);
  if (stripped.size() > bytes.size() || bytes.substr(0, stripped.size()) != stripped) std::abort();
  if (artWithoutSauce(withSauce(stripped, {"t", "a", "20261224", true})) != stripped) std::abort();

  ScreenModel screen;
  AnsiPlayer player(screen);
  while (player.play(bytes) == AnsiPlayer::Stop::pause) {
    if (screen.cursorRow() < 1 || screen.cursorRow() > ScreenModel::kRows) std::abort();
  }
  if (screen.cursorCol() < 1 || screen.cursorCol() > ScreenModel::kCols) std::abort();
  return 0;
}
