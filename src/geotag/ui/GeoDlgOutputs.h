// The geotagging window's output commands: "Photo Map", "Photo-Track Map" and the photo and URL
// shapefiles. Each handler reads the window's rows and options by control id, runs the core
// writer and shows its outcome; the rows come through callbacks so the window owns its lists.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "geotag/PhotoRow.h"
#include "geotag/UrlItems.h"
#include "sections/TrackSection.h"

class KrvDialog;
class GeneratedFilesPanel;
struct PhotoOutputOutcome;
struct PhotoOutputRequest;

class GeoDlgOutputs : public QObject {
  Q_OBJECT
 public:
  struct Sources {
    std::function<std::vector<PhotoRow>()> photos;
    std::function<std::vector<UrlRow>()> urls;
    // The selected section; false when none. Without one, the hidden section lists (1226, 1231,
    // 1232, 1311, 1312) are read at the section list's current index.
    std::function<bool(LogSection&)> section;
  };
  // Connects the buttons 1235 and 1236 when the window has them.
  GeoDlgOutputs(KrvDialog& dlg, GeneratedFilesPanel& generated, Sources sources);

  void OnBnClickedPhotoKmz();
  void OnBnClickedPhotoTrackKmz();
  void OnCommandMakePhotoShapefile();
  void OnCommandMakePhotoShapefileAbsPath();
  void OnCommandMakeUrlShapefile();
  // The shapefile commands by id (32882, 32885, 32886); false for another id.
  bool RunCommand(int command);

 private:
  void ReadOptions(PhotoOutputRequest& request) const;
  bool SelectedSection(LogSection& section) const;
  void SetStatus(const std::string& text) const;
  void Finish(const PhotoOutputOutcome& outcome);
  void MakeShapefile(int command);

  KrvDialog& m_dlg;
  GeneratedFilesPanel& m_generated;
  Sources m_sources;
};
