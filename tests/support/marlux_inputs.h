// The inputs of one marlux() call, one field per parameter, in the order the
// export takes them. Shared by the programs that build calls as data: the
// fuzz target, the thread and memory checks, and the floor benchmark.
#pragma once

#include <cstdint>

struct marlux_inputs {
    int32_t units;
    float location[3];
    int32_t date_time[6];
    float weather[2];
    float surface[2];
    float atmosphere[5];
    float ground[12];
};
