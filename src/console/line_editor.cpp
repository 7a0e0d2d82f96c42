/*
 * Applies one key at a time to the text, the cursor and the insert mode, and returns an outcome
 * that tells the caller what happened. Enter, Ctrl-C and Ctrl-Z change nothing here; they are only
 * reported. The cursor stays between 0 and the text's length, which the erasing and indexing below
 * rely on.
 */
#include "console/line_editor.h"

namespace briskole {

LineEditor::Outcome LineEditor::apply(const Key& key) {
  switch (key.type) {
    case KeyType::character: {
      char c = static_cast<char>(key.byte);
      if (refused_.find(c) != std::string::npos) return Outcome::bell;
      // Replacing a byte adds no length, so this comes before the limit check; at the end of the
      // text, overwriting falls through and appends.
      if (!insert_ && cursor_ < text_.size()) {
        text_[cursor_++] = c;
        return Outcome::edited;
      }
      if (text_.size() >= kMaxLength) return Outcome::bell;
      text_.insert(cursor_++, 1, c);
      return Outcome::edited;
    }
    case KeyType::unmappable: return Outcome::bell;
    case KeyType::enter: return Outcome::done;
    case KeyType::interrupt: return Outcome::interrupted;
    case KeyType::suspend: return Outcome::suspend;
    case KeyType::backspace:
      if (cursor_ == 0) return Outcome::none;
      text_.erase(--cursor_, 1);
      return Outcome::edited;
    case KeyType::del:
      if (cursor_ == text_.size()) return Outcome::none;
      text_.erase(cursor_, 1);
      return Outcome::edited;
    case KeyType::left:
      if (cursor_ > 0) --cursor_;
      return Outcome::edited;
    case KeyType::right:
      if (cursor_ < text_.size()) ++cursor_;
      return Outcome::edited;
    case KeyType::home: cursor_ = 0; return Outcome::edited;
    case KeyType::end: cursor_ = text_.size(); return Outcome::edited;
    case KeyType::insert: insert_ = !insert_; return Outcome::none;
    case KeyType::escape:
      text_.clear();
      cursor_ = 0;
      return Outcome::edited;
    case KeyType::ignored: break;
  }
  return Outcome::none;
}

}  // namespace briskole
