// gl_required.h - what a GL test does when it gets no window or context.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// ./test.sh and tools/sanitize.sh always run an X server and set BRELION_REQUIRE_GL, so
// there a GL test without its window fails instead of skipping: it checks nothing otherwise.
inline bool gl_required() {
    const char* v = std::getenv("BRELION_REQUIRE_GL");
    return v && *v && std::strcmp(v, "0") != 0;
}

// Ends the calling SetUp or test: a failure where GL is required, else a skip.
#define GL_UNAVAILABLE(why)                                                    \
    do {                                                                       \
        if (gl_required()) GTEST_FAIL() << why << " (BRELION_REQUIRE_GL is set)"; \
        GTEST_SKIP() << why;                                                   \
    } while (0)
