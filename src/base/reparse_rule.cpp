#include "base/reparse_rule.h"

namespace briskole {

namespace {
// Set in the tag of every reparse point that stands for another name.
constexpr std::uint32_t kNameSurrogateBit = 0x20000000;
}  // namespace

ReparseVerdict judgeReparsePoint(std::uint32_t attributes, std::uint32_t tag, NameOwner owner) {
  if ((attributes & kReparsePointAttribute) == 0) return ReparseVerdict::notLink;
  // Tag 0 is what a system shows that marks the name without telling its
  // tag (wine shows a directory link so): taken for a link, to be safe.
  if (tag != 0 && (tag & kNameSurrogateBit) == 0) return ReparseVerdict::notLink;
  return owner == NameOwner::other ? ReparseVerdict::refuse : ReparseVerdict::follow;
}

}  // namespace briskole
