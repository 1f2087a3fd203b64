/*
 * Pins how displaySize turns a byte count into text, with whole bytes below 1000 and one decimal
 * above.
 */
#include "Core/DisplaySize.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(DisplaySize, DecimalUnitsWithOneDecimal) {
    // Rounding decides the unit: 999,949,999 is 999.949999 MB and prints as 999.9, but 999,950,000
    // would round to 1000.0 and moves up to GB.
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {16777216, "16.8 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1.0 GB"}, // never "1000.0 MB"
        {1'200'000'000, "1.2 GB"},
        {12'000'000'000, "12.0 GB"},
        {41'300'000'000, "41.3 GB"},
        {3'500'000'000'000, "3.5 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(displaySize(bytes), text) << bytes;
}
