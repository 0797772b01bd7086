/*
 * GeoDlgOutputs turns the window's options into photo-output requests and runs them. It connects
 * the two map buttons by id. Each map handler reads the rows through the Sources callbacks and the
 * options in ReadOptions, writes the output on a worker through RunLongStep, and passes the
 * outcome to Finish, which reports it and refreshes GeneratedFilesPanel's list. Closes asked for
 * during the step are held in KeptCloses and carried out after Finish. Shapefile commands check
 * their items, ask for a .zip target and write it on the calling thread.
 */
#include "geotag/ui/GeoDlgOutputs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/base/KrvDialog.h"
#include "app/base/LongStep.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "geotag/PhotoItemRows.h"
#include "geotag/PhotoShapefiles.h"
#include "geotag/PhotoTrackOutputs.h"
#include "geotag/ui/GeoDlgGenerated.h"
#include "geotag/ui/GeoDlgOutputIds.h"
#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

GeoDlgOutputs::GeoDlgOutputs(KrvDialog& dlg, GeneratedFilesPanel& generated, Sources sources)
    : m_dlg(dlg), m_generated(generated), m_sources(std::move(sources)) {
  if (auto* b = dlg.Ctl<QPushButton>(geoout::kPhotoMap))
    connect(b, &QPushButton::clicked, this, [this] { OnBnClickedPhotoKmz(); });
  if (auto* b = dlg.Ctl<QPushButton>(geoout::kPhotoTrackMap))
    connect(b, &QPushButton::clicked, this, [this] { OnBnClickedPhotoTrackKmz(); });
}

void GeoDlgOutputs::SetStatus(const std::string& text) const {
  if (auto* status = m_dlg.Ctl<QLabel>(geoout::kStatus)) {
    status->setText(QString::fromStdString(text));
    status->repaint();  // shown before the step starts, whatever paints meanwhile
  }
}

// A missing control gives a neutral value: an empty key, an unchecked box, or MaxPhotoShowSize of
// an empty text.
void GeoDlgOutputs::ReadOptions(PhotoOutputRequest& r) const {
  r.photos = m_sources.photos ? PhotoItemsOf(m_sources.photos()) : std::vector<PhotoItem>{};
  r.urls = m_sources.urls ? UrlItemsOf(m_sources.urls()) : std::vector<PhotoItem>{};
  r.kmz = m_generated.KmzMode();
  const auto* size = m_dlg.Ctl<QComboBox>(geoout::kMaxSize);
  r.maxSize = MaxPhotoShowSize(size ? size->currentText().toStdString() : std::string());
  const auto* box3d = m_dlg.Ctl<QCheckBox>(geoout::k3dTrack);
  r.relativeAltitude = box3d && box3d->isChecked();
  const auto* key = m_dlg.Ctl<QLineEdit>(geoout::kApiKey);
  r.apiKey = key ? key->text().toStdString() : std::string();
  const auto* hybrid = m_dlg.Ctl<QCheckBox>(geoout::kHybridMap);
  r.hybridMap = hybrid && hybrid->isChecked();
  r.imperial = g_bImperial;
  r.workDir = g_strWorkDir;
  r.addresses = PageAddressesFromSettings();
  r.look = PhotoTrackPageLookFromSettings();
}

bool GeoDlgOutputs::SelectedSection(LogSection& section) const {
  // The Sources callback wins when set. Otherwise the section is rebuilt from the combo and its
  // hidden lists at the same index, and a missing list or an index past its end reads as 0.
  if (m_sources.section) return m_sources.section(section);
  const auto* names = m_dlg.Ctl<QComboBox>(geoout::kSectionList);
  if (!names || names->currentIndex() < 0) return false;
  const int i = names->currentIndex();
  const auto number = [&](int id) -> long long {
    const auto* list = m_dlg.Ctl<QComboBox>(id);
    return list && i < list->count() ? ParseInt(list->itemText(i).toStdString()) : 0;
  };
  section.fileName = names->currentText().toStdString();
  section.pointCount = static_cast<int32_t>(number(geoout::kPointCounts));
  section.pushCount = static_cast<int32_t>(number(geoout::kPushCounts));
  section.startTime = static_cast<int32_t>(number(geoout::kStartTimes));
  section.endTime = static_cast<int32_t>(number(geoout::kEndTimes));
  return true;
}

void GeoDlgOutputs::Finish(const PhotoOutputOutcome& out) {
  if (out.clearStatus && !out.ok) SetStatus("");
  // Photos left out (moved or deleted since loading) are named with the failure, or after the
  // output is listed.
  const std::string leftOut = out.leftOut.empty() ? std::string() : LeftOutPhotosText(out.leftOut);
  // On failure the left-out photos are appended to the message itself. On success they follow
  // later in a note of their own, after the list refresh, as do the kept files.
  if (!out.message.empty())
    ShowMessage(&m_dlg, leftOut.empty() || out.ok ? out.message : out.message + "\n" + leftOut, out.caption, out.icon);
  // If the refresh returns false, the status text is left as it was.
  if (out.ok && !out.refreshPattern.empty() && m_generated.RefreshGeneratedFilesList(out.refreshPattern)) SetStatus("");
  if (out.ok && !leftOut.empty()) ShowMessage(&m_dlg, leftOut, "NOTE", MsgIcon::Warning);
  if (out.ok && !out.kept.empty()) ShowMessage(&m_dlg, KeptFilesText(out.kept), "NOTE", MsgIcon::Warning);
}

void GeoDlgOutputs::OnBnClickedPhotoKmz() {
  PhotoOutputRequest r;
  ReadOptions(r);
  const std::string status = PhotoMapStatus(r);
  // A status is set only when PhotoMapStatus gives one, so an earlier text may stay.
  if (!status.empty()) SetStatus(status);
  // The output (its photo copies and archive) is written on a worker; a close asked meanwhile is
  // carried out once the outcome is said.
  PhotoOutputOutcome out;
  KeptCloses closes;
  // If the step did not run, PhotoMapNotRun supplies the outcome in place of the default one.
  if (RunLongStep([&] { out = MakePhotoMap(r, {}); }, &closes) != StepRun::Ran) out = PhotoMapNotRun(r);
  Finish(out);
  CloseKeptWindows(closes);
}

void GeoDlgOutputs::OnBnClickedPhotoTrackKmz() {
  PhotoTrackRequest r;
  ReadOptions(r);
  // With no photos and no URLs, a track-only map is made only after a Yes.
  if (r.photos.empty() && r.urls.empty() &&
      TheNotifier().Show(&m_dlg, kTrackOnlyQuestion, "NOTE", MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  r.track3d = r.relativeAltitude;
  const auto* filter = m_dlg.Ctl<QCheckBox>(geoout::kTimeFilter);
  r.photoTimeFilter = filter && filter->isChecked();
  const auto slider = [&](int id, int fallback) {
    const auto* s = m_dlg.Ctl<QSlider>(id);
    return s ? s->value() : fallback;
  };
  // Missing sliders fall back to red 0, green 255, blue 0 and opacity 255, and a missing width
  // combo gives 5.
  r.red = slider(geoout::kRed, 0);
  r.green = slider(geoout::kGreen, 255);
  r.blue = slider(geoout::kBlue, 0);
  r.opacity = slider(geoout::kOpacity, 255);
  const auto* width = m_dlg.Ctl<QComboBox>(geoout::kWidth);
  r.lineWidth = width ? static_cast<int>(ParseInt(width->currentText().toStdString())) : 5;
  const auto* icon = m_dlg.Ctl<QLineEdit>(geoout::kUrlIcon);
  r.userIconUrl = icon ? icon->text().toStdString() : std::string();
  // With no readable selection, the request carries an empty LogSection.
  if (!SelectedSection(r.section)) r.section = LogSection{};
  // The section is read and the output written on a worker, in the zone taken here; a close
  // asked meanwhile is carried out once the outcome is said.
  r.zone = CurrentZone();
  SetStatus(PhotoTrackMapStatus(r));
  PhotoOutputOutcome out;
  KeptCloses closes;
  if (RunLongStep([&] { out = MakePhotoTrackMap(r, {}); }, &closes) != StepRun::Ran) out = PhotoTrackMapNotRun(r);
  Finish(out);
  // Cleared again on success because Finish leaves the status as it was when the refresh returned
  // false.
  if (out.ok) SetStatus("");
  CloseKeptWindows(closes);
}

void GeoDlgOutputs::MakeShapefile(int command) {
  // Any id other than the URL and absolute-path ids gives plain photos; RunCommand lets only the
  // three shapefile ids through.
  const ItemShapefileKind kind = command == geoout::kCmdUrlShapefile            ? ItemShapefileKind::Urls
                                 : command == geoout::kCmdPhotoShapefileAbsPath ? ItemShapefileKind::PhotosAbsolutePath
                                                                                : ItemShapefileKind::Photos;
  const std::vector<PhotoItem> items =
      kind == ItemShapefileKind::Urls
          ? (m_sources.urls ? UrlItemsOf(m_sources.urls()) : std::vector<PhotoItem>{})
          : (m_sources.photos ? PhotoItemsOf(m_sources.photos()) : std::vector<PhotoItem>{});
  // The check runs before the save dialog, so no file is asked for when there is nothing valid to
  // write.
  const PhotoOutputOutcome check = CheckItemShapefile(items, kind);
  if (!check.ok) {
    ShowMessage(&m_dlg, check.message, check.caption, check.icon);
    return;
  }
  const ItemShapefileDialog texts = ItemShapefileDialogOf(kind);
  FileDialogRequest request;
  request.owner = &m_dlg;
  request.title = "Save As...";
  request.filters = {{texts.filter, "*.zip"}};
  request.defaultExtension = "zip";
  request.initialName = texts.proposedName;
  request.overwritePrompt = true;
  request.firstFolder = g_szStartDir;  // the command starts its dialog in the start folder
  const FileDialogResult chosen = TheFileDialogs().GetSaveFileName(request);
  if (!chosen.accepted) {
    const PhotoOutputOutcome cancelled = ItemShapefileCancelled();
    ShowMessage(&m_dlg, cancelled.message, cancelled.caption, cancelled.icon);
    return;
  }
  // Written on the calling thread without RunLongStep, and the status is cleared before the result
  // is shown.
  const PhotoOutputOutcome out = WriteItemShapefile(items, kind, chosen.path);
  SetStatus("");
  ShowMessage(&m_dlg, out.message, out.caption, out.icon);
}

void GeoDlgOutputs::OnCommandMakePhotoShapefile() {
  MakeShapefile(geoout::kCmdPhotoShapefile);
}
void GeoDlgOutputs::OnCommandMakePhotoShapefileAbsPath() {
  MakeShapefile(geoout::kCmdPhotoShapefileAbsPath);
}
void GeoDlgOutputs::OnCommandMakeUrlShapefile() {
  MakeShapefile(geoout::kCmdUrlShapefile);
}

bool GeoDlgOutputs::RunCommand(int command) {
  // Returns false for any other id and does nothing with it.
  if (command != geoout::kCmdPhotoShapefile && command != geoout::kCmdPhotoShapefileAbsPath &&
      command != geoout::kCmdUrlShapefile)
    return false;
  MakeShapefile(command);
  return true;
}
