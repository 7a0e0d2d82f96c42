// Any bytes from the keyboard: the decoder always makes progress and the
// edited line never exceeds 255 bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/keys.h"
#include "console/line_editor.h"

using namespace briskole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LineEditor editor;
  while (!bytes.empty()) {
    DecodedKey key = decodeKey(bytes, false);
    if (key.incomplete) key = decodeKey(bytes, true);  // the Escape timeout
    if (key.incomplete || key.used == 0 || key.used > bytes.size()) std::abort();
    bytes.remove_prefix(key.used);
    if (key.key.type == KeyType::character && key.key.byte < 0x20) std::abort();
    editor.apply(key.key);
    if (editor.text().size() > LineEditor::kMaxLength || editor.cursor() > editor.text().size()) std::abort();
  }
  return 0;
}
