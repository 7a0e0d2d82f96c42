/*
 * Feeds key sequences to a LineEditor and compares the text, cursor, insert mode and the outcome
 * of the last key. The table gives each row a new editor, so a row has to type its own starting
 * text before the keys it is about. A separate test fills an editor to its length limit, where
 * inserting and overwriting part ways.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

namespace briskole {
namespace {

// The cast keeps bytes from 80h up in range where char is signed; Key's byte is unsigned.
Key ch(char c) { return Key{KeyType::character, static_cast<unsigned char>(c)}; }
Key k(KeyType t) { return Key{t, 0}; }

std::vector<Key> typed(const std::string& s) {
  std::vector<Key> keys;
  for (char c : s) keys.push_back(ch(c));
  return keys;
}

using Outcome = LineEditor::Outcome;

struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string text;
  std::size_t cursor;
  bool insert;
  Outcome last;  // what the last key did
};

TEST(LineEditor, Table) {
  // The first list is taken by value, so the second can be appended to it and the result returned.
  auto join = [](std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  EditCase cases[] = {
      {"typing", typed("abc"), "abc", 3, true, Outcome::edited},
      {"left then insert", join(typed("ac"), {k(KeyType::left), ch('b')}), "abc", 2, true, Outcome::edited},
      {"overwrite", join(typed("abc"), {k(KeyType::home), k(KeyType::insert), ch('X')}), "Xbc", 1, false,
       Outcome::edited},
      {"overwrite at the end appends", join(typed("ab"), {k(KeyType::insert), ch('c')}), "abc", 3, false,
       Outcome::edited},
      {"insert toggles back", join(typed("a"), {k(KeyType::insert), k(KeyType::insert)}), "a", 1, true, Outcome::none},
      {"backspace", join(typed("abc"), {k(KeyType::backspace)}), "ab", 2, true, Outcome::edited},
      {"backspace at start", join(typed("ab"), {k(KeyType::home), k(KeyType::backspace)}), "ab", 0, true,
       Outcome::none},
      {"delete", join(typed("abc"), {k(KeyType::home), k(KeyType::del)}), "bc", 0, true, Outcome::edited},
      {"delete at end", join(typed("abc"), {k(KeyType::del)}), "abc", 3, true, Outcome::none},
      {"end", join(typed("abc"), {k(KeyType::home), k(KeyType::end), ch('d')}), "abcd", 4, true, Outcome::edited},
      {"right stops at end", join(typed("a"), {k(KeyType::right), k(KeyType::right)}), "a", 1, true, Outcome::edited},
      {"left stops at start", join(typed("a"), {k(KeyType::left), k(KeyType::left)}), "a", 0, true, Outcome::edited},
      {"escape clears", join(typed("abc"), {k(KeyType::escape), ch('z')}), "z", 1, true, Outcome::edited},
      {"ignored key", join(typed("a"), {k(KeyType::ignored)}), "a", 1, true, Outcome::none},
      {"unmappable rings", join(typed("a"), {k(KeyType::unmappable)}), "a", 1, true, Outcome::bell},
      {"refused byte rings", typed("a\"b"), "ab", 2, true, Outcome::edited},
      {"refused byte last", typed("a\""), "a", 1, true, Outcome::bell},
      {"enter", join(typed("a"), {k(KeyType::enter)}), "a", 1, true, Outcome::done},
      {"ctrl-c", join(typed("a"), {k(KeyType::interrupt)}), "a", 1, true, Outcome::interrupted},
      {"ctrl-z", join(typed("a"), {k(KeyType::suspend)}), "a", 1, true, Outcome::suspend},
  };
  for (const auto& c : cases) {
    // The double quote is refused in all rows, which only matters to those that type one: a"b
    // leaves ab with the cursor at 2.
    LineEditor e("\"");
    Outcome last = Outcome::none;
    // Only the last outcome is kept, so the row typing a"b expects `edited` from the b; the bell
    // for the quote shows in the row that ends with it.
    for (const Key& key : c.keys) last = e.apply(key);
    EXPECT_EQ(e.text(), c.text) << c.name;
    EXPECT_EQ(e.cursor(), c.cursor) << c.name;
    EXPECT_EQ(e.insertMode(), c.insert) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST(LineEditor, At255BytesAFurtherKeyRingsTheBell) {
  LineEditor e;
  // Fills the text exactly to kMaxLength; ASSERT stops at the first refusal, since the checks
  // below need all 255 bytes.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(e.apply(ch('x')), LineEditor::Outcome::edited);
  EXPECT_EQ(e.apply(ch('y')), LineEditor::Outcome::bell);
  EXPECT_EQ(e.text(), std::string(255, 'x'));
  // Both keys are needed: with the cursor at the end, or still in insert mode, the y would have to
  // lengthen the text and ring the bell.
  e.apply(k(KeyType::home));
  e.apply(k(KeyType::insert));
  EXPECT_EQ(e.apply(ch('y')), LineEditor::Outcome::edited);  // overwriting stays within 255
  EXPECT_EQ(e.text().size(), 255u);
}

}  // namespace
}  // namespace briskole
