// Every writer that replaces a file whole, by one call each, for tests that ask the same of all.
#pragma once

#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/OutputFile.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {

enum class Writer { Atomic, Output, Zip, Staged, Copy };

inline const char* NameOf(Writer writer) {
  switch (writer) {
    case Writer::Atomic:
      return "atomic file";
    case Writer::Output:
      return "output file";
    case Writer::Zip:
      return "archive";
    case Writer::Staged:
      return "staged set";
    case Writer::Copy:
      return "copy";
  }
  return "";
}

// Writes "new" content to `target`: 0 when it is in place, 1 when refused at the start, 2 later.
// A staged set stages a page beside it first; a copy copies `source`.
inline int Write(Writer writer, const std::string& target, const std::string& source) {
  switch (writer) {
    case Writer::Atomic: {
      AtomicFile f;
      if (!f.Open(target)) return 1;
      return f.Write("new", 3) && f.Commit() ? 0 : 2;
    }
    case Writer::Output: {
      OutputFile out;
      if (!out.Open(target, OutputFile::Binary)) return 1;
      out.Write("new");
      return out.Close() ? 0 : 2;
    }
    case Writer::Zip: {
      ZipWriter zip(1);
      if (!zip.Create(target)) return 1;
      if (!zip.BeginEntry("doc.kml") || !zip.WriteEntry("new", 3) || !zip.EndEntry()) return 2;
      return zip.Close() ? 0 : 2;
    }
    case Writer::Staged: {
      StagedFiles staged;
      const std::string page = staged.Stage((std::filesystem::path(target).parent_path() / "GM_1.html").string());
      if (page.empty()) return 3;
      krvtest::WriteFile(page, "page");
      const std::string temp = staged.Stage(target);
      if (temp.empty()) return 1;
      krvtest::WriteFile(temp, "new");
      return staged.Commit() ? 0 : 2;
    }
    case Writer::Copy:
      switch (CopyFileWhole(source, target)) {
        case FileCopyResult::Ok:
          return 0;
        case FileCopyResult::WriteFailed:
          return 1;
        default:
          return 2;
      }
  }
  return 3;
}

constexpr Writer kEveryWriter[] = {Writer::Atomic, Writer::Output, Writer::Zip, Writer::Staged, Writer::Copy};

}  // namespace
