// EXIF of the user's photos: reading the date-time, GPS position, datum and pixel size, and
// writing the GPS item set. A photo is never damaged: the new metadata is put into a copy held in
// memory (the image data is not re-encoded), written whole under a unique temporary name beside
// the photo, flushed and only then renamed over it (platform/AtomicFile.h). exiv2 never opens the
// photo for writing, and every library exception ends here as a result code.
#pragma once

#include <cstdint>
#include <string>

#include "geotag/GpsWriteResult.h"
#include "geotag/PhotoRow.h"
#include "platform/AtomicFile.h"

struct PhotoExif {
  bool readable = false;  // the metadata could be read
  bool hasTime = false;
  std::string dateTime;  // DateTimeOriginal, else DateTime; trailing NULs and blanks removed
  bool hasLatitude = false, hasLongitude = false;
  double latitude = 0, longitude = 0;  // absolute degrees, finite and on the globe
  std::string latitudeRef, longitudeRef;
  bool hasAltitude = false;
  double altitudeMetres = 0;  // whole metres, negative below sea level
  std::string datum;
  int64_t pixelWidth = -1, pixelHeight = -1;
};

// Tags are read by key, so a reference applies whatever order the items come in. A zero
// denominator, a value that is not finite or a coordinate off the globe counts as no position.
// The photo is read as every photo is (platform/FileRead.h): another user's link, or a name
// that stands for no regular file, is not readable.
PhotoExif ReadPhotoExif(const std::string& path);

// Fills the row's time, position, altitude, datum and pixel size from the photo's EXIF.
// Returns 1 when a date-time was found, 2 for a latitude and a longitude, 3 for both, 0 neither.
int FillPhotoRow(const std::string& path, PhotoRow& row);

// The eight GPS items (datum "WGS-84" and its NUL, version 2.2.0.0, latitude and longitude as D/1
// M/1 S100000/100000 with their one-letter references and NUL, altitude A/1 of the whole metres
// with its reference) put into a JPEG held in memory; every other item stays. Only the EXIF
// segment is the library's: every other byte (XMP, also XMP the library cannot parse, IPTC,
// comments, the image data) is the photo's own. The hemisphere letter follows the sign bit: -0.0
// is South or West. False when exiv2 refuses the bytes.
bool TagPhotoBytes(const std::string& photo, double latitude, double longitude, double altitudeMetres,
                   std::string& tagged);

// True when the tagged bytes read back with the GPS items as set, every other EXIF item of the
// original with its type, count and bytes (the MakerNote, the thumbnail and its data, the other
// IFDs; only the places the writer chose anew may differ), every other metadata segment (XMP,
// IPTC, comments) byte for byte in its order, and the image data unchanged.
bool TaggedPhotoKeepsAll(const std::string& original, const std::string& tagged, double latitude, double longitude,
                         double altitudeMetres);

// Geotags the photo at `path` (signed degrees, metres); a link is written through to the photo it
// names and stays a link. A name that stands for no regular file (NotRegular), a photo its user
// may not write (NotWritable), a link of another user (ForeignLink), or a photo whose owner or
// group a new file could not keep (OwnerNotKept), is left alone before anything is made. The
// tagged photo keeps the owner, group, mode and extended attributes (platform/AtomicFile.h). The
// new bytes are read back before they replace the photo (TaggedPhotoKeepsAll): where the library
// could not keep every item (an EXIF block near its 64 KB limit), the write fails. With `backup`,
// "BACK_" + name is written whole beside it first, unless a regular file of that name exists:
// that is the untouched original of an earlier tagging (or the user's own file) and is kept. A
// photo whose backup cannot be made is not tagged: a BACK_ name longer than its folder takes
// (BackupNameTooLong) or held by a link, folder or other non-regular file (BackupNameTaken) is
// refused before the photo is read, and nothing is left. Only files this call created are ever removed; on any failure
// the photo is byte-identical and no temporary file is left.
// With syncFolder false the caller runs SyncFolderOf (platform/AtomicFile.h) itself, once for a
// batch of photos.
GpsWriteResult WriteGpsToPhoto(const std::string& path, double latitude, double longitude, double altitudeMetres,
                               bool backup, bool syncFolder = true);
// What the row says when the photo's file refused its replacement (platform/AtomicFile.h).
GpsWriteResult GpsRefusalResult(ReplaceRefusal refusal);
// Call once before photos are read or written on several threads (exiv2's XMP set-up is not).
void PrepareExifThreads();

// Test seam: when set and it returns true, the rename of the tagged copy over the photo fails.
// The installed program leaves it null; its setter is built into the test programs only
// (PhotoExifTestSeam.cpp).
using PhotoRenameFault = bool (*)();
extern PhotoRenameFault g_photoRenameFault;
void SetPhotoRenameFault(PhotoRenameFault fault);
