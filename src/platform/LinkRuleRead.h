// Reading a user's file whose name may be a link (photos): a link is followed only where the
// replacement step follows one (platform/FileReplacement.h), the reader's own or root's, each
// link of a chain; another user's would show and copy a file of that user's choice. As every
// read of platform/FileRead.h, only a regular file is read and the open never waits.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/FileCopy.h"

struct stat;
// The regular file `path` stands for, opened for reading (O_CLOEXEC), or -1: another user's link
// on the way (errno EPERM), anything but a regular file (EINVAL), or a failed open. Its status in
// `*st` when given.
int OpenRegularByLinkRule(const std::string& path, struct stat* st = nullptr);
// The whole file (as OpenRegularByLinkRule opens it) when it holds at most `maxBytes`, its
// permission bits in `*mode` when given: false when it cannot be opened, is larger, or ends
// before the size it had when opened.
bool ReadWholeByLinkRule(const std::string& path, std::string& out, size_t maxBytes, mode_t* mode = nullptr);
// The same for a name whose links were resolved already (FileReplacement::Target, or
// ResolveReplaceTarget): a link found at it now (put there since) is not followed but refused.
int OpenRegularNoFollow(const std::string& resolved, struct stat* st = nullptr);
bool ReadWholeNoFollow(const std::string& resolved, std::string& out, size_t maxBytes, mode_t* mode = nullptr);
// CopyFileWhole with the source opened so: SourceMissing for another user's link or anything but
// a regular file.
FileCopyResult CopyByLinkRule(const std::string& from, const std::string& to);
