#pragma once
// The text of a settings file: code page 437, as the program and the BBS
// write it, or UTF-8, as Notepad saves it, which is read as the code-page
// 437 bytes it spells.

#include <string>
#include <string_view>

namespace briskole {

enum class SettingsEncoding { cp437, utf8 };

// utf8 when `bytes` start with the UTF-8 byte-order mark, or are valid
// UTF-8 holding at least one sequence of more than one byte; cp437
// otherwise. With `cut` the bytes are only the start of the file, and a
// sequence cut off at their end does not count against them. Fails when
// they start with a UTF-16 byte-order mark, saying how to save them as
// UTF-8.
SettingsEncoding settingsEncoding(std::string_view bytes, bool cut = false);

// The bytes of a settings file whose text, in code page 437, is `text`:
// `text` itself when it is ASCII throughout; otherwise UTF-8 with a
// byte-order mark, which every Notepad reads and saves back as it is (and
// settingsInCp437 reads back as `text`).
std::string settingsFileText(std::string_view text);

// `bytes` as code-page-437 bytes: unchanged when they are code page 437,
// converted (without the byte-order mark) when they are UTF-8. Fails,
// naming the line, on a character code page 437 lacks or on bytes after a
// byte-order mark that are not UTF-8.
std::string settingsInCp437(std::string_view bytes, bool cut = false);

}  // namespace briskole
