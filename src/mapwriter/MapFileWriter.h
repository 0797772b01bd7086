// The one text-file writer behind every KML document and HTML map page, with its KML element
// writers.
// Every write goes through a sticky-error OutputFile, so Close() (or WriteKmlTail) decides whether
// the document is whole; a caller never reports success over a short file. The document only
// takes its name at a successful Close: until then it is a temporary file beside the target.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"
#include "platform/OutputFile.h"

class CMapFileWriter {
 public:
  CMapFileWriter() = default;
  ~CMapFileWriter();  // an unclosed document is abandoned (Abort); the target stays as it was
  CMapFileWriter(const CMapFileWriter&) = delete;
  CMapFileWriter& operator=(const CMapFileWriter&) = delete;

  // Starts a new document for the path (its temporary file; an existing file stays until Close);
  // text mode stores each line feed as CR LF, binary mode as LF.
  // False leaves the writer closed. Opening clears the failure state of an earlier document.
  bool Open(const std::string& path);
  bool OpenBinary(const std::string& path);
  // A document whose bytes go to `sink` (an archive entry) instead of a file; text mode unless told.
  bool OpenSink(OutputFile::Sink sink, OutputFile::Mode mode = OutputFile::Text);
  // Closes the stream. True only when every write since Open, the flush and the close
  // succeeded and nothing was written while the writer was closed. A closed writer stays closed.
  bool Close();
  // Drops the open document: its temporary file goes, the target stays as it was.
  void Abort();
  bool IsOpen() const { return m_pFile != nullptr; }
  bool Failed() const;
  // The open stream, for bytes written past the line writers (a tee into an archive, a script
  // block); null while closed.
  OutputFile* File() const { return m_pFile.get(); }

  // The addresses the documents name (map script, icons, API versions). Until set, they are
  // taken from the settings when a document first needs them; a writer on a worker is given them.
  void SetAddresses(const PageAddresses& addresses);
  const PageAddresses& Addresses();
  // The photo-track page's units and labels: the same (PhotoTrackPageLookFromSettings until set).
  void SetLook(const PhotoTrackPageLook& look);
  const PhotoTrackPageLook& Look();
  // The track viewer page's labels: the same (TrackPageLookFromSettings until set).
  void SetLook(const TrackPageLook& look);
  const TrackPageLook& TrackLook();

  // indent tab characters, the text as it stands (a "%" stays one "%"; an embedded line feed
  // starts an unindented line), a line feed. UTF-8 text in, UTF-8 bytes out. On a closed writer
  // nothing is written and the writer remembers the failure.
  void WriteLine(unsigned indent, std::string_view text);

  // ---- KML element writers (KmlElements.cpp) ----
  // Names, ids, colours, coordinates, links and visibility texts are plain text: they are
  // escaped for XML here. Descriptions are HTML fragments placed in a CDATA section; a "]]>"
  // inside one is split so it cannot end the section early.
  // altitudeMode 1 adds <altitudeMode>relativeToGround</altitudeMode>; 0 adds nothing.
  void WriteKmlHead(std::string_view documentName, bool withSpeedBar);
  // </Document>, </kml>, then Close; returns Close's result.
  bool WriteKmlTail();
  // Folder "Track" with the open track placemark, up to the <coordinates> line; the caller then
  // writes one coordinate line per point. The colour is "ff7733cc" unless useColor.
  void BeginTrack(int altitudeMode, int lineWidth, bool useColor, std::string_view color);
  void EndTrack(std::string_view description);
  void BeginFolder(std::string_view name);
  void BeginFolderEx(std::string_view name, std::string_view visibility, std::string_view open);
  void EndFolder();
  // An empty iconHref writes no IconStyle.
  void WritePointPlacemark(bool visible, std::string_view name, std::string_view description, std::string_view styleUrl,
                           std::string_view coordinates, int altitudeMode, std::string_view labelColor,
                           std::string_view iconHref);
  // coordinates may hold several lines (one point each).
  void WriteLinePlacemark(int altitudeMode, std::string_view name, std::string_view color,
                          std::string_view coordinates);
  void WriteHiddenPointPlacemark(int altitudeMode, std::string_view name, std::string_view coordinates);
  // The name is name, else altName, else src. src, height and width are escaped for the HTML
  // attribute they land in.
  void WritePhotoPlacemark(bool relativeAltitude, std::string_view src, std::string_view description,
                           std::string_view coordinates, std::string_view height, std::string_view width,
                           std::string_view name, bool isVideo, std::string_view altName);

  // ---- Track viewer page builders (TrackPageDocument.cpp, TrackPageScript.cpp) ----
  // Called in this order: Head, Case per entry, Loader, (Google Maps) Bounds per entry, the
  // caller's arrays, BodyHead, Option per entry, Tail, End. The page holds no points: it loads
  // an entry's data file when the entry is shown, by request or, opened from disk, from the
  // file's script twin (mapwriter/DataTwin.h).
  void WriteTrackPageHead(bool googleMaps, std::string_view centre, bool hasPushPoints);
  void WriteTrackPageCase(std::string_view caseLine);
  void WriteTrackPageLoader(bool googleMaps);
  void WriteTrackPageBounds(int boundsIndex, std::string_view northEast, std::string_view southWest);
  void WriteTrackPageBodyHead(unsigned trackCount, std::string_view deviceName, unsigned totalPoints, bool googleMaps);
  void WriteTrackPageOption(int optionValue, std::string_view optionText);
  // Ends the track list, the other panels and the form.
  void WriteTrackPageTail(bool googleMaps);
  // An inline copy of one small data file (the mark page's; read by the page when the file
  // itself cannot be loaded): the head, then the caller writes the file's lines, then the tail.
  void WriteTrackPageDataCopyHead(std::string_view fileName);
  void WriteTrackPageDataCopyTail();
  // End of body and document.
  void WriteTrackPageEnd();

  // ---- Photo-track viewer page (PhotoTrackPage*.cpp) ----
  // The whole page in one call. bounds: "new google.maps.LatLng(lat,lng), new
  // google.maps.LatLng(lat,lng)", south-west first; centre: "lat,lng"; lineColor: RRGGBB;
  // pushIndexScript: "var nowPushTrack=[...];" (read only with hasTrack). Numbers that do not
  // parse are left out of the page rather than written into its script. hybridMap is not read.
  // The page reads dataFile when it opens, by request or, opened from disk, from the file's
  // script twin (mapwriter/DataTwin.h), which the caller writes beside it.
  void WritePhotoTrackPage(int lineWidth, std::string_view apiKey, std::string_view bounds, std::string_view centre,
                           std::string_view lineColor, std::string_view dataFile, std::string_view pushIndexScript,
                           bool hasTrack, bool hybridMap, std::string_view userIconUrl, bool photoTimeFilter);

  // ---- Position picker and mark pages (PickerPages.cpp) ----
  // centre: "lat,lng" in decimal degrees (a text of another form gives a page without a marker).
  // width and height are not read: the map area is always 300 x 275 pixels.
  void WritePositionPickerPage(int width, std::string_view centre, int height);
  // The marks are read at run time from "MyMark.xml" beside the page; dataCopy (the file's whole
  // text) is embedded as the copy the page reads when it cannot load the file (opened from disk).
  void WriteMarkPage(int zoom, double centreLat, double centreLon, std::string_view dataCopy = {});

 private:
  bool OpenMode(const std::string& path, OutputFile::Mode mode);
  void WriteText(unsigned indent, std::string_view text);  // XML-escaped
  void WriteTagged(unsigned indent, std::string_view open, std::string_view text, std::string_view close);
  void WriteCdata(unsigned indent, std::string_view text);  // "]]>" split
  void WriteEscaped(unsigned indent, std::string_view text, bool (*plain)(std::string_view),
                    void (*append)(std::string&, std::string_view));
  void WriteAltitudeMode(unsigned indent, int altitudeMode);
  // A point placemark's end: altitude mode, coordinates, the closing tags.
  void WritePointEnd(int altitudeMode, std::string_view coordinates);
  void WriteStyleMap(std::string_view id, std::string_view icon, std::string_view scale, bool highlightScale);

  std::unique_ptr<OutputFile> m_pFile;  // the open document; null while closed
  bool m_bFailed = false;               // a write failed, or was attempted while closed
  std::string m_line;                   // scratch for composed lines (no allocation per line)
  std::unique_ptr<PageAddresses> m_addresses;
  std::unique_ptr<PhotoTrackPageLook> m_look;
  std::unique_ptr<TrackPageLook> m_trackLook;
};

// The address of a map icon: the icon base, "/img/", the file name.
std::string MapIconUrl(std::string_view iconBase, std::string_view fileName);
