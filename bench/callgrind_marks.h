// Marks for counting only the measured frames under callgrind (run it with
// --collect-atstart=no): the counts are zeroed at the start of a run, collection is toggled on
// and off around each measured frame, and the last dump ("frames") holds the final run's
// frames. Without valgrind's header the marks do nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZEDROAD_COUNT_BEGIN() CALLGRIND_ZERO_STATS
#define ZEDROAD_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define ZEDROAD_COUNT_END() CALLGRIND_DUMP_STATS_AT("frames")
#else
#define ZEDROAD_COUNT_BEGIN()
#define ZEDROAD_COUNT_TOGGLE()
#define ZEDROAD_COUNT_END()
#endif
