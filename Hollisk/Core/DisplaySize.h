#pragma once

#include <cstdint>
#include <string>

namespace hollisk {

// A size as a Mac shows it: decimal units (1 kB = 1000 bytes) with one decimal, "1.2 GB",
// "850.0 MB"; whole bytes below 1 kB.
std::string displaySize(std::uintmax_t bytes);

} // namespace hollisk
