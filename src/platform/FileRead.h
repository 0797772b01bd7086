// Bounded reads of files from outside (device files, track files, photos, GPX files): a prefix of
// a file, exactly N bytes, or a whole file up to a limit. Every read retries an interrupted call
// and tells the end of the file apart from a read error. Only regular files are read: a FIFO,
// device, socket or folder at the name is refused at the open, which never waits, and so is a link of
// another user (neither the reader's own nor root's) at the name or on the way to it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct stat;
// The regular file at `path` opened for reading (O_CLOEXEC), or -1: the open does not wait on a
// FIFO or device, and anything but a regular file is closed again (errno EINVAL then); another
// user's link on the way is refused (EACCES). Its status in `*st` when given.
int OpenRegularForReading(const std::string& path, struct stat* st = nullptr);
// The same for a name whose links were resolved already (FileReplacement's target): a link found at
// it now, put there since, is refused (ELOOP), not followed.
int OpenResolvedForReading(const std::string& resolved, struct stat* st = nullptr);
// Up to `size` bytes from `fd` into `buf`, fewer only at the end of the file: the count, -1 when a
// read fails.
long ReadUpTo(int fd, void* buf, size_t size);
// Exactly `size` bytes from `fd`: 1 when whole, 0 when the file ended first, -1 on a read error.
int ReadExactly(int fd, void* buf, size_t size);
// Up to `size` bytes from the start of `path`: the count, -1 when it cannot be opened, is no
// regular file or a read fails.
long ReadFilePrefix(const std::string& path, void* buf, size_t size);
// The first `limit` bytes of `path` (all of a shorter one, a /proc file too, whose size reads as
// 0), "" when it cannot be read.
std::string ReadFileStart(const std::string& path, size_t limit);
// The whole regular file at `path`, when it holds at most `maxBytes` (its permission bits in
// `*mode` when given): false when it cannot be opened, is no regular file, is larger, or ends
// before the size it had when opened.
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes, mode_t* mode = nullptr);
// ReadWholeFile of a name whose links were resolved already, opened as OpenResolvedForReading does.
bool ReadWholeResolvedFile(const std::string& resolved, std::string& out, size_t maxBytes, mode_t* mode = nullptr);
