#pragma once
// Key decoding: a pure function from the bytes a terminal sends to keys.

#include <cstddef>
#include <string_view>

#include "base/text_charset.h"

namespace briskole {

enum class KeyType {
  character,   // `byte` holds the code-page-437 byte
  unmappable,  // a character code page 437 lacks: rings the bell
  enter,
  backspace,
  del,
  left,
  right,
  home,
  end,
  insert,
  escape,
  interrupt,  // Ctrl-C
  suspend,    // Ctrl-Z
  ignored,    // any other control byte or sequence
};

struct Key {
  KeyType type = KeyType::ignored;
  unsigned char byte = 0;
  bool operator==(const Key&) const = default;
};

struct DecodedKey {
  Key key;
  std::size_t used = 0;     // bytes consumed
  bool incomplete = false;  // more bytes are needed to tell
};

// Decodes the first key of `bytes` (which must not be empty). When the bytes
// could be the start of a longer sequence, the result is `incomplete` unless
// `timedOut` says no more bytes are coming (after the Escape timeout); then a
// lone ESC is the Escape key and a cut-off sequence is ignored. Characters
// come as UTF-8 or, from a CP437 terminal, as the bytes 80h-FFh themselves.
DecodedKey decodeKey(std::string_view bytes, bool timedOut, Charset charset = Charset::utf8);

}  // namespace briskole
