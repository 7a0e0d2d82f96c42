#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <vector>

namespace briskole {
namespace {

Key ch(char c) { return Key{KeyType::character, static_cast<unsigned char>(c)}; }
Key k(KeyType t) { return Key{t, 0}; }

std::vector<Key> typed(const std::string& s) {
  std::vector<Key> keys;
  for (char c : s) keys.push_back(ch(c));
  return keys;
}

struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string text;
  std::size_t cursor;
  bool insert;
};

TEST(LineEditor, Table) {
  auto join = [](std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  EditCase cases[] = {
      {"typing", typed("abc"), "abc", 3, true},
      {"left then insert", join(typed("ac"), {k(KeyType::left), ch('b')}), "abc", 2, true},
      {"overwrite", join(typed("abc"), {k(KeyType::home), k(KeyType::insert), ch('X')}), "Xbc", 1, false},
      {"overwrite at the end appends", join(typed("ab"), {k(KeyType::insert), ch('c')}), "abc", 3, false},
      {"insert toggles back", join(typed("a"), {k(KeyType::insert), k(KeyType::insert)}), "a", 1, true},
      {"backspace", join(typed("abc"), {k(KeyType::backspace)}), "ab", 2, true},
      {"backspace at start", join(typed("ab"), {k(KeyType::home), k(KeyType::backspace)}), "ab", 0, true},
      {"delete", join(typed("abc"), {k(KeyType::home), k(KeyType::del)}), "bc", 0, true},
      {"delete at end", join(typed("abc"), {k(KeyType::del)}), "abc", 3, true},
      {"end", join(typed("abc"), {k(KeyType::home), k(KeyType::end), ch('d')}), "abcd", 4, true},
      {"right stops at end", join(typed("a"), {k(KeyType::right), k(KeyType::right)}), "a", 1, true},
      {"left stops at start", join(typed("a"), {k(KeyType::left), k(KeyType::left)}), "a", 0, true},
      {"escape clears", join(typed("abc"), {k(KeyType::escape), ch('z')}), "z", 1, true},
      {"ignored keys", join(typed("a"), {k(KeyType::ignored), k(KeyType::unmappable)}), "a", 1, true},
  };
  for (const auto& c : cases) {
    LineEditor e;
    for (const Key& key : c.keys) e.apply(key);
    EXPECT_EQ(e.text(), c.text) << c.name;
    EXPECT_EQ(e.cursor(), c.cursor) << c.name;
    EXPECT_EQ(e.insertMode(), c.insert) << c.name;
  }
}

TEST(LineEditor, At255BytesAFurtherKeyRingsTheBell) {
  LineEditor e;
  for (int i = 0; i < 255; ++i) ASSERT_EQ(e.apply(ch('x')), LineEditor::Outcome::edited);
  EXPECT_EQ(e.apply(ch('y')), LineEditor::Outcome::bell);
  EXPECT_EQ(e.text(), std::string(255, 'x'));
  e.apply(k(KeyType::home));
  e.apply(k(KeyType::insert));
  EXPECT_EQ(e.apply(ch('y')), LineEditor::Outcome::edited);  // overwriting stays within 255
  EXPECT_EQ(e.text().size(), 255u);
}

TEST(LineEditor, OutcomesOfEnterAndCtrlC) {
  LineEditor e;
  EXPECT_EQ(e.apply(k(KeyType::enter)), LineEditor::Outcome::done);
  EXPECT_EQ(e.apply(k(KeyType::interrupt)), LineEditor::Outcome::interrupted);
  EXPECT_EQ(e.apply(k(KeyType::unmappable)), LineEditor::Outcome::bell);
}

}  // namespace
}  // namespace briskole
