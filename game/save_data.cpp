// save_data.cpp - the save file's reader and writer, and the one safe way both programs replace a file.
#include "save_data.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#define BRELION_OPEN_READ_FLAGS (_O_RDONLY | _O_BINARY | _O_NOINHERIT)
#ifndef S_ISREG
#define S_ISREG(m) (((m) & _S_IFMT) == _S_IFREG)
#endif
#else
// No blocking open on a FIFO, and no descriptor left to anything the process starts.
#define BRELION_OPEN_READ_FLAGS (O_RDONLY | O_NONBLOCK | O_CLOEXEC)
#endif

namespace {

// What atoi reads from the start of the text, but a number too large for an int
// saturates instead of being undefined.
int read_int(const std::string& text)
{
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

void apply_line(SaveData& data, const char* line)
{
    if (line[0] == '\0' || line[0] == '#')
        return;
    const char* eq = std::strchr(line, '=');
    if (!eq)
        return;
    std::string key = trim(std::string(line, eq - line));
    std::string value = trim(std::string(eq + 1));
    if (key.empty() || value.empty())
        return;

    int n = read_int(value);
    if (key == "version")
        data.version = n;
    else if (key == "user_color")
        data.user_color = n;
    else if (key == "user_difficulty")
        data.user_difficulty = n;
    else if (key == "user_sound")
        data.user_sound = n != 0;
    else if (key == "user_volume")
        data.user_volume = n;
    else if (key == "user_stage")
        data.user_stage = n;
    else if (key == "fullscreen")
        data.fullscreen = n != 0;
    else if (key.compare(0, std::strlen(SAVE_SCORE_PREFIX), SAVE_SCORE_PREFIX) == 0)
        data.scores[key.substr(std::strlen(SAVE_SCORE_PREFIX))] = n;
}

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
// process, a count and the clock, so two processes saving at once never share one; a name
// that is taken, by anything, is passed over. No random sequence is drawn from: the game's
// random choices must not depend on how often it saved.
int create_temp_beside(const char* path, file_mode mode, std::string* temp)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned long long mix = (unsigned long long)process_id() * 0x9E3779B97F4A7C15ull;
        mix ^= (unsigned long long)std::chrono::high_resolution_clock::now().time_since_epoch().count() *
               0xBF58476D1CE4E5B9ull;
        mix += ++counter * 0x94D049BB133111EBull;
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

std::string trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string save_key_for_stage_name(const char* name)
{
    std::string key;
    if (!name)
        return key;
    for (const char* p = name; *p; p++) {
        unsigned char c = (unsigned char)*p;
        key += c == ' ' ? '_' : (char)std::tolower(c);
    }
    return key;
}

std::string save_key_for_custom_stage(const char* name)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string key = SAVE_CUSTOM_KEY_PREFIX;
    for (const char* p = name ? name : ""; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c <= ' ' || c >= 0x7f || c == '%' || c == '=') {
            key += '%';
            key += HEX[c >> 4];
            key += HEX[c & 15];
        } else {
            key += (char)c;
        }
    }
    return key;
}

bool custom_stage_name_from_key(const std::string& key, std::string* name)
{
    const size_t start = std::strlen(SAVE_CUSTOM_KEY_PREFIX);
    if (!name || key.compare(0, start, SAVE_CUSTOM_KEY_PREFIX) != 0)
        return false;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = start; i < key.size(); i++) {
        if (key[i] != '%') {
            out += key[i];
            continue;
        }
        const int high = i + 2 < key.size() ? hex(key[i + 1]) : -1;
        const int low = high >= 0 ? hex(key[i + 2]) : -1;
        // a name ends at its first zero byte, so no name is written with one
        if (low < 0 || (high == 0 && low == 0))
            return false;
        out += (char)(high * 16 + low);
        i += 2;
    }
    *name = out;
    return true;
}

SaveData load_save_data_file(const char* path)
{
    SaveData data;
    std::string text;
    if (!read_text_file(path, SAVE_FILE_MAX_BYTES, &text))
        return data;
    char line[SAVE_LINE_BUFFER];
    size_t pos = 0;
    while (next_line_piece(text, &pos, line, sizeof line))
        apply_line(data, line);

    if (data.user_stage <= 0)
        data.user_stage = 1;
    if (data.user_volume < 0)
        data.user_volume = 0;
    if (data.user_volume > 100)
        data.user_volume = 100;
    return data;
}

SaveData load_save_data()
{
    return load_save_data_file(SAVE_FILE_NAME);
}

std::string format_save_data(const SaveData& data)
{
    std::string out;
    char line[64];
    out += SAVE_FILE_HEADER;
    out += '\n';
    const struct {
        const char* key;
        int value;
    } settings[] = {
        {"version", data.version},
        {"user_color", data.user_color},
        {"user_difficulty", data.user_difficulty},
        {"user_sound", data.user_sound ? 1 : 0},
        {"user_volume", data.user_volume},
        {"user_stage", data.user_stage},
        {"fullscreen", data.fullscreen ? 1 : 0},
    };
    for (const auto& s : settings) {
        std::snprintf(line, sizeof line, "%s=%d\n", s.key, s.value);
        out += line;
    }
    for (const auto& score : data.scores) {
        std::snprintf(line, sizeof line, "=%d\n", score.second);
        out += SAVE_SCORE_PREFIX;
        out += score.first;
        out += line;
    }
    return out;
}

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

bool write_save_data_file(const SaveData& data, const char* path, int* error)
{
    return write_file_atomically(path, format_save_data(data), error);
}

// Set at start-up when the save file must outlive this run untouched.
static bool s_keep_save_file = false;

int check_save_file(const char* path)
{
    if (!path)
        return SAVE_FILE_ABSENT;
    struct stat st;
    if (stat(path, &st) != 0)
        // a folder we may not look into hides a file as well as it guards it
        return errno == ENOENT || errno == ENOTDIR ? SAVE_FILE_ABSENT : SAVE_FILE_UNREADABLE;
    // too big to be read as a save, but perhaps a save with something stuck to it: kept
    if (S_ISREG(st.st_mode) && (unsigned long long)st.st_size > SAVE_FILE_MAX_BYTES)
        return SAVE_FILE_UNREADABLE;
#if defined(_WIN32)
    if (_access(path, 4) != 0)
        return SAVE_FILE_UNREADABLE;
#else
    if (access(path, R_OK) != 0)
        return SAVE_FILE_UNREADABLE;
#endif
    return may_write(path) ? SAVE_FILE_USABLE : SAVE_FILE_READ_ONLY;
}

SaveData load_save_data_at_start(int* state)
{
    int found = check_save_file(SAVE_FILE_NAME);
    if (state)
        *state = found;
    s_keep_save_file = found == SAVE_FILE_UNREADABLE || found == SAVE_FILE_READ_ONLY;
    return found == SAVE_FILE_UNREADABLE ? SaveData() : load_save_data();
}

bool write_save_data(const SaveData& data, int* error)
{
    if (error)
        *error = 0;
    // kept as found: the player heard why at start-up, and nothing failed
    if (s_keep_save_file)
        return false;
    return write_save_data_file(data, SAVE_FILE_NAME, error);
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
