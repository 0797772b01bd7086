// Finds names on the device drive: exact case first, then case-insensitively, because FAT
// drives show their short names in whatever case the mount options choose.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The entry of `dir` called `name`: `name` itself when it exists with that case, else the first
// entry (in name order) that matches it ignoring ASCII case, else "".
std::string FindNameInDir(const std::string& dir, std::string_view name);
// `base` joined with each part in turn, every part looked up as FindNameInDir does; from the
// first part not found on, the parts are appended as spelled.
std::string ResolveDevicePath(const std::string& base, std::initializer_list<std::string_view> parts);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
