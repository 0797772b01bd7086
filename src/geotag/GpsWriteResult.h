// How writing the GPS items into a photo ended (geotag/PhotoExif.h), kept by the photo's row so the
// list says why a photo was not tagged.
#pragma once

enum class GpsWriteResult {
  Ok = 0,
  BadPosition,        // not finite, or off the globe: nothing written
  ReadFailed,         // the photo cannot be read
  MetadataFailed,     // exiv2 refused the photo (not a picture it can write, damaged)
  VerifyFailed,       // the new bytes do not read back with the GPS items set, every other EXIF item,
                      // the other metadata and the image data as they were: the photo was left alone
  BackupFailed,       // the BACK_ copy could not be written whole: the photo was left alone
  ReplaceFailed,      // the tagged copy could not be written or renamed over the photo
  NotWritable,        // the user may not write the photo: nothing was made, the photo left alone
  OwnerNotKept,       // another user's photo (or another group's) that a new file made by this user
                      // could not keep: nothing was made, the photo left alone
  ForeignLink,        // the photo's name is a link of another user: never followed, the photo left alone
  NotRegular,         // a FIFO, device, socket or folder stands at the photo's name: nothing was read
  BackupNameTooLong,  // "BACK_" + name passes the folder's name limit: nothing was made
  BackupNameTaken,    // a link, folder or other file that is no regular file holds the BACK_ name: no
                      // backup can be made, so the photo was left alone
};
