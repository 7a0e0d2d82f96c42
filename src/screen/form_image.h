#pragma once

#include "screen/crunched_image.h"

namespace briskole {

// The configuration form: an 80x25 picture with the four prompt bars.
const CrunchedImage& formImage();

}  // namespace briskole
