// text_file.cpp - the one reader and the one writer of the files both programs keep.
#include "text_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#define BRELION_OPEN_READ_FLAGS (_O_RDONLY | _O_BINARY | _O_NOINHERIT)
#ifndef S_ISREG
#define S_ISREG(m) (((m) & _S_IFMT) == _S_IFREG)
#endif
#else
#include <unistd.h>
// No blocking open on a FIFO, and no descriptor left to anything the process starts.
#define BRELION_OPEN_READ_FLAGS (O_RDONLY | O_NONBLOCK | O_CLOEXEC)
#endif

namespace {

#if defined(_WIN32)
using file_mode = int;
int open_new(const char* p, file_mode mode) { return _open(p, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, mode); }
int write_some(int fd, const char* p, size_t n) { return _write(fd, p, (unsigned)n); }
bool flush_file(int fd) { return _commit(fd) == 0; }
int close_file(int fd) { return _close(fd); }
int process_id() { return _getpid(); }
bool may_write(const char* p) { return _access(p, 2) == 0; }
bool replace_file(const std::string& from, const char* to)
{
    return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void flush_folder_of(const char*) {} // the write-through move already covers it
#else
using file_mode = mode_t;
int open_new(const char* p, file_mode mode)
{
    // O_EXCL with O_NOFOLLOW: whatever is already at the name, a link above all, is never opened
    return open(p, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}
int write_some(int fd, const char* p, size_t n) { return (int)write(fd, p, n); }
bool flush_file(int fd) { return fsync(fd) == 0; }
int close_file(int fd) { return close(fd); }
int process_id() { return (int)getpid(); }
bool may_write(const char* p) { return access(p, W_OK) == 0; }
bool replace_file(const std::string& from, const char* to) { return std::rename(from.c_str(), to) == 0; }

// Makes the rename itself durable. Not every file system can sync a folder; the new file is in
// place either way, so a failure here does not fail the save.
void flush_folder_of(const char* path)
{
    std::string dir(path);
    size_t cut = dir.find_last_of('/');
    dir = cut == std::string::npos ? "." : cut == 0 ? "/" : dir.substr(0, cut);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
#endif

bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        int n = write_some(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

// Creates a new file of its own beside path, named path.XXXXXXXX.tmp. The name mixes the
// process, the attempt and the clock, so two processes saving at once never share one; a
// name that is taken, by anything, is passed over. No random sequence is drawn from: the game's
// random choices must not depend on how often it saved.
int create_temp_beside(const char* path, file_mode mode, std::string* temp)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned long long mix = (unsigned long long)process_id() * 0x9E3779B97F4A7C15ull;
        mix ^= (unsigned long long)std::chrono::high_resolution_clock::now().time_since_epoch().count() *
               0xBF58476D1CE4E5B9ull;
        mix += (unsigned long long)(attempt + 1) * 0x94D049BB133111EBull;
        mix ^= mix >> 31;
        char suffix[9];
        const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 8; i++, mix /= 36)
            suffix[i] = digits[mix % 36];
        suffix[8] = '\0';
        *temp = std::string(path) + "." + suffix + ".tmp";
        int fd = open_new(temp->c_str(), mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool write_file_atomically(const char* path, const std::string& text, int* error)
{
    // the system's reason for the step that failed, for the player to read
    auto failed = [error](int reason) {
        if (error)
            *error = reason != 0 ? reason : EIO;
        return false;
    };
    if (error)
        *error = 0;
    if (!path || !*path)
        return failed(EINVAL);
    // The temporary file sits in the same folder, so the rename never crosses file systems.
    struct stat old_file;
    bool exists = stat(path, &old_file) == 0;
    if (exists && !may_write(path))
        return failed(errno);
    file_mode mode = exists ? (file_mode)(old_file.st_mode & 0777) : (file_mode)0666;
    std::string temp;
    int fd = create_temp_beside(path, mode, &temp);
    if (fd < 0)
        return failed(errno);
#if !defined(_WIN32)
    // The creation mode went through the umask; a rewritten file keeps exactly what it had.
    // A file system without modes refuses, and the save goes on without them.
    if (exists)
        (void)fchmod(fd, mode);
#endif
    errno = 0;
    bool ok = write_all(fd, text) && flush_file(fd);
    int reason = ok ? 0 : errno;
    ok = close_file(fd) == 0 && ok;
    if (!ok && reason == 0)
        reason = errno;
    if (ok && !replace_file(temp, path)) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        return failed(reason);
    }
    flush_folder_of(path);
    return true;
}

int open_small_regular_file(const char* path, size_t max_bytes)
{
    if (!path)
        return -1;
    int fd = open(path, BRELION_OPEN_READ_FLAGS);
    if (fd < 0) {
        if (errno != ENOENT)
            std::fprintf(stderr, "Warning: Ignoring %s: %s\n", path, std::strerror(errno));
        return -1;
    }
    const char* problem = nullptr;
    char too_large[64];
    struct stat st;
    if (fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if ((unsigned long long)st.st_size > max_bytes) {
        std::snprintf(too_large, sizeof too_large, "larger than %llu bytes", (unsigned long long)max_bytes);
        problem = too_large;
    }
    if (!problem)
        return fd;
    std::fprintf(stderr, "Warning: Ignoring %s: %s\n", path, problem);
    close(fd);
    return -1;
}

bool read_text_file(const char* path, size_t max_bytes, std::string* text)
{
    if (!path || !text)
        return false;
    text->clear();
    const int fd = open_small_regular_file(path, max_bytes);
    if (fd < 0)
        return false;
    const char* problem = nullptr;
    char too_large[64];
    std::snprintf(too_large, sizeof too_large, "larger than %llu bytes", (unsigned long long)max_bytes);
    // The size is only a hint (the file may grow while it is read): reading stops one
    // byte past the limit, which is enough to know the file is too large.
    struct stat st;
    if (fstat(fd, &st) == 0)
        text->reserve((size_t)st.st_size);
    char chunk[65536];
    for (;;) {
        size_t room = max_bytes + 1 - text->size();
        int n = (int)read(fd, chunk, (unsigned)(room < sizeof chunk ? room : sizeof chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        text->append(chunk, (size_t)n);
        if (text->size() > max_bytes) {
            problem = too_large;
            break;
        }
    }
    close(fd);
    if (problem) {
        std::fprintf(stderr, "Warning: Ignoring %s: %s\n", path, problem);
        text->clear();
        return false;
    }
    return true;
}

bool next_line_piece(const std::string& text, size_t* pos, char* buffer, size_t size)
{
    if (!pos || !buffer || size < 2 || *pos >= text.size())
        return false;
    size_t length = text.size() - *pos;
    if (length > size - 1)
        length = size - 1;
    const void* end = std::memchr(text.data() + *pos, '\n', length);
    if (end)
        length = (size_t)((const char*)end - (text.data() + *pos)) + 1;
    std::memcpy(buffer, text.data() + *pos, length);
    buffer[length] = '\0';
    *pos += length;
    return true;
}
