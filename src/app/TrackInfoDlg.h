// The "Track Information" window of a LOG file (name, first and last local time, point count, first
// and last position) and the reverse-geocoding client that replaces the positions by addresses.
// The service's reply is outside input: it is parsed strictly (common/GeocodeReply.h) and only
// ever shown as plain text.
#pragma once

#include <QObject>
#include <QPointer>
#include <string>
#include <string_view>

#include "app/base/KrvDialog.h"
#include "common/Time.h"

class QNetworkAccessManager;
class QNetworkReply;

enum : int {
  IDC_INFO_TRACK_LABEL = 1387,
  IDC_INFO_START_LABEL = 1388,
  IDC_INFO_STOP_LABEL = 1389,
  IDC_INFO_POINTS_LABEL = 1390,
  IDC_INFO_TRACK = 1391,
  IDC_INFO_START = 1392,
  IDC_INFO_STOP = 1393,
  IDC_INFO_POINTS = 1394,
  IDC_INFO_START_POS_LABEL = 1395,
  IDC_INFO_STOP_POS_LABEL = 1396,
  IDC_INFO_START_POS = 1397,
  IDC_INFO_STOP_POS = 1398,
};

class DLG_TRACK_INFO : public KrvDialog {
  Q_OBJECT
 public:
  explicit DLG_TRACK_INFO(QWidget* parent = nullptr);
  ~DLG_TRACK_INFO() override;
  bool OnInitDialog();               // captions from the slots, values from g_strTrackInfo*
  void RefreshLabels(int language);  // the captions again (language unused: the slots are loaded)
  void RefreshPositions();           // fields 1397, 1398 from the two position globals
  void OnOK() { accept(); }          // hides; the window stays until the next double click
};

// "2013_03_25T09:02:03Z+08:00": the local time (full year) and its zone, as the files write it.
std::string TrackInfoTimeText(const CalendarTime& local, double zoneHours);
// "22.123456 N, 120.654321 E"; zero counts as N and E.
std::string TrackInfoPositionText(double latitude, double longitude);
// The language code of the requests: "en", "zh-TW", "zh-CN", "de", "ja"; others "en".
const char* GeocodeLanguageCode(int language);
// Service base address (scheme, host, optional port) + "/maps/geo?ll=..."; coordinates "%f" in the
// C locale. "" when the base is empty (the query is off) or not an http(s) address.
std::string GeocodeRequestUrl(const std::string& base, double latitude, double longitude, int language);

// The main window's two requests (start and stop position). A new request of a kind aborts the one
// before it, as a browser navigating again would, so a late reply never overwrites a newer one.
class GeocodeClient : public QObject {
  Q_OBJECT
 public:
  explicit GeocodeClient(QObject* parent);
  // Sends the request of one kind (0 start, 1 stop); false when the query is off.
  bool Request(int which, double latitude, double longitude, int language);
  static constexpr qint64 kMaxReplyBytes = 64 * 1024;  // one line; anything longer is refused

 signals:
  // A request of the kind is over: answered (used or not), failed, or aborted by a newer one.
  void ReplyDone(int which);

 private:
  void OnFinished(int which, QNetworkReply* reply);
  QNetworkAccessManager* m_net;
  QPointer<QNetworkReply> m_pending[2];
};

// The main window's client, made on first use (a child of the window).
GeocodeClient* MainGeocodeClient(QObject* mainWindow);
// What a usable reply does: stores the address of the kind and refreshes an existing window.
void OnGeocodeAddress(int which, const std::string& address);
