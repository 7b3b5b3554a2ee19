// input_workdir.h - runs a test program in a fresh empty folder, so the saves its actions write land there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class input_workdir : public ::testing::Environment {
public:
    void SetUp() override {
        dir = ::testing::TempDir() + "brelion-input-XXXXXX";
        if (mkdtemp(&dir[0]) && chdir(dir.c_str()) == 0) return;
        std::abort(); // writing into the source tree would be worse than not running
    }
    void TearDown() override {
        if (chdir(::testing::TempDir().c_str()) != 0) return;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

private:
    std::string dir;
};

static ::testing::Environment* const g_input_workdir = ::testing::AddGlobalTestEnvironment(new input_workdir);
