#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "screen/crunched_image.h"

namespace briskole {

// The configuration form: an 80x25 picture with the four prompt bars.
const CrunchedImage& formImage();

// One input field of the form: the coloured run of blanks where an answer
// is typed, in the answer's colours, and the question it answers.
struct FormField {
  int row;
  int col;    // the field's first column, where the cursor starts
  int width;  // the columns of the coloured run
  int foreground;
  int background;
  std::string_view question;  // the prompt bar's text, on one line
  std::size_t limit;          // the bytes of the answer the setting keeps
  unsigned char attribute() const { return static_cast<unsigned char>(foreground | background << 4); }
};

// The four fields in the order they are asked: the board's name, the
// last-callers file, the bulletins' path and name, the pause answer.
inline constexpr std::array<FormField, 4> kFormFields = {{
    {8, 47, 24, 0, 4, "Enter your BBS Name", 24},
    {11, 47, 24, 0, 7, "Enter path to your LASTON.DAT file", 255},
    {15, 47, 24, 0, 1, "Enter path and filename (without extension) for the Last User Bulletin", 255},
    {18, 68, 3, 0, 2, "Would you like a pause at the end of the Bulletins <Y or N>", 255},
}};

}  // namespace briskole
