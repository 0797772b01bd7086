/*
 * A double click on a LOG row reads that log's first and last records and fills shared global
 * strings with the row name, the point count, and the start and stop times and coordinates. It
 * then rebuilds the one track information window, which copies those globals into its labels. For
 * each valid end it also asks a configured geocode service for an address; index 0 is the start
 * and 1 the stop. A reply overwrites that end's position string and refreshes the window if one
 * still exists. The geocode client lives as a named child of the main window and keeps at most one
 * pending reply per end.
 */
#include "app/TrackInfoDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QUrl>
#include <cmath>
#include <cstdio>

#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "app/base/UiTextQt.h"
#include "common/Format.h"
#include "common/GeocodeReply.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "convert/ConvertCommon.h"
#include "device/LogRecordFile.h"
#include "device/LogStore.h"
#include "device/TesRecord.h"
#include "platform/Notifier.h"

namespace {

// The two arrays pair by index: caption i sits left of value i in grid row i.
constexpr int kCaptionIds[] = {IDC_INFO_TRACK_LABEL,  IDC_INFO_START_LABEL,     IDC_INFO_STOP_LABEL,
                               IDC_INFO_POINTS_LABEL, IDC_INFO_START_POS_LABEL, IDC_INFO_STOP_POS_LABEL};
constexpr int kValueIds[] = {IDC_INFO_TRACK,  IDC_INFO_START,     IDC_INFO_STOP,
                             IDC_INFO_POINTS, IDC_INFO_START_POS, IDC_INFO_STOP_POS};

// A label that cannot be found is skipped without notice.
void SetLabel(const KrvDialog& dlg, int id, const std::string& text) {
  if (auto* l = dlg.Ctl<QLabel>(id)) l->setText(QString::fromStdString(text));
}

}  // namespace

// ---- the window ----

DLG_TRACK_INFO::DLG_TRACK_INFO(QWidget* parent) : KrvDialog(parent) {
  setWindowTitle("Track Information");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 6; ++i) {
    QLabel* caption = AddLabel(kCaptionIds[i], "");
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* value = AddLabel(kValueIds[i], "");  // plain text: addresses come from the service
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(320);
    grid->addWidget(caption, i, 0);
    grid->addWidget(value, i, 1);
  }
  QPushButton* close = AddButton(IDOK, "");
  grid->addWidget(close, 6, 0, 1, 2, Qt::AlignHCenter);
  // The Close button goes through OnOK.
  connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
}

DLG_TRACK_INFO::~DLG_TRACK_INFO() {
  // The global is cleared only when it still names this window, so a geocode reply arriving later
  // finds no window and changes only the strings.
  if (g_pTrackInfoDlg == this) g_pTrackInfoDlg = nullptr;
}

bool DLG_TRACK_INFO::OnInitDialog() {
  // Captions are set first; then the value labels are copied from the globals the double-click
  // handler filled.
  RefreshLabels(g_nLanguage);
  SetLabel(*this, IDC_INFO_TRACK, g_strTrackInfoName);
  SetLabel(*this, IDC_INFO_START, g_strTrackInfoStart);
  SetLabel(*this, IDC_INFO_STOP, g_strTrackInfoStop);
  SetLabel(*this, IDC_INFO_POINTS, g_strTrackInfoPoints);
  RefreshPositions();
  return true;
}

void DLG_TRACK_INFO::RefreshLabels(int /*language*/) {
  const char* texts[] = {g_txtInfoTrack,  g_txtInfoStartTime, g_txtInfoStopTime,
                         g_txtInfoPoints, g_txtInfoStartPos,  g_txtInfoStopPos};
  for (int i = 0; i < 6; ++i) Ctl<QLabel>(kCaptionIds[i])->setText(UiText(texts[i]));
  Ctl<QPushButton>(IDOK)->setText(UiText(g_txtInfoClose));
}

void DLG_TRACK_INFO::RefreshPositions() {
  // This runs again from OnGeocodeAddress, replacing coordinates with an address once one arrives.
  SetLabel(*this, IDC_INFO_START_POS, g_strTrackInfoStartPos);
  SetLabel(*this, IDC_INFO_STOP_POS, g_strTrackInfoStopPos);
}

// ---- texts ----

std::string TrackInfoTimeText(const CalendarTime& local, double zoneHours) {
  char buf[kDateTimeRoom];
  // PutZonedDateTime returns the number of characters it wrote into buf.
  return std::string(buf, PutZonedDateTime(buf, local, zoneHours));
}

std::string TrackInfoPositionText(double latitude, double longitude) {
  // Latitude -33.5 and longitude 151.25 give "33.500000 S, 151.250000 E". Zero counts as N or E.
  return Format("%f %c, %f %c", std::fabs(latitude), latitude < 0 ? 'S' : 'N', std::fabs(longitude),
                longitude < 0 ? 'W' : 'E');
}

const char* GeocodeLanguageCode(int language) {
  static const char* const kCodes[] = {"en", "zh-TW", "zh-CN", "de", "ja"};
  // Indices 0 to 4 map to their codes; any other index gives "en".
  return language >= 0 && language < 5 ? kCodes[language] : "en";
}

std::string GeocodeRequestUrl(const std::string& base, double latitude, double longitude, int language) {
  if (base.empty()) return "";
  QUrl url(QString::fromStdString(base), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Only an absolute http or https address with a host, and with no query or fragment, is
  // accepted. Anything else gives "", which Request treats as no lookup.
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() || url.hasQuery() ||
      url.hasFragment())
    return "";
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + "/maps/geo");
  auto enc = [](const std::string& v) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(v)));
  };
  // Latitude 25.5 and longitude 121.25 give "ll=25.500000%2C121.250000", since percent-encoding
  // turns the comma into %2C.
  const QString query = "ll=" + enc(Format("%f,%f", latitude, longitude)) +
                        "&output=csv&oe=utf8&sensor=false&hl=" + enc(GeocodeLanguageCode(language));
  url.setQuery(query, QUrl::StrictMode);
  return url.toString(QUrl::FullyEncoded).toStdString();
}

// ---- geocoding client ----

GeocodeClient::GeocodeClient(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {
  setObjectName("GeocodeClient");
}

bool GeocodeClient::Request(int which, double latitude, double longitude, int language) {
  const std::string url = GeocodeRequestUrl(g_strGeocodeServiceUrl, latitude, longitude, language);
  if (url.empty()) return false;
  // The slot is cleared before abort, so the aborted reply's finished handler sees it was replaced
  // and drops it. ReplyDone is still emitted for that reply.
  if (m_pending[which]) {
    QNetworkReply* old = m_pending[which];
    m_pending[which] = nullptr;
    old->abort();
  }
  QNetworkRequest request{QUrl(QString::fromStdString(url))};
  // The transfer times out after 15000 ms without data.
  request.setTransferTimeout(15000);
  QNetworkReply* reply = m_net->get(request);
  m_pending[which] = reply;
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    // A reply growing past kMaxReplyBytes is aborted while it downloads; OnFinished checks the
    // size once more.
    if (received > kMaxReplyBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, which, reply] {
    OnFinished(which, reply);
    emit ReplyDone(which);
  });
  return true;
}

void GeocodeClient::OnFinished(int which, QNetworkReply* reply) {
  // deleteLater is queued first, so the reply is released on every return path below.
  reply->deleteLater();
  if (m_pending[which] != reply) return;  // replaced by a newer request
  m_pending[which] = nullptr;
  if (reply->error() != QNetworkReply::NoError) return;
  // Reading one byte more than the limit makes an oversized body detectable.
  const QByteArray body = reply->read(kMaxReplyBytes + 1);
  if (body.size() > kMaxReplyBytes) return;
  std::string address;
  if (ParseGeocodeReply(std::string_view(body.constData(), static_cast<size_t>(body.size())), &address))
    OnGeocodeAddress(which, address);
}

GeocodeClient* MainGeocodeClient(QObject* mainWindow) {
  // One client per main window: it is made on first use and found later by the object name its
  // constructor sets.
  auto* client = mainWindow->findChild<GeocodeClient*>("GeocodeClient", Qt::FindDirectChildrenOnly);
  return client ? client : new GeocodeClient(mainWindow);
}

void OnGeocodeAddress(int which, const std::string& address) {
  if (!g_pTrackInfoDlg) return;
  (which == 0 ? g_strTrackInfoStartPos : g_strTrackInfoStopPos) = address;
  g_pTrackInfoDlg->RefreshPositions();
}

// ---- double click on the LOG list ----

namespace {

struct Position {
  double latitude, longitude;
  bool valid;
};

Position RecordPosition(const TesRecord& r) {
  // The stored values are in ten-millionths of a degree, so 253456789 becomes 25.3456789. An end
  // out of range is neither looked up nor written as text.
  const double lat = r.latitude / 10000000.0, lon = r.longitude / 10000000.0;
  return {lat, lon, lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180};
}

std::string RecordTimeText(const TesRecord& r) {
  // The zone offset is refreshed before each time text so the current zone is used.
  RefreshZoneOffset();
  return TrackInfoTimeText(WithFullYear(DecodeTesTime(r.time)), g_dZoneHours);
}

}  // namespace

void CKrvToolDlg::OnNMDblclkLogList() {
  QListWidget* list = LogList();
  // Every selected row is handled in turn, and each one replaces the window, so the window ends up
  // showing the last selected row.
  for (int i = 0; i < list->count(); ++i) {
    if (!list->item(i)->isSelected()) continue;
    const std::string row = list->item(i)->text().toStdString();
    const std::filesystem::path path = LogRowPath(row);
    g_strTrackInfoName = row;
    const LogEnds ends = ReadLogEnds(path.string());
    // Each failure shows its message and returns, which also skips any rows still selected after
    // this one.
    if (ends.result == LogEndsRead::Unreadable) {
      ShowMessage(this, "Can't access LOG data!", "NOTE", MsgIcon::Error);
      return;
    }
    g_strTrackInfoPoints = Format("%ld", static_cast<long>(ends.records));
    if (ends.result == LogEndsRead::CannotOpen) {
      ShowMessage(this, "Can't open LOG data!", "NOTE", MsgIcon::Error);
      return;
    }
    if (ends.result == LogEndsRead::FirstFailed) {
      ShowMessage(this, "Can't read LOG data!(1)", "NOTE", MsgIcon::Error);
      return;
    }
    const Position start = RecordPosition(ends.first);
    g_strTrackInfoStart = RecordTimeText(ends.first);
    if (ends.result == LogEndsRead::LastFailed) {
      ShowMessage(this, "Can't read LOG data!(3)", "NOTE", MsgIcon::Error);
      return;
    }
    const Position stop = RecordPosition(ends.last);
    g_strTrackInfoStop = RecordTimeText(ends.last);

    // Requests go out before the window is rebuilt. Their replies arrive through the event loop
    // afterwards and refresh the new window.
    GeocodeClient* geocoder = MainGeocodeClient(this);
    if (start.valid) {
      geocoder->Request(0, start.latitude, start.longitude, g_nLanguage);
      g_strTrackInfoStartPos = TrackInfoPositionText(start.latitude, start.longitude);
    }
    if (stop.valid) {
      geocoder->Request(1, stop.latitude, stop.longitude, g_nLanguage);
      g_strTrackInfoStopPos = TrackInfoPositionText(stop.latitude, stop.longitude);
    }

    // Deleting the old window clears the global through its destructor before the new window is
    // assigned.
    delete g_pTrackInfoDlg;
    g_pTrackInfoDlg = new DLG_TRACK_INFO(this);
    // OnInitDialog is called directly, so the labels are filled before the window is shown.
    g_pTrackInfoDlg->OnInitDialog();
    g_pTrackInfoDlg->show();
  }
}
