#include "config/ilc_settings.h"

#include <charconv>

#include "base/ascii.h"
#include "config/ftn_values.h"

namespace briskole {
namespace {

// The upper-cased values a yes/no setting takes.
std::optional<bool> yesNo(std::string_view value) {
  if (sameIgnoringCase(std::string(value), "yes")) return true;
  if (sameIgnoringCase(std::string(value), "no")) return false;
  return std::nullopt;
}

}  // namespace

bool IlcSettingsReader::take(std::string_view key, std::string_view value, int line, IlcSettings& settings,
                             std::string& error) {
  auto once = [&](int& seenOn, const char* name) {
    if (seenOn != 0) {
      error = std::string(name) + " is set again (first on line " + std::to_string(seenOn) + ")";
      return false;
    }
    seenOn = line;
    return true;
  };
  std::string text(value);
  if (key == "ILCAREA") {
    if (!once(areaLine_, "ilcarea")) return true;
    if (text.empty()) error = "ilcarea is empty";
    settings.area = text;
  } else if (key == "ILCADDRESS") {
    if (!once(addressLine_, "ilcaddress")) return true;
    if (!isFtnAddress(text)) error = "ilcaddress \"" + text + "\" is not zone:net/node or zone:net/node.point";
    settings.address = text;
  } else if (key == "ILCPOST") {
    if (!once(postLine_, "ilcpost")) return true;
    std::optional<bool> post = yesNo(text);
    if (!post) error = "ilcpost \"" + text + "\" is not yes or no";
    settings.post = post.value_or(false);
  } else if (key == "ILCLIST") {
    if (!once(listLine_, "ilclist")) return true;
    if (text.empty()) error = "ilclist is empty";
    settings.list = text;
  } else if (key == "ILCCOUNT") {
    if (!once(countLine_, "ilccount")) return true;
    int count = 0;
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || failed != std::errc() || end != text.data() + text.size() || count < kIlcCountMin ||
        count > kIlcCountMax) {
      error = "ilccount \"" + text + "\" is not a number from " + std::to_string(kIlcCountMin) + " to " +
              std::to_string(kIlcCountMax);
    }
    settings.count = count;
  } else if (key == "ILCSYSTEM") {
    if (!once(systemLine_, "ilcsystem")) return true;
    // Sent to every board of the network as it stands: printable ASCII only.
    bool printable = !text.empty() && text.size() <= kIlcSystemMax;
    for (char c : text) printable = printable && c >= ' ' && c <= '~';
    if (!printable) {
      error = "ilcsystem \"" + text + "\" is not 1 to " + std::to_string(kIlcSystemMax) + " printable ASCII characters";
    }
    settings.system = text;
  } else if (key == "ILCART") {
    if (!once(artLine_, "ilcart")) return true;
    settings.art = text;
  } else {
    return false;
  }
  return true;
}

std::optional<std::pair<int, std::string>> IlcSettingsReader::check(const IlcSettings& settings) const {
  if (settings.post && settings.area.empty()) return std::pair(postLine_, std::string("ilcpost=yes needs ilcarea"));
  if (settings.post && settings.address.empty()) {
    return std::pair(postLine_, std::string("ilcpost=yes needs ilcaddress"));
  }
  if (!settings.list.empty() && settings.area.empty()) return std::pair(listLine_, std::string("ilclist needs ilcarea"));
  if (!settings.art.empty() && settings.list.empty()) {
    return std::pair(artLine_, std::string("ilcart is set, but no ilclist to draw it for"));
  }
  return std::nullopt;
}

}  // namespace briskole
