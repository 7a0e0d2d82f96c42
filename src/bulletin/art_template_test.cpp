/*
 * Checks sysop art from parsing to filled output, and the SAUCE record at the end of an art file,
 * by comparing whole strings byte for byte. A filling test sets up an ArtValues table, parses a
 * template and fills it. A template remembers things between fills (the table entry where a code
 * was found, its frame, its .rip reading), so several tests fill one template repeatedly to reach
 * both the first fill and the later ones. fill() works without the frame, which makes its result
 * the measure for fillAgainInto(). Most cases sit in tables, with SCOPED_TRACE naming the one that
 * fails.
 */
#include "bulletin/art_template.h"

#include <gtest/gtest.h>

#include <array>

#include "bulletin/sauce.h"

namespace briskole {
namespace {

TEST(ArtTemplate, FillTable) {
  ArtValues values;
  values.set("NAME", "Ann Lee").set("BBS", "Board").set("BAR", "ab|c").set("SELF", "@BBS@").set("EMPTY", "");
  // setNumber() marks these values as numbers, which get "*" instead of a cut and lose their
  // separators under "#". BIG without "%" and commas is 7 digits, so a "#" width of 6 still gives
  // six marks.
  values.setNumber("NUM", "12,345").setNumber("BIG", "%1,234,567");
  struct Case {
    const char* name;
    // A std::string, not a const char*, because one case holds zero bytes and has to give its
    // length, 25, itself.
    std::string art;
    std::string want;
    // Cases that name no form are filled as .ans, where no value is escaped.
    ArtForm form = ArtForm::ans;
  } cases[] = {
      {"a code and the bytes around it", "\x1b[1m@NAME@\r\n", "\x1b[1mAnn Lee\r\n"},
      {"left, padded", "[@NAME:10@]", "[Ann Lee   ]"},
      {"left, cut", "[@NAME:3@]", "[Ann]"},
      {"explicit left", "[@NAME:<9@]", "[Ann Lee  ]"},
      {"right", "[@NAME:>10@]", "[   Ann Lee]"},
      {"right, cut keeps the front", "[@NAME:>3@]", "[Ann]"},
      {"centred, the odd blank on the right", "[@NAME:^10@]", "[ Ann Lee  ]"},
      {"centred, even", "[@NAME:^9@]", "[ Ann Lee ]"},
      {"width 1 and 255", "@NAME:1@@EMPTY:255@", "A" + std::string(255, ' ')},
      {"an empty value", "[@EMPTY@]", "[]"},
      {"width 0 is no code", "@NAME:0@", "@NAME:0@"},
      {"width 256 is no code", "@NAME:256@", "@NAME:256@"},
      {"four digits over 255 are no code", "@NAME:1000@", "@NAME:1000@"},
      {"a leading zero is a width", "[@NAME:07@]", "[Ann Lee]"},
      {"leading zeros are a width", "[@NAME:0003@]", "[Ann]"},
      {"an alignment without width", "@NAME:>@", "@NAME:>@"},
      {"another sign", "@NAME:=5@", "@NAME:=5@"},
      {"a number's digits alone", "[@NUM:#@] [@BIG:#@]", "[12345] [1234567]"},
      {"digits alone, aligned and wide", "[@NUM:>#7@]", "[  12345]"},
      {"a number fits its width", "[@NUM:6@] [@NUM:>8@]", "[12,345] [  12,345]"},
      {"a number is never cut", "[@NUM:3@] [@BIG:>#6@]", "[***] [******]"},
      {"# on a text is the text", "[@NAME:#@]", "[Ann Lee]"},
      {"# after the width is no code", "@NUM:5#@", "@NUM:5#@"},
      {"a code the lookup does not know", "@CLS@@NAME@", "@CLS@Ann Lee"},
      {"an unknown code keeps its width", "@CLS:5@", "@CLS:5@"},
      {"lower case is the sysop's", "@name@ @Name@", "@name@ @Name@"},
      {"an e-mail address", "sysop@board.example @NAME@", "sysop@board.example Ann Lee"},
      {"a lone @ and one at the end", "@ @NAME@ @", "@ Ann Lee @"},
      {"@ around a code", "@@NAME@@", "@Ann Lee@"},
      {"a code takes its closing @", "@BBS@NAME@", "BoardNAME@"},
      {"a value is not read again", "@SELF@", "@BBS@"},
      {"an unclosed code", "@NAME", "@NAME"},
      {"an unclosed code with a width", "@NAME:12", "@NAME:12"},
      {"a zero byte is the sysop's", std::string("@NA\0ME@ @NAME:2\0@ @NAME@\0", 25),
       std::string("@NA\0ME@ @NAME:2\0@ Ann Lee\0", 26)},
      {"the sysop's | in a .rip is kept", "!|@1E2X@NAME@|c0B", "!|@1E2XAnn Lee|c0B", ArtForm::rip},
      {"a .rip's value on a line of commands is escaped", "!|#@BAR@", "!|#ab\\|c", ArtForm::rip},
      {"escaped after the cut", "!|#@BAR:3@", "!|#ab\\|", ArtForm::rip},
      {"escaped after the pad", "!|#@BAR:>5@", "!|# ab\\|c", ArtForm::rip},
      {"a .rip's text window line is not escaped", "@BAR@\r\n!|#@BAR@\r\n@BAR@", "ab|c\r\n!|#ab\\|c\r\nab|c",
       ArtForm::rip},
      {"no escaping in .asc", "!|#@BAR@", "!|#ab|c", ArtForm::asc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtTemplate art = ArtTemplate::parse(c.art);
    // NAME is 7 bytes, so "^10" leaves 3 blanks: 3 * 1 / 2 puts 1 before the value and the other 2
    // after it.
    EXPECT_EQ(art.fill(values, c.form), c.want);
    // Into a file after what is there, and again and again as a list's
    // middle is filled (from the frame where the template has one).
    std::string file = "top";
    // No ArtRipState is passed, so each of these fills is read as the start of a .rip, whatever
    // the string already holds.
    art.fillInto(file, values, c.form);
    // This call makes the frame, and the next one finds it made. With "@CLS:5@" a frame is made
    // too, but the table lacks CLS: the bytes just added are cut off again, the frame is dropped
    // for good and the code is written as it stands.
    art.fillAgainInto(file, values, c.form);
    art.fillAgainInto(file, values, c.form);
    EXPECT_EQ(file, "top" + c.want + c.want + c.want);
  }
}

TEST(ArtTemplate, RunsOfEveryLengthAroundTheValues) {
  // The sysop's runs and the values are copied in pieces of a few bytes;
  // each length has its own way.
  ArtValues values;
  // Runs under 4 bytes are copied one by one, 4 to 7 as two four-byte words, 8 to 16 as two
  // eight-byte words, longer ones with memcpy. The two words may overlap: for 5 bytes they cover
  // 0-3 and 1-4. Going up to 40 passes every one of these borders.
  for (std::size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    std::string run;
    // Lower-case letters can't become part of a code's name, and neighbours differ, so a byte
    // copied to the wrong place shows.
    for (std::size_t i = 0; i < length; ++i) run += static_cast<char>('a' + i % 26);
    // Setting RUN again replaces its one entry, so 41 rounds don't run into the limit of 16 names.
    values.set("RUN", run);
    // No line here starts with "!", so the .rip form treats it as text window text: the "|" starts
    // no command and both forms give the same bytes.
    for (ArtForm form : {ArtForm::rip, ArtForm::ans}) {
      ArtTemplate art = ArtTemplate::parse(run + "@RUN@|" + run + "@RUN:>41@" + run + "@RUN:^43@");
      // At length 40 the right-aligned code gets 1 blank and the centred one 3, 1 before and 2
      // after. Short runs need more than 16 blanks, which putBlanks() writes in a different way.
      std::string want = run + run + "|" + run + std::string(41 - length, ' ') + run + run +
                         std::string((43 - length) / 2, ' ') + run + std::string(43 - length - (43 - length) / 2, ' ');
      EXPECT_EQ(art.fill(values, form), want);
      std::string file;
      // "@RUN@" has no width, so this template never gets a frame and both calls fill it piece by
      // piece.
      art.fillAgainInto(file, values, form);
      art.fillAgainInto(file, values, form);
      EXPECT_EQ(file, want + want);
    }
  }
}

TEST(ArtTemplate, TablesMadeInAnotherOrderFillAlike) {
  ArtTemplate art = ArtTemplate::parse("@NAME:6@|@BBS@|@POS:>2@");
  ArtValues one;
  one.set("NAME", "Ann").set("BBS", "Board").set("POS", "1");
  // Here POS, NAME and BBS are entries 0, 1 and 2, where `one` has NAME, BBS and POS. The entry a
  // code remembers from the table before holds another key, and find() has to fall back to
  // searching the whole table.
  ArtValues other;
  // A name set again takes the value set last.
  other.set("POS", "2").set("NAME", "Xavier").set("BBS", "Other").set("NAME", "Bo");
  ArtValues lacking;
  lacking.set("BBS", "Third").set("NAME", "Cy");
  for (ArtForm form : {ArtForm::rip, ArtForm::asc}) {
    std::string file;
    // The same template serves both forms, so remembered entries carry over from one table to the
    // next and into the second form. Ending with `one` again shows that the table lacking POS left
    // nothing behind.
    for (const ArtValues* values : {&one, &other, &lacking, &one}) art.fillAgainInto(file, *values, form);
    EXPECT_EQ(file, "Ann   |Board| 1Bo    |Other| 2Cy    |Third|@POS:>2@Ann   |Board| 1");
  }
}

TEST(ArtTemplate, ARipMiddleWithEscapesFillsAsOnce) {
  // A list's .rip middle on a line of commands, filled again and again:
  // the sysop's "!" and "|" stay as they are; the caller's are escaped,
  // after the value is cut to its width, so that no escape is cut in two.
  ArtTemplate art = ArtTemplate::parse("!|#@NAME:6@|#@BAR:>4@!@POS:^3@\r\n");
  // Both widths count the value's bytes before escaping. For "a|b", NAME is "N!a|b", 5 bytes of 6,
  // so one blank follows it although two backslashes are added.
  struct Case {
    const char* name;
    const char* bar;
    const char* want;
  } cases[] = {
      {"nothing to escape", "ab", "!|#N\\!ab  |#  ab! 7 \r\n"},
      {"an escape in the middle", "a|b", "!|#N\\!a\\|b |# a\\|b! 7 \r\n"},
      {"every byte escaped", "!|\\!", "!|#N\\!\\!\\|\\\\\\!|#\\!\\|\\\\\\!! 7 \r\n"},
      {"the escape cut off by the width", "abcd!", "!|#N\\!abcd|#abcd! 7 \r\n"},
      {"an escape at the end of the width", "abc\\e", "!|#N\\!abc\\\\|#abc\\\\! 7 \r\n"},
      {"nothing to escape again", "xyz", "!|#N\\!xyz |# xyz! 7 \r\n"},
  };
  std::string file;
  std::string want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtValues values;
    // The added "N!" gives NAME an escape in every case and moves its cut: with "abcd!", "N!abcd!"
    // is cut to "N!abcd" and BAR to "abcd", so the last "!" is gone before anything is escaped.
    values.set("NAME", std::string("N!") + c.bar).set("BAR", c.bar).set("POS", "7");
    EXPECT_EQ(art.fill(values, ArtForm::rip), c.want);
    want += c.want;
    // Values on a line of commands are escaped, which rules out the frame. What is reused is the
    // .rip reading kept from the fill() above, since both start from the same state.
    art.fillAgainInto(file, values, ArtForm::rip);
    EXPECT_EQ(file, want);
  }
  // Each byte to escape, and bytes near them that are not, at every place
  // of values of every length: a middle filled again, on a line of the
  // text window (from its frame) and on one of commands, is filled as once.
  for (const char* line : {"<@V:30@>", "!|#<@V:30@>"}) {
    ArtTemplate wide = ArtTemplate::parse(line);
    // The first three are the bytes that get a backslash. Each of the others differs from one of
    // them in a single bit, so a comparison that ignored a bit would escape it wrongly.
    for (char odd : {'|', '\\', '!', '\x5D', '\x7D', '\x3C', '\xDC', '\xFC', '\x01', '\xA1'}) {
      // At most 24 bytes in a width of 30, so nothing is cut and the odd byte is always in the
      // output.
      for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string value(length, 'a');
          value[at] = odd;
          ArtValues values;
          values.set("V", value);
          std::string filled;
          wide.fillAgainInto(filled, values, ArtForm::rip);
          EXPECT_EQ(filled, wide.fill(values, ArtForm::rip)) << line << " " << value;
        }
      }
    }
  }
}

TEST(ArtTemplate, ARipTextsValuesFitThePixelsOfTheirRoom) {
  ArtValues values;
  // W and i are far from the width of an average capital: in the triplex font the room of five
  // capitals holds only four W but more than five i.
  values.set("NAME", "Ann Lee").set("WIDE", "WWWWWWW").set("THIN", "iiiiiiiiiiii").set("BAR", "ab|c");
  values.setNumber("NUM", "12,345");
  struct Case {
    const char* name;
    std::string art;
    std::string want;
  } cases[] = {
      {"the 8x8 font: a width is its bytes", "!|@0000@NAME:3@|@0010@NAME:>9@", "!|@0000Ann|@0010  Ann Lee"},
      {"no blanks where the text ends", "!|@0000@NAME:9@|@0010@NAME:9@\r\n!|@0020@NAME:^9@",
       "!|@0000Ann Lee|@0010Ann Lee\r\n!|@0020 Ann Lee"},
      {"no width: the value as it is", "!|@HK00@NAME@", "!|@HK00Ann Lee"},
      {"two values in one text", "!|@0000@NAME:1@@NAME:3@", "!|@0000AAnn"},
      {"|T draws a text too", "!|mHK00|T@NAME:3@", "!|mHK00|TAnn"},
      {"a code before any command: escaped, not cut", "!@BAR:3@|@0000@NAME:3@", "!ab\\||@0000Ann"},
      {"the triplex font: average capitals", "!|Y01000100|@0000@WIDE:5@|@0010@THIN:5@",
       "!|Y01000100|@0000WWWW|@0010iiiiiiiii"},
      {"blanks as many as the room holds", "!|Y01000100|@0000@NAME:9@.", "!|Y01000100|@0000Ann Lee  ."},
      {"a number in its digits' room", "!|Y01000100|@0000@NUM:>7@", "!|Y01000100|@0000 12,345"},
      {"a number too wide is marks", "!|Y01000100|@0000@NUM:3@", "!|Y01000100|@0000***"},
      {"twice the size, half the letters", "!|Y01000200|@0000@WIDE:5@", "!|Y01000200|@0000WWWW"},
      {"a line of text after the commands: bytes", "!|Y01000100\r\n@WIDE:5@", "!|Y01000100\r\nWWWWW"},
      {"a command that goes on on the next line", "!|@0000\\\r\n@BAR:3@", "!|@0000\\\r\nab\\|"},
      {"a value among parameters: escaped only", "!|Y@NAME@|@0000@WIDE:2@", "!|YAnn Lee|@0000WW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fill() starts from a fresh ArtRipState, so the font one case sets with |Y doesn't reach the
    // next.
    EXPECT_EQ(ArtTemplate::parse(c.art).fill(values, ArtForm::rip), c.want);
  }
}

TEST(ArtTemplate, MalformedCodesAreKept) {
  ArtTemplate art = ArtTemplate::parse(
      "@NAME:0@ @NAME:300@ @NAME:=5@ @NAME:>@ @NUM:5#@ @NAME:08@ @NUM:#@ sysop@board.example @NAME:1 2@ @name:0@ "
      "@NAME:");
  // "@NAME:1 2@" is missing because the search for the closing "@" gives up at a blank, and
  // "@name:0@" because lower case makes no name. A width stops counting at 256, so 300 is still
  // seen as too wide.
  EXPECT_EQ(art.malformedCodes(), (std::vector<ArtMalformedCode>{{"@NAME:0@", "a width of 0"},
                                                                  {"@NAME:300@", "a width over 255"},
                                                                  {"@NAME:=5@", "an unknown sign"},
                                                                  {"@NAME:>@", "no width"},
                                                                  {"@NUM:5#@", "an unknown sign"}}));
  // The two are "@NAME:08@", whose leading zero is allowed, and "@NUM:#@", which needs no width.
  EXPECT_EQ(art.codes(), 2u);
}

TEST(ArtTemplate, TheCodesATemplateUses) {
  constexpr std::array<ArtKey, 4> names = {artKey("BBS"), artKey("NAME"), artKey("POS"), artKey("SEEN")};
  // NAME is bit 1 and POS bit 2. The second NAME sets its bit again, CLS is a code but not among
  // the names, and "@SEEN" is never closed.
  EXPECT_EQ(ArtTemplate::parse("@NAME@ @POS:3@ @CLS@ @NAME:>2@ @name@ @SEEN").codesUsed(names), 0b0110u);
  EXPECT_EQ(ArtTemplate::parse("no codes @").codesUsed(names), 0u);
  // A name of more than 12 letters is no key: no table holds it.
  EXPECT_EQ(artKey("ABCDEFGHIJKLM"), 0u);
  EXPECT_EQ(artKey("name"), 0u);
  ArtValues values;
  // The first set() is dropped without an error, since its key is 0. Twelve letters of five bits
  // take 60 of the key's 64 bits.
  values.set("ABCDEFGHIJKLM", "long").set("ABCDEFGHIJKL", "twelve");
  EXPECT_EQ(ArtTemplate::parse("@ABCDEFGHIJKLM@ @ABCDEFGHIJKL@").fill(values, ArtForm::asc),
            "@ABCDEFGHIJKLM@ twelve");
}

TEST(ArtTemplate, ACopyFillsAsTheOriginal) {
  ArtValues values;
  values.set("NAME", "Ann");
  ArtTemplate copy;
  {
    ArtTemplate original = ArtTemplate::parse("a longer run of the sysop's bytes @NAME:^5@ and @CLS@ after it");
    EXPECT_EQ(original.codes(), 2u);
    // The original is destroyed at the end of this block, before the copy is used. That works
    // because pieces refer to the text by offset, not by pointer.
    copy = original;
  }
  ArtTemplate moved = std::move(copy);
  EXPECT_EQ(moved.fill(values, ArtForm::asc), "a longer run of the sysop's bytes  Ann  and @CLS@ after it");
  EXPECT_EQ(moved.fill(values, ArtForm::asc), moved.fill(values, ArtForm::ans));
}

// A record of 128 bytes as an editor writes it, with `comments` lines.
std::string record(int comments) {
  std::string sauce = "SAUCE00" + std::string(97, ' ');
  sauce.resize(kSauceRecordSize, '\0');
  // Byte 104, right after the 7 + 97 bytes above, holds the number of comment lines.
  sauce[104] = static_cast<char>(comments);
  return sauce;
}

TEST(Sauce, TheArtIsWhatComesBeforeTheRecord) {
  // 5 + 2 * 64 = 133 bytes, the size of a block of two comment lines. The case with 133 "x" has
  // the same size without "COMNT" in front, and those bytes stay part of the art.
  std::string comment = "COMNT" + std::string(64, 'c') + std::string(64, 'd');
  struct Case {
    const char* name;
    std::string file;
    std::string want;
  } cases[] = {
      {"no record", "art\r\n", "art\r\n"},
      {"the first 1Ah ends the art", "art\x1A" "more\x1A" + record(0), "art"},
      {"a record without 1Ah", "art" + record(0), "art"},
      {"a record and its comments", "art" + comment + record(2), "art"},
      {"a count the bytes do not bear out", "art" + std::string(133, 'x') + record(2), "art" + std::string(133, 'x')},
      {"a count beyond the file", "ar" + record(200), "ar"},
      {"SAUCE00 not in the last 128 bytes", "SAUCE00" + std::string(121, ' ') + "x",
       "SAUCE00" + std::string(121, ' ') + "x"},
      {"shorter than a record", "SAUCE00", "SAUCE00"},
      {"only a record", record(0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(artWithoutSauce(c.file), c.want);
  }
}

TEST(Sauce, TheLinesOfTheArt) {
  struct Case {
    std::string art;
    int lines;
  } cases[] = {{"", 0}, {"a", 1}, {"\n", 1}, {"\r\n\r\n", 2}, {"a\r\nb", 2}, {"\n\nlast", 3},
               {std::string(100, 'x') + "\n" + std::string(100, 'y') + "\n", 2}};
  // Each "\n" ends a line, with or without "\r", and bytes after the last one count as a line too,
  // so "\n\nlast" has 3.
  for (const Case& c : cases) EXPECT_EQ(artLines(c.art), c.lines) << c.art;
}

TEST(Sauce, TheRecordDescribesTheArt) {
  std::string art = "\x1b[2J\r\nline two\r\nno end";
  std::string file = withSauce(art, {"Last caller", "An Author Longer Than Twenty", "20261224", true});
  // Stops the test when the size is wrong, because the substr() below relies on the art's length.
  ASSERT_EQ(file.size(), art.size() + 1 + kSauceRecordSize);
  std::string sauce = file.substr(art.size());
  // Title and author are padded with blanks to 35 and 20 bytes, the longer author being cut to 20;
  // another 20 blanks come before the date.
  std::string want = std::string("\x1A") + "SAUCE00" + "Last caller" + std::string(24, ' ') +
                     "An Author Longer Tha" + std::string(20, ' ') + "20261224";
  // The art is 6 + 10 + 6 = 22 bytes, 16 in hex, lowest byte first. The length is given because
  // the literal holds zero bytes.
  want += std::string("\x16\0\0\0", 4);  // FileSize 22
  want += std::string("\x01\x01\x50\x00\x03\x00\0\0\0\0\0\0", 12);
  want += "IBM VGA" + std::string(15, '\0');
  EXPECT_EQ(sauce, want);
  EXPECT_EQ(artWithoutSauce(file), art);
  // Skips the 1Ah in front, then reads byte 95 of the record, the second 01 in the expected bytes
  // above; with false as the last argument it is 0.
  EXPECT_EQ(withSauce("", {"t", "a", "20261224", false})[1 + 95], '\0');  // plain ASCII
}

}  // namespace
}  // namespace briskole
