// persist_temp_dir.h - a fresh directory for one test, running code with it as the working directory,
// and running code as an ordinary user.
#pragma once

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs work in a child process as an ordinary user (uid and gid 65534, no groups) when the tests run
// as root, who ignores file modes: permission cases then run everywhere instead of being skipped.
// Returns what work returned (0..255), or -1 when the child could not drop its rights or died.
inline int run_as_ordinary_user(const std::function<int()>& work)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(255);
        _exit(work() & 0xff);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Runs work while files may grow to `bytes` at most: a write past it fails with EFBIG, as on
// a disk that fills up part-way through.
template <typename Work>
void with_file_size_limit(rlim_t bytes, Work work)
{
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    work();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
}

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
