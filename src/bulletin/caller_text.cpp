#include "bulletin/caller_text.h"

namespace briskole {

std::string harmless(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == '%' || b == '|') c = '?';
  }
  return out;
}

CallerFields harmlessFields(const CallerFields& fields) {
  CallerFields shown = fields;
  for (std::string* text : {&shown.callerName, &shown.firstName, &shown.location, &shown.logonTime}) {
    *text = harmless(*text);
  }
  return shown;
}

std::string ripEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '|' || c == '!') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace briskole
