// Script twins of the map pages' data files. A page opened from disk may not read a data file
// (the browser refuses the request), but it may load a script: beside each data file NAME lies
// NAME.js, which hands the file's text to the page's DataFileText(NAME, ...) when the page adds
// it as a script element, so the points of an entry are still read only when it is shown.
// The text goes into the comment of a function, whose source text the page reads back: the twin
// is then the data file's bytes unchanged between a fixed head and tail, which lets an archive
// share one compressed stream between the two. A text holding "*/" would end that comment; it goes
// into an escaped string instead.
#pragma once

#include <string>
#include <string_view>

#include "platform/OutputFile.h"

class ZipWriter;

// NAME.js
std::string DataTwinName(std::string_view dataName);
// True when the text can stand between DataTwinHead and kDataTwinTail unchanged (no "*/").
bool DataTwinFramed(std::string_view text);
// "DataFileText(\"NAME\", function(){/*" with NAME escaped for the script string.
std::string DataTwinHead(std::string_view dataName);
inline constexpr std::string_view kDataTwinTail = "*/});\n";
// The whole twin of a data file's text: framed when DataTwinFramed, else
// "DataFileText(\"NAME\", \"<text escaped>\");\n".
std::string DataTwinText(std::string_view dataName, std::string_view text);

// Writes the twin of `text` (the data file dataName's whole content) at twinPath (beside the data
// file, as DataTwinName of its path, or a temporary name of it).
bool WriteDataTwin(const std::string& twinPath, std::string_view dataName, std::string_view text);

// The framed twin of a data file that is being written: Open writes the head, Tee() passes every
// byte the data file receives on to the twin, Close writes the tail. Close is false when the twin
// could not be written or the text turned out not to fit the frame (then no twin is left).
class DataTwinFile {
 public:
  bool Open(const std::string& twinPath, std::string_view dataName);
  OutputFile::Tee Tee();
  bool Close();
  void Abort() { m_file.Abort(); }

 private:
  OutputFile m_file;
  bool m_framed = true;
  char m_last = 0;  // the last byte seen, for a "*/" split between two pieces
};

// Adds the data file at dataPath and its twin at twinPath to the archive, as dataName and its twin
// name. framed: the twin is the framed one (its bytes are head + the data file + tail); the two
// entries then share one compressed stream (the twin file is not read), else each file is
// deflated on its own.
bool AddDataFileAndTwin(ZipWriter& zip, const std::string& dataPath, const std::string& twinPath,
                        const std::string& dataName, bool framed);
