// Photo fixtures of the geotagging tests: a small JPEG (64 x 48) copied into the test's folder and
// given EXIF items with exiv2, with values exiftool could not write (zero denominators, odd types).
#pragma once

#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/TestSupport.h"

namespace photofix {

namespace fs = std::filesystem;

inline std::string PlainJpegBytes() {
  const char* data = std::getenv("KRV_TEST_DATA");
  return krvtest::ReadFile(fs::path(data ? data : "tests") / "geotag" / "data" / "plain_64x48.jpg");
}

// Writes the plain JPEG to path and lets `edit` set its EXIF items.
inline void MakePhoto(const fs::path& path, const std::function<void(Exiv2::ExifData&)>& edit = {}) {
  krvtest::WriteFile(path, PlainJpegBytes());
  if (!edit) return;
  auto image = Exiv2::ImageFactory::open(path.string());
  image->readMetadata();
  edit(image->exifData());
  image->writeMetadata();
}

inline void SetValue(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const std::string& text) {
  auto value = Exiv2::Value::create(type);
  value->read(text);
  exif[key].setValue(value.get());
}

// The entropy-coded image data: everything from the start-of-scan marker on.
inline std::string ScanData(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  return sos == std::string::npos ? std::string() : jpeg.substr(sos);
}

}  // namespace photofix
