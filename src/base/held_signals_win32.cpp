#include "base/held_signals.h"

namespace briskole {

HeldSignals::HeldSignals(const std::string& file) : file_(file) {}

HeldSignals::~HeldSignals() = default;

void HeldSignals::release() { held_ = false; }

}  // namespace briskole
