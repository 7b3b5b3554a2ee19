// text_file.h - the one reader and the one writer of the files both programs keep (save file, map file).
#pragma once

#include <cstddef>
#include <string>

// Replaces the file at path with text in one step, for both programs' files: the text goes to a
// new file of a unique name beside it, reaches the disk, and is renamed over the old file, so
// readers and a crash find the old content or the new, whole. Another process saving at the same
// time, or anything left at a temporary name, is never written through. A rewritten file keeps
// its permission bits; a new one gets the usual ones under the umask. A file that exists but may
// not be written (read-only) is never replaced. Returns false, with the old file as it was and
// no temporary file left, when anything fails; *error (when not null) is then the errno of the
// step that failed (ENOSPC for a full disk, EACCES for a folder that may not be written), else 0.
bool write_file_atomically(const char* path, const std::string& text, int* error = nullptr);

// The one way every file the game and the editor read is opened. Fills *text with the whole
// content of the regular file at path, when it holds at most max_bytes, and returns true.
// Anything else in its place - a FIFO, a device, a directory, a file too large to be ours,
// one that cannot be read - would block, never end or waste the start-up, so it is treated as
// missing, with one line on stderr naming it. A missing file is silent.
bool read_text_file(const char* path, size_t max_bytes, std::string* text);
// The opening half of read_text_file, for readers that take a descriptor: the open file
// descriptor of the regular file at path when it holds at most max_bytes, else -1 after
// the same one line on stderr (none for a missing file). The caller closes it.
int open_small_regular_file(const char* path, size_t max_bytes);
// The next piece of text from *pos, as fgets with a buffer of size bytes would read it from
// the file: up to and including the next line end, at most size - 1 bytes. False at the end.
bool next_line_piece(const std::string& text, size_t* pos, char* buffer, size_t size);
