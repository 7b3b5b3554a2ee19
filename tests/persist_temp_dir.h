// persist_temp_dir.h - a fresh directory for one test, and running code with it as the working directory.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

class persist_temp_dir {
public:
    std::string path; // empty when the directory could not be made

    persist_temp_dir()
    {
        char tmpl[] = "/tmp/persist_test_XXXXXX";
        if (mkdtemp(tmpl))
            path = tmpl;
    }
    ~persist_temp_dir()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    persist_temp_dir(const persist_temp_dir&) = delete;
    persist_temp_dir& operator=(const persist_temp_dir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    // The game opens its files by bare name; returns false when the directory could not be entered or left.
    bool run_inside(const std::function<void()>& work) const
    {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || chdir(path.c_str()) != 0)
            return false;
        work();
        return chdir(cwd) == 0;
    }
};
