/*
 * Checks a date or time format and fills it in from English names kept here. badConversion finds
 * the first conversion outside the known set, and formatWallTime relies on a format that has
 * passed it. Both take a percent sign together with the character after it, so the second half of
 * %% never starts a conversion.
 */
#include "config/date_format.h"

namespace briskole {
namespace {

constexpr std::string_view kConversions = "YymdebaHIMp%";
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

// In "%%%" the first two bytes pass as a pair and the third, with nothing after it, is returned as
// "%".
std::string badConversion(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 == format.size()) return "%";
    if (kConversions.find(format[i + 1]) == std::string_view::npos) return std::string(format.substr(i, 2));
    ++i;
  }
  return {};
}

std::string formatWallTime(std::string_view format, const std::optional<WallTime>& moment) {
  std::string out;
  out.reserve(format.size() + 8);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    char conversion = format[++i];
    // Must match what the switch writes, or an unknown moment loses its alignment: "%a %H" gives 3
    // + 1 + 2 = 6 blanks.
    std::size_t width = conversion == 'Y' ? 4 : conversion == 'b' || conversion == 'a' ? 3 : conversion == '%' ? 1 : 2;
    if (!moment) {
      out.append(width, ' ');
      continue;
    }
    const WallTime& t = *moment;
    switch (conversion) {
      case 'Y': appendFourDigitYear(out, t.year); break;
      // Stays within 0 to 99 for a negative year too: -1 gives -1 + 100 = 99.
      case 'y': appendTwoDigits(out, (t.year % 100 + 100) % 100); break;
      case 'm': appendTwoDigits(out, t.month); break;
      case 'd': appendTwoDigits(out, t.day); break;
      case 'e': appendTwoDigits(out, t.day, ' '); break;
      // Month 1 gives 12 % 12 = 0, "Jan"; month 12 gives 23 % 12 = 11, "Dec".
      case 'b': out += kMonths[(t.month + 11) % 12]; break;
      case 'a': out += kWeekdays[((t.weekday % 7) + 7) % 7]; break;
      case 'H': appendTwoDigits(out, t.hour); break;
      case 'I': appendTwoDigits(out, t.hour % 12 == 0 ? 12 : t.hour % 12); break;
      case 'M': appendTwoDigits(out, t.minute); break;
      case 'p': out += t.hour < 12 ? "AM" : "PM"; break;
      default: out += conversion; break;  // %%
    }
  }
  // Not known: blanks in place of the whole text, literals too.
  if (!moment) out.assign(out.size(), ' ');
  return out;
}

}  // namespace briskole
