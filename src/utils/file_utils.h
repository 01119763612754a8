#pragma once
// File and node utilities. Each call opens, works and closes; failures are
// reported by the result and a log line, never by an exception.
#include <stddef.h>
#include <sys/types.h>

#include <string>

#include <json/json.h>

// Sleeps `us` microseconds, retrying a failed sleep up to 3 more times;
// the result of the last sleep (0 or -1).
int f_usleep(unsigned int us);
// Zero-filled allocation (release with free); null on failure.
void* zmalloc(size_t size);

// stat() of the path; a failure logs "file: %s  do not exist , %s".
bool check_file_exist(const char* path);
bool check_file_exits(std::string path);
// access(F_OK), silent.
bool checkFileExist(char* name);
// checkFileExist for a path held as text.
bool file_exists(const std::string& path);
// A regular file by lstat (a symbolic link is not).
bool is_file(const char* path);

// First whitespace-delimited word.
std::string read_file(std::string path);
// Existence check, then read_file.
std::string readAndCheckFile(std::string path);
// First line without its newline.
std::string read_file_by_line(std::string path);
// First line, read again up to 10 times 10 ms apart while it is empty.
std::string read_file_check_exist(std::string path);
// Whole file less one trailing newline, up to its first NUL byte.
std::string readFile(std::string path);
// Every line run together with no separator.
std::string Read_multiLine(std::string path);
// At most size-1 bytes into `buf`, terminated, one trailing newline dropped;
// 0, or -1 when `size` is below 1 or the file cannot be opened.
int read_file(const char* path, char* buf, int size);
// File length in bytes; 0 when it cannot be opened.
int get_file_size(const char* path);
// Modification time in seconds; 0 on failure.
long get_file_last_change_time(std::string path);
// Integer of the first at most 4 bytes of a node; -1 for a null path, the
// negated error number when the read fails.
int readSys_int(const char* path);
// Parses the file (comments allowed) into `out`; false only when it cannot
// be opened.
bool readJsonFile(std::string path, Json::Value& out);
// JSON files as the phone keeps them: the text of `fd` up to its first 0xFF
// byte (an erased-flash tail) or its end, at most kMaxJsonText bytes.
constexpr size_t kMaxJsonText = 1u << 20;
std::string json_text(int fd);
// Comments allowed and collected, any value as root; the result is not
// checked, so a broken text leaves what the parser produced (null when the
// parser gave up on too deep a nesting).
void parse_json_text(const std::string& text, Json::Value& out);

// open(2) with close-on-exec; a file it creates gets exactly `mode`,
// whatever the process's file-creation mask (which it never changes), and a
// file that was there keeps its own.
int open_with_mode(const char* path, int flags, mode_t mode);

// Truncating write in place, for kernel nodes (factory files and records
// are replaced whole, utils/stored_file.h); a missing file is created with
// mode 0664. The data length, 0 when the write failed, -1 when the file
// cannot be created or opened.
int write_file(std::string path, std::string data);
// Appending write of the text; 0 when every byte was written, -1 when the
// file cannot be opened or refuses the bytes.
int write_file(const char* path, const char* data);
// Appending write of `size` bytes; 0 or -1, as write_file.
int append_file(const char* path, const char* data, int size);
// The same, a created file getting exactly `mode` (the library's own; not
// part of its interface).
int append_with_mode(const char* path, const char* data, int size, mode_t mode);
// Truncates (creating when missing); 0 or -1.
int clear_file(const char* path);
// Removes the file when it exists and holds at least `size` bytes; 0 when
// removed, -1 otherwise.
int delete_file(const char* path, int size);
// Copies `src` over `dst` (mode 0660 when created); 0, -1 or the error number.
int copy_file(char* src, char* dst);
// Creates the directory part of `path` (one level only) with `mode`.
void check_and_create(std::string path, int mode);
// Styled JSON through write_file; false for an empty value without writing.
bool write_json_to_file(std::string path, Json::Value& value);
// Waits, 10 ms per try, for the file to appear or its modification time to
// change.
bool check_file_refreshed(std::string path, int tries);
