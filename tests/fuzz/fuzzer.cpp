// fuzzer.cpp - the libFuzzer entry point; tools/fuzz.sh builds it once per target with -DFUZZ_TARGET=<target>.
#ifndef BRELION_VERSION
#error "build with -DBRELION_VERSION as tools/fuzz.sh does: a replay of another version is refused unread"
#endif

#include "harness.h"

#ifndef FUZZ_TARGET
#error "build with -DFUZZ_TARGET=save_file, custom_stage, editor_map, net_packets or replay_file"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bad = fuzz::FUZZ_TARGET(data, size);
    if (!bad.empty()) {
        std::fprintf(stderr, "fuzz target failed: %s\n", bad.c_str());
        std::abort();
    }
    return 0;
}
