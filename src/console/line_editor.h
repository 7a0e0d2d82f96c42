#pragma once
// The state of one edited answer: its bytes, the edit position and the
// insert/overwrite mode. No screen: the console draws it.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace briskole {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  // The bytes of `refused` are never taken: typing one rings the bell.
  explicit LineEditor(std::string_view refused = {}) : refused_(refused) {}

  enum class Outcome { edited, bell, done, interrupted, suspend, none };

  Outcome apply(const Key& key);

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insert_; }

 private:
  std::string refused_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = true;
};

}  // namespace briskole
