// Days of the year before the first day of each month; entry 0 stands there
// because months are numbered from 1. Row 0: common years, row 1: leap years.
#pragma once

#include <cstdint>

constexpr int32_t cumulative_days[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
