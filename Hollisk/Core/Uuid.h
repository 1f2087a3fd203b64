#pragma once

#include <string>

namespace hollisk {

// A fresh random (version 4) UUID in canonical upper-case form, for temporary and log names.
std::string makeUUID();

} // namespace hollisk
