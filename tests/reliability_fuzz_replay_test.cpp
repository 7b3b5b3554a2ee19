// Replays the fuzz targets' seed inputs and every input a fuzzer once failed on, through the same target bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

// Replays saved fuzz inputs through the fuzz target bodies as a gtest suite. Each target pairs a
// name with a function that takes raw bytes and returns a string. The parameterized test lists the
// target's corpus files, which must exist, then appends its regression files, and feeds each
// file's whole contents to the function, expecting an empty string back.
struct target {
    const char* name;
    std::string (*run)(const uint8_t*, size_t);
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const target& t, std::ostream* os) { *os << t.name; }

const target TARGETS[] = {
    {"save_file", fuzz::save_file},
    {"custom_stage", fuzz::custom_stage},
    {"editor_map", fuzz::editor_map},
    {"net_packets", fuzz::net_packets},
    {"replay_file", fuzz::replay_file},
};

// A missing or unreadable directory sets ec instead of throwing, so it yields an empty list;
// sorting keeps the replay order the same on every run.
std::vector<std::string> inputs_of(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class fuzz_replay : public ::testing::TestWithParam<target> {};

TEST_P(fuzz_replay, seed_and_regression_inputs_go_through_cleanly) {
    const target& t = GetParam();
    std::string root = std::string(BRELION_SOURCE_DIR) + "/tests/fuzz/";
    std::vector<std::string> files = inputs_of(root + "corpus/" + t.name);
    ASSERT_FALSE(files.empty()) << "no seed inputs for " << t.name;
    // Unlike the corpus, a target may have no regression folder at all.
    for (const std::string& f : inputs_of(root + "regressions/" + t.name)) files.push_back(f);
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file path in the message names the input that failed.
        EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << f;
    }
}

// Names each instance after its target, so a failure reads as, say,
// targets/fuzz_replay.seed_and_regression_inputs_go_through_cleanly/save_file.
INSTANTIATE_TEST_SUITE_P(targets, fuzz_replay, ::testing::ValuesIn(TARGETS),
                         [](const ::testing::TestParamInfo<target>& info) { return std::string(info.param.name); });

} // namespace
