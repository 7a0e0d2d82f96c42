/*
 * Compares the stored form with a description of it written out row by row, cell by cell. It also
 * checks that the picture leaves its undrawn cells untouched, and that the field table used for
 * input lies exactly on the coloured runs in the picture.
 */
#include "screen/form_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace briskole {
namespace {

// The form as its rows describe it: for each row, cells from column 1.
std::vector<std::vector<Cell>> expectedForm() {
  // One more than 25, so that rows can be indexed from 1; entry 0 stays empty.
  std::vector<std::vector<Cell>> rows(26);
  // Appends to the row, so calls for the same row must come in column order from the left.
  auto add = [&](int row, const std::string& text, unsigned char attr) {
    // Where char is signed, bytes such as B0h and FFh are negative; the cast brings them back to
    // 0-255.
    for (char c : text) rows[row].push_back(Cell{static_cast<unsigned char>(c), attr});
  };
  auto shade = [&](int row, int n) { add(row, std::string(n, '\xB0'), 0x0D); };
  // These blanks are part of the picture: drawn in 00h, they differ from the 07h of a cell it
  // skips.
  add(3, std::string(19, ' '), 0x00);
  add(3, "- ", 0x0E);
  add(3, "BRISKOLE\xFFv1", 0x09);
  add(3, ".", 0x0B);
  add(3, "10 Configuration Program ", 0x09);
  add(3, "-", 0x0E);
  add(4, std::string(32, ' '), 0x00);
  add(4, "By Kestrune", 0x0A);
  for (int row : {6, 7, 10, 13, 17, 20, 21}) shade(row, 80);
  // The parts of a prompt row add up to the screen's width: 4 + 42 + 24 + 10 = 80. The input run
  // therefore starts in column 47, as in the field table.
  shade(8, 4);
  add(8, "Enter your BBS Name (24 Characters MAX) : ", 0x3B);
  add(8, std::string(24, ' '), 0x40);
  shade(8, 10);
  shade(11, 4);
  add(11, "Enter path to your LASTON.DAT file      : ", 0x2A);
  add(11, std::string(24, ' '), 0x70);
  shade(11, 10);
  shade(14, 4);
  add(14, "Enter path and filename (without          ", 0x57);
  shade(14, 34);
  shade(15, 4);
  add(15, "  extension) for the Last User Bulletin : ", 0x57);
  add(15, std::string(24, ' '), 0x10);
  shade(15, 10);
  shade(18, 4);
  add(18, "Would you like a pause at the end of the Bulletins <Y or N>  : ", 0x6E);
  add(18, std::string(3, ' '), 0x20);
  shade(18, 10);
  for (int row : {9, 12, 16, 19}) {
    shade(row, 6);
    add(row, std::string(66, '\xB1'), 0x05);
    shade(row, 8);
  }
  return rows;
}

TEST(FormImage, DecodesToTheFormCellForCell) {
  const CrunchedImage& form = formImage();
  EXPECT_EQ(form.width, 80);
  EXPECT_EQ(form.height, 25);
  ScreenModel m;
  m.clear();
  decodeCrunched(m, form, 0);
  auto rows = expectedForm();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Columns past the described end of a row must still hold the cleared blank.
      Cell expected = col <= static_cast<int>(rows[row].size()) ? rows[row][col - 1] : Cell{' ', 0x07};
      EXPECT_EQ(m.cell(row, col), expected) << row << "," << col;
    }
  }
}

TEST(FormImage, RowsItDoesNotDrawKeepWhatTheyHeld) {
  ScreenModel m;
  for (int row = 1; row <= 25; ++row) {
    // Neither this character nor this colour occurs in the form, so an overwritten cell shows even
    // if it was drawn as a blank.
    for (int col = 1; col <= 80; ++col) m.putCell(row, col, 'x', 0x5A);
  }
  decodeCrunched(m, formImage(), 0);
  for (int row : {1, 2, 5, 22, 23, 24, 25}) {
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(m.cell(row, col), (Cell{'x', 0x5A})) << row << "," << col;
  }
  EXPECT_EQ(m.cell(3, 79), (Cell{'x', 0x5A}));  // after the title
  EXPECT_EQ(m.cell(4, 80), (Cell{'x', 0x5A}));
}

TEST(FormImage, FieldsMatchTheInputColours) {
  ScreenModel m;
  m.clear();
  decodeCrunched(m, formImage(), 0);
  for (const FormField& f : kFormFields) {
    int last = f.col + f.width - 1;
    // A different colour just before the field, and the shade just after it, prove that the run is
    // neither wider nor shifted: the first field covers columns 47 to 70.
    EXPECT_NE(m.cell(f.row, f.col - 1).attr, f.attribute()) << f.question;
    for (int col = f.col; col <= last; ++col) EXPECT_EQ(m.cell(f.row, col), (Cell{' ', f.attribute()})) << f.question;
    EXPECT_EQ(m.cell(f.row, last + 1), (Cell{0xB0, 0x0D})) << f.question;
  }
}

}  // namespace
}  // namespace briskole
