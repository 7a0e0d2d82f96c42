// Any text as a speed field: a finite number or a clean failure; a value
// that fits a single always fills its mask or starts with "%".

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "bulletin/bulletin_writer.h"
#include "caller/numeric_value.h"

using namespace briskole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double value;
  try {
    value = numericValue(text);
  } catch (const Failure&) {
    return 0;
  }
  if (!std::isfinite(value)) std::abort();
  float single;
  try {
    single = toSingle(value);
  } catch (const Failure&) {
    return 0;
  }
  for (std::string_view mask : {std::string_view("##,###"), std::string_view("###,###")}) {
    std::string field = BulletinWriter::maskedText(single, mask);
    if (field.size() != mask.size() && field[0] != '%') std::abort();
    if (field.size() > mask.size() + 6) std::abort();
  }
  return 0;
}
