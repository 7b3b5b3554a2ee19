// scratch_workdir.h - runs a test program in a fresh folder, so the game's saves land there and go with it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class reliability_workdir : public ::testing::Environment {
public:
    void SetUp() override {
        dir = ::testing::TempDir() + "brelion-reliability-XXXXXX";
        if (!mkdtemp(&dir[0]) || chdir(dir.c_str()) != 0) std::abort(); // never write into the tree
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (chdir(::testing::TempDir().c_str()) != 0) return;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

private:
    std::string dir;
};

static ::testing::Environment* const g_reliability_workdir =
    ::testing::AddGlobalTestEnvironment(new reliability_workdir);
