#pragma once
// When a Windows run follows a reparse point on a path: the decision alone,
// from what the system shows of the name, so that it is the same wherever
// it is asked (files_win32.cpp asks it of each directory on a path and of
// the last name) and can be checked on any system.

#include <cstdint>

namespace briskole {

// FILE_ATTRIBUTE_REPARSE_POINT and the tags of the two kinds of link.
inline constexpr std::uint32_t kReparsePointAttribute = 0x400;
inline constexpr std::uint32_t kReparseTagSymlink = 0xA000000C;
inline constexpr std::uint32_t kReparseTagJunction = 0xA0000003;

// Who owns a name, as far as the rule cares.
enum class NameOwner { runner, system, administrators, other };

enum class ReparseVerdict { notLink, follow, refuse };

// A name without the reparse attribute is no link. A reparse point whose
// tag is not a name surrogate (a file kept in the cloud, a deduplicated
// file) is the file itself. Any other reparse point (a symbolic link, a
// junction, or one whose tag the system does not tell) is a link, followed
// only when it belongs to the runner, SYSTEM or the Administrators group.
ReparseVerdict judgeReparsePoint(std::uint32_t attributes, std::uint32_t tag, NameOwner owner);

}  // namespace briskole
