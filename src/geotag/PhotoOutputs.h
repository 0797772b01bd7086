// The geotagging window's map outputs of photos and links: the photo KMZ (PGE_) and the photo
// map package (PGM_) of the "Photo Map" button. Core only: the window turns its rows into
// PhotoItems, reads its output options into a request and shows the outcome; the checks, the
// texts and the files live here.
// Every file and archive step is checked; a failure keeps the earlier output of the name as it
// was, leaves no half-written file, and is reported instead of a success. A placed photo that
// cannot be read is left out of the output, which names it in its outcome.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geotag/PhotoItems.h"
#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"
#include "platform/Notifier.h"
#include "sections/PhotoTrackDataFile.h"

class CMapFileWriter;

struct PhotoOutputRequest {
  std::vector<PhotoItem> photos;  // every row of the photo list, in list order
  std::vector<PhotoItem> urls;    // every row of the URL list
  bool kmz = true;                // "Map Type" item 0; else the map page
  int maxSize = kDefaultPhotoShowSize;
  bool relativeAltitude = false;  // "3D Track"
  std::string apiKey;             // "Google Maps API Key:"
  bool hybridMap = false;
  bool imperial = false;
  std::string workDir;  // the output folder, ending in "/"
  // The pages' addresses and labels, taken by the window on its thread so that the writers, on a
  // worker, read no setting; unset, the writers take them from the settings.
  std::optional<PageAddresses> addresses;
  std::optional<PhotoTrackPageLook> look;
};

// What the handler shows afterwards: a message (when not empty), and the generated-files list is
// re-read with refreshPattern (when not empty); the status line is emptied when clearStatus.
struct PhotoOutputOutcome {
  bool ok = false;
  std::string message;
  std::string caption;
  MsgIcon icon = MsgIcon::None;
  bool clearStatus = true;
  std::string refreshPattern;      // "P*.kmz" or "P*.html"
  std::vector<std::string> files;  // names of the files kept in the work folder
  // Placed photos that could not be read (moved or deleted since they were loaded), by path: the
  // output was made without them, and the window says so.
  std::vector<std::string> leftOut;
  // An earlier output's files, by path, that the output no longer has but that stayed: no trash
  // took them and their user may not write them. The window says so.
  std::vector<std::string> kept;
};

using StatusFn = std::function<void(const std::string&)>;

// "Photo Map". status (may be empty) receives the progress text.
PhotoOutputOutcome MakePhotoMap(const PhotoOutputRequest& request, const StatusFn& status);
// The progress text MakePhotoMap gives for the request ("" for none), for a window that shows it
// before the command runs on a worker.
std::string PhotoMapStatus(const PhotoOutputRequest& request);
// What "Photo Map" says when its step could not run: its failure.
PhotoOutputOutcome PhotoMapNotRun(const PhotoOutputRequest& request);

// The photos whose files can be opened for reading now, as their copies read them
// (platform/FileRead.h: another user's link is none), in order; the paths of the others go
// to leftOut.
std::vector<const PhotoItem*> ReadablePhotos(const std::vector<const PhotoItem*>& photos,
                                             std::vector<std::string>& leftOut);
// The note about photos left out of an output, naming the first ten.
// A failed output's text, with the file a writer of this thread was refused since the command
// began (ClearLastRefusedName, platform/FileReplacement.h: another user's link or no regular
// file at an output's name) named after it, as a conversion names it.
std::string WithRefusedOutputNamed(const std::string& text);

std::string LeftOutPhotosText(const std::vector<std::string>& paths);
// The note about an earlier output's files that stayed (PhotoOutputOutcome::kept), naming the
// first ten.
std::string KeptFilesText(const std::vector<std::string>& paths);

// Base name of the photo outputs: "PGE_Photo%d" / "PGM_Photo%d" with the photo list's row count
// when a photo qualifies, else "..._URL%d" with the URL list's; "" when nothing qualifies.
std::string PhotoMapBaseName(const PhotoOutputRequest& request);

// The position texts of an item as lists show them, and a photo's altitude in whole metres.
struct ItemTexts {
  std::string lat, lon, alt;
};
ItemTexts TextsOf(const PhotoItem& item);
// The picture of a URL item only when its link is one a page may load (http(s) or relative);
// an item with another link is written like a video: its address as text, never as a link.
bool ShowsAsPicture(const PhotoItem& item);
// The description of a photo in the data file ("%s\nLatitude: ..."), shared by both map pages.
std::string PhotoDataDescription(const PhotoItem& photo, bool imperial);
// The data-file entry of a placed photo on the photo and photo-track map pages: position, display
// size within maxSize and description; the picture's names (and its time) are the caller's.
PhotoLinkValues PhotoLinkValuesOf(const PhotoItem& photo, int maxSize, bool imperial);
// The data-file entry of a positioned URL item on the photo and photo-track map pages.
PhotoLinkValues UrlLinkValues(const PhotoItem& url, const DisplaySize& size);

// What tells the photo KMZ's placemarks from the photo-track KMZ's.
struct PhotoPlacemarkForm {
  bool relativeAltitude = false;  // the points lifted relative to the ground
  int maxSize = kDefaultPhotoShowSize;
  bool altitudeInFeet = false;      // a photo's altitude in feet ("ft"), else
  const char* metreUnit = "meter";  // in whole metres, followed by this word
};
// The "Photo" folder of a KMZ document: a placemark for each photo, whose picture becomes an
// entry of the archive (its source path and entry name are added to entries), then one for each
// URL item.
void WritePhotoFolder(CMapFileWriter& w, const PhotoPlacemarkForm& form, const std::vector<const PhotoItem*>& photos,
                      const std::vector<const PhotoItem*>& urls,
                      std::vector<std::pair<std::string, std::string>>& entries);
