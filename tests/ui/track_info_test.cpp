// Track information window: the LOG file's texts on a double click, the file errors, relabelling of
// a hidden window, and the address lookup against a fake service on 127.0.0.1 (request form,
// plain-text display of replies, malformed replies leave the coordinates).
#include <QByteArray>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <clocale>
#include <cmath>
#include <memory>
#include <utility>

#include "app/KrvToolDlg.h"
#include "app/SettingsFile.h"
#include "app/TrackInfoDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "device/TesRecord.h"
#include "support/ui/UiTestSupport.h"

namespace {

using namespace krvui;

// Records lie back to back, so the buffer is sized once to records.size() * kTesRecordSize and
// each WriteTesRecord fills its own slot in place. Three records give three record sizes of bytes,
// used as a LOG file's whole contents on the fixture device.
std::string Records(const std::vector<TesRecord>& records) {
  std::string bytes(records.size() * kTesRecordSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    WriteTesRecord(records[i], reinterpret_cast<unsigned char*>(bytes.data() + i * kTesRecordSize));
  return bytes;
}

// Answers each request with the next canned reply (HTTP status and body); records request targets.
class FakeGeocoder : public QObject {
 public:
  // A canned answer chosen by the request's ll value. A request whose ll has no entry in replies
  // gets status 404 with body "no".
  struct Reply {
    int status = 200;
    QByteArray body;
    bool late = false;  // answered only after two others were
  };
  // Listens on the loopback address at a port the system picks, which Base reads back. Each
  // accepted socket feeds its bytes to OnData and deletes itself later once it disconnects.
  FakeGeocoder() {
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { OnData(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  // Base has no trailing slash. The first test adds one and the others don't, and all requests are
  // still expected at the path /maps/geo.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_server.serverPort()); }
  // Replies by the position in the query's ll value ("lat,lon" as sent), so order does not matter.
  std::map<std::string, Reply> replies;
  // Every received request target in arrival order, including those answered 404 and those held.
  // answered counts only replies actually written.
  std::vector<QUrl> requests;
  int answered = 0;

 private:
  // Request lines such as "GET /maps/geo?ll=1.000000%2C1.000000&... HTTP/1.1" split on spaces
  // leave the target as word 1.
  void OnData(QTcpSocket* s) {
    QByteArray& buf = m_buffers[s];
    buf += s->readAll();
    // A request that arrives over several readyRead signals waits here until the blank line ending
    // its headers is in the buffer.
    if (!buf.contains("\r\n\r\n")) return;
    const QList<QByteArray> words = buf.left(buf.indexOf("\r\n")).split(' ');
    m_buffers.remove(s);
    // Prefixing a scheme and host turns the bare path-and-query target into a full URL, so
    // QUrlQuery can read its items.
    const QUrl url("http://host" + QString::fromLatin1(words.value(1)));
    requests.push_back(url);
    // FullyDecoded turns %2C back into a comma, so the key matches the "lat,lon" form used in
    // replies.
    const std::string ll = QUrlQuery(url).queryItemValue("ll", QUrl::FullyDecoded).toStdString();
    const auto it = replies.find(ll);
    const Reply r = it == replies.end() ? Reply{404, "no"} : it->second;
    // Late replies are held while fewer than two answers have gone out. In the late-reply test,
    // both requests of the first click carry ll 1,1 and are held until the second click's two are
    // answered.
    if (r.late && answered < 2) {
      m_held.push_back({s, r});
      return;
    }
    Answer(s, r);
    // std::exchange empties m_held before sending, so no held reply goes out twice. A socket
    // already deleted after its client disconnected reads as a null QPointer and is skipped.
    if (answered >= 2)
      for (auto& [held, reply] : std::exchange(m_held, {}))
        if (held) Answer(held, reply);
  }
  // The reason phrase is a fixed "X" whatever the status, so a status of 602 is written as
  // "HTTP/1.1 602 X". Connection: close and the disconnect end each exchange after one reply.
  void Answer(QTcpSocket* s, const Reply& r) {
    s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: text/plain; charset=utf-8\r\n" +
             "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
    s->disconnectFromHost();
    ++answered;
  }
  QTcpServer m_server;
  std::vector<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

class TrackInfo : public UiTest {
 protected:
  // Builds the device from the given files. It optionally overwrites the SYS.BIN byte at offset
  // 143 with the language number, then creates and initialises the main window. The first test
  // passes 4 and then expects the Japanese track label and hl=ja in the requests.
  void Start(const std::map<std::string, std::string>& files, int language = 0) {
    FixtureDevice device;
    device.files = files;
    MakeDevice(StartDir(), device);
    if (language) {
      std::string sys = krvtest::ReadFile(DeviceDir() / "SYS" / "SYS.BIN");
      sys[143] = static_cast<char>(language);
      krvtest::WriteFile(DeviceDir() / "SYS" / "SYS.BIN", sys);
    }
    dlg = std::make_unique<CKrvToolDlg>();
    ASSERT_TRUE(dlg->OnInitDialog());
    // Run the first tick now, without a newest LOG, so no start-up conversion runs during the waits.
    g_strNewestLog.clear();
    notifier.Expect("NO LOG Data!", "NOTE", MsgIcon::Warning);
    dlg->OnTimer(kStartTimerId);
    notifier.Verify();
    g_bZoneChosen = true;
    g_strZoneText = "8";
  }
  // The reply counter is connected once, to the first GeocodeClient found under the main window.
  // Later clicks reuse it, so repliesDone keeps counting across clicks, reaching four in the
  // late-reply test.
  void DoubleClick(const std::vector<std::string>& rows) {
    SelectRows(g_listLog, rows);
    dlg->OnNMDblclkLogList();
    // Counted from the click on: the replies arrive through events only, after this returns.
    if (GeocodeClient* client = dlg->findChild<GeocodeClient*>(); client && !m_counting) {
      QObject::connect(client, &GeocodeClient::ReplyDone, [this] { ++repliesDone; });
      m_counting = true;
    }
  }
  int repliesDone = 0;  // requests over at the window's client: answered, failed or aborted
  // Reads a label of the track information window, so g_pTrackInfoDlg must already exist.
  QString Field(int id) const { return g_pTrackInfoDlg->Ctl<QLabel>(id)->text(); }
  // Counts track information windows still children of the main window. Callers flush deferred
  // deletes first, so closed windows are not counted.
  int Windows() const { return static_cast<int>(dlg->findChildren<DLG_TRACK_INFO*>().size()); }

  std::unique_ptr<CKrvToolDlg> dlg;

 private:
  bool m_counting = false;
};

const char* kRowA = "20130325/01_02_03.TES";
const char* kRowB = "20130326/05_00_00.TES";
const char* kRowC = "20130327/06_00_00.TES";

TEST_F(TrackInfo, ShowsNameTimesPointsAndPositionsThenTheAddresses) {
  // The first record gives the start time and position and the last the stop; the middle one only
  // adds to the point count of 3. With zone 8, 01:02:03 shows as 09:02:03, and 16:30:00 rolls over
  // to 03-26 00:30:00.
  Start({{kRowA, Records({krvtest::Rec(2013, 3, 25, 1, 2, 3, 22.5, 120.25), krvtest::Rec(2013, 3, 25, 1, 2, 4, 1, 1),
                          krvtest::Rec(2013, 3, 25, 16, 30, 0, -33.75, -70.5)})}},
        4);
  FakeGeocoder geo;
  g_strGeocodeServiceUrl = geo.Base() + "/";
  // Keys carry six decimals, as the request sends them. The quoted third field of the body is what
  // the window shows, with the trailing newline of the second reply dropped.
  geo.replies["22.500000,120.250000"] = {200, "200,8,\"1 Main St, Springfield, <b>Land</b> &amp;\""};
  geo.replies["-33.750000,-70.500000"] = {200, "200,4,\"Plaza 5\"\n"};
  DoubleClick({kRowA});
  ASSERT_NE(g_pTrackInfoDlg, nullptr);
  EXPECT_TRUE(g_pTrackInfoDlg->isVisible());
  EXPECT_EQ(g_pTrackInfoDlg->windowTitle(), "Track Information");
  EXPECT_EQ(Field(IDC_INFO_TRACK), kRowA);
  EXPECT_EQ(Field(IDC_INFO_START), "2013_03_25T09:02:03Z+08:00");
  EXPECT_EQ(Field(IDC_INFO_STOP), "2013_03_26T00:30:00Z+08:00");
  EXPECT_EQ(Field(IDC_INFO_POINTS), "3");
  EXPECT_EQ(Field(IDC_INFO_START_POS), "22.500000 N, 120.250000 E");
  EXPECT_EQ(Field(IDC_INFO_STOP_POS), "33.750000 S, 70.500000 W");
  EXPECT_EQ(Field(IDC_INFO_TRACK_LABEL), QString::fromUtf8("トラック: "));  // Japanese from the device

  // Replies arrive only through events, so the wait is on repliesDone, which means the window has
  // handled them, not on the server's count.
  ASSERT_TRUE(WaitFor([&] { return repliesDone == 2; }));
  EXPECT_EQ(geo.answered, 2);
  EXPECT_EQ(Field(IDC_INFO_STOP_POS), "Plaza 5");
  // Commas kept; markup shown as the characters it is.
  EXPECT_EQ(Field(IDC_INFO_START_POS), "1 Main St, Springfield, <b>Land</b> &amp;");
  // Plain text keeps "<b>" and "&amp;" from being rendered as markup.
  EXPECT_EQ(g_pTrackInfoDlg->Ctl<QLabel>(IDC_INFO_START_POS)->textFormat(), Qt::PlainText);
  EXPECT_EQ(g_strTrackInfoStopPos, "Plaza 5");
  for (const QUrl& url : geo.requests) {
    EXPECT_EQ(url.path(), "/maps/geo");
    QStringList keys;
    for (const auto& [k, v] : QUrlQuery(url).queryItems()) keys << k;
    // The comparison covers the order of the query items as well as their names.
    EXPECT_EQ(keys, QStringList({"ll", "output", "oe", "sensor", "hl"}));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("output"), "csv");
    EXPECT_EQ(q.queryItemValue("oe"), "utf8");
    EXPECT_EQ(q.queryItemValue("sensor"), "false");
    EXPECT_EQ(q.queryItemValue("hl"), "ja");
  }
}

TEST_F(TrackInfo, UnusableRepliesLeaveTheCoordinates) {
  Start({{kRowA, Records({krvtest::Rec(2013, 3, 25, 1, 2, 3, 10, 20), krvtest::Rec(2013, 3, 25, 1, 2, 4, 11, 21)})}});
  FakeGeocoder geo;
  g_strGeocodeServiceUrl = geo.Base();
  // An HTTP status of 602 with a good body, and a 200 whose body starts with 602, both leave the
  // coordinate texts in place.
  geo.replies["10.000000,20.000000"] = {602, "200,8,\"HTTP error page\""};
  geo.replies["11.000000,21.000000"] = {200, "602,0,\"\""};
  DoubleClick({kRowA});
  ASSERT_TRUE(WaitFor([&] { return repliesDone == 2; }));  // both handled
  EXPECT_EQ(Field(IDC_INFO_START_POS), "10.000000 N, 20.000000 E");
  EXPECT_EQ(Field(IDC_INFO_STOP_POS), "11.000000 N, 21.000000 E");
}

TEST_F(TrackInfo, RequestAddressIsLocaleIndependentEncodedAndOffWithoutAService) {
  // Passing nullptr only queries the locale. The string is copied because a later setlocale call
  // may overwrite the returned text.
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  const std::string keep = saved ? saved : "C";
  // This locale writes decimals with a comma, yet the expected URL keeps dots. The language number
  // 2 maps to hl=zh-CN.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::string url = GeocodeRequestUrl("https://geo.example:8443/base/", -1.5, 0, 2);
  std::setlocale(LC_NUMERIC, keep.c_str());
  EXPECT_EQ(url,
            "https://geo.example:8443/base/maps/geo?ll=-1.500000%2C0.000000&output=csv&oe=utf8&sensor=false&hl=zh-CN");
  // Each of these bases gives an empty URL: empty, a non-HTTP scheme, no scheme, no host, or a
  // base carrying its own query.
  for (const char* base : {"", "ftp://geo.example", "javascript:alert(1)", "http://", "http://h/?x=1", "geo.example"})
    EXPECT_EQ(GeocodeRequestUrl(base, 1, 2, 0), "") << base;
  EXPECT_STREQ(GeocodeLanguageCode(1), "zh-TW");
  EXPECT_STREQ(GeocodeLanguageCode(3), "de");
  // Numbers outside the table, such as 7 and -1, fall back to "en".
  EXPECT_STREQ(GeocodeLanguageCode(7), "en");
  EXPECT_STREQ(GeocodeLanguageCode(-1), "en");
}

TEST_F(TrackInfo, TheServiceAddressComesFromTheSettingsFileAndIsOffByDefault) {
  ASSERT_TRUE(LoadSettingsFile());
  EXPECT_EQ(g_strGeocodeServiceUrl, "");
  krvtest::WriteFile(SettingsFilePath(), "[General]\nGeocodeServiceUrl=http://127.0.0.1:8080\n");
  ASSERT_TRUE(LoadSettingsFile());
  EXPECT_EQ(g_strGeocodeServiceUrl, "http://127.0.0.1:8080");
}

// The zone is written as every file writes it (the zone suffix), typed values far beyond any zone
// held at a day.
TEST_F(TrackInfo, TimeAndPositionTexts) {
  const struct {
    double zone;
    const char* zoneText;
  } cases[] = {{8, "+08:00"},      {-3.5, "-03:30"},        {0, "+00:00"},          {5.75, "+05:45"},
               {-0.5, "-00:30"},   {5.7499999, "+05:45"},   {-5.7499999, "-05:45"}, {5.9999999, "+06:00"},
               {-0.004, "+00:00"}, {0.004, "+00:00"},       {1e10, "+24:00"},       {-1e10, "-24:00"},
               {-1e300, "-24:00"}, {std::nan(""), "+00:00"}};
  // Each zone is checked twice, once as the time text's suffix and once through FormatZoneSuffix
  // reading g_dZoneHours. So 5.7499999 rounds to +05:45, ±0.004 gives +00:00, 1e10 is held at
  // +24:00, and NaN gives +00:00.
  for (const auto& c : cases) {
    EXPECT_EQ(TrackInfoTimeText({2013, 3, 25, 9, 2, 3}, c.zone), std::string("2013_03_25T09:02:03Z") + c.zoneText)
        << c.zone;
    g_dZoneHours = c.zone;
    FormatZoneSuffix();
    EXPECT_EQ(g_strZoneSuffix, c.zoneText) << c.zone;
  }
  EXPECT_EQ(TrackInfoPositionText(0, 0), "0.000000 N, 0.000000 E");
  // -0.0000001 prints as 0.000000 but stays S, because the sign picks the hemisphere.
  EXPECT_EQ(TrackInfoPositionText(-0.0000001, 180), "0.000000 S, 180.000000 E");
}

TEST_F(TrackInfo, OneRecordFilesShortFilesAndBadPositions) {
  const std::string one = Records({krvtest::Rec(2013, 3, 26, 5, 0, 0, 0, 0)});
  const std::string offGlobe =
      Records({krvtest::Rec(2013, 3, 27, 6, 0, 0, 95, 10), krvtest::Rec(2013, 3, 27, 6, 0, 1, 5, 190)});
  Start({{kRowA, one}, {kRowB, one}, {kRowC, offGlobe}});
  // Cut to 10 bytes after the list was filled, so the row is still listed but its records can no
  // longer be read.
  std::filesystem::resize_file(DeviceDir() / kRowA, 10);  // cut short after it was listed
  g_strGeocodeServiceUrl.clear();                         // no service: coordinates only, nothing sent

  DoubleClick({kRowB});
  ASSERT_NE(g_pTrackInfoDlg, nullptr);
  EXPECT_EQ(Field(IDC_INFO_POINTS), "1");
  // A single record is both start and stop.
  EXPECT_EQ(Field(IDC_INFO_START), Field(IDC_INFO_STOP));
  EXPECT_EQ(Field(IDC_INFO_START_POS), "0.000000 N, 0.000000 E");
  EXPECT_EQ(Field(IDC_INFO_STOP_POS), "0.000000 N, 0.000000 E");

  // Off the globe: no text written, the earlier one stays.
  DoubleClick({kRowC});
  EXPECT_EQ(Field(IDC_INFO_TRACK), kRowC);
  EXPECT_EQ(Field(IDC_INFO_START_POS), "0.000000 N, 0.000000 E");
  EXPECT_EQ(Field(IDC_INFO_STOP_POS), "0.000000 N, 0.000000 E");

  DLG_TRACK_INFO* shown = g_pTrackInfoDlg;
  // On this error the shared points text becomes "0", while the window keeps the "2" of the file
  // shown before.
  notifier.Expect("Can't read LOG data!(1)", "NOTE", MsgIcon::Error);
  DoubleClick({kRowA});
  notifier.Verify();
  EXPECT_EQ(g_strTrackInfoPoints, "0");
  EXPECT_EQ(g_pTrackInfoDlg, shown);  // not created again
  EXPECT_EQ(Field(IDC_INFO_POINTS), "2");

  // Removed after listing, so opening the file fails and gives the access notice instead.
  std::filesystem::remove(DeviceDir() / kRowB);
  notifier.Expect("Can't access LOG data!", "NOTE", MsgIcon::Error);
  DoubleClick({kRowB});
  notifier.Verify();
}

TEST_F(TrackInfo, SeveralRowsLeaveTheLastOneAndNoSelectionDoesNothing) {
  Start({{kRowA, Records({krvtest::Rec(2013, 3, 25, 1, 2, 3, 1, 1)})},
         {kRowB, Records({krvtest::Rec(2013, 3, 26, 5, 0, 0, 2, 2)})},
         {kRowC, Records({krvtest::Rec(2013, 3, 27, 6, 0, 0, 3, 3)})}});
  DoubleClick({});
  EXPECT_EQ(g_pTrackInfoDlg, nullptr);
  // Selection order does not matter: the window shows kRowC, the last row in list order.
  DoubleClick({kRowC, kRowA, kRowB});
  // Flushes deferred deletes, so windows closed with deleteLater are gone before they are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(Field(IDC_INFO_TRACK), kRowC);  // list order: A, B, C
  EXPECT_EQ(Field(IDC_INFO_START_POS), "3.000000 N, 3.000000 E");
}

TEST_F(TrackInfo, AHiddenWindowFollowsTheLanguage) {
  Start({{kRowA, Records({krvtest::Rec(2013, 3, 25, 1, 2, 3, 1, 1)})}});
  DoubleClick({kRowA});
  ASSERT_NE(g_pTrackInfoDlg, nullptr);
  EXPECT_EQ(Field(IDC_INFO_START_POS_LABEL), "Start Position:");
  Click(*g_pTrackInfoDlg, IDOK);
  EXPECT_FALSE(g_pTrackInfoDlg->isVisible());
  ASSERT_NE(g_pTrackInfoDlg, nullptr);  // hidden, not destroyed
  // Switching the language relabels the window even while hidden, but leaves its values as they
  // were.
  dlg->OnCommand(ID_LANG_GERMAN);
  EXPECT_EQ(Field(IDC_INFO_START_POS_LABEL), "Startposition:");
  EXPECT_EQ(g_pTrackInfoDlg->Ctl<QPushButton>(IDOK)->text(), QString::fromUtf8("Schließen"));
  EXPECT_EQ(Field(IDC_INFO_TRACK), kRowA);  // values untouched
}

// A newer double click replaces the requests of the one before: a late reply cannot overwrite.
TEST_F(TrackInfo, ALateReplyOfAnEarlierClickIsDropped) {
  Start({{kRowA, Records({krvtest::Rec(2013, 3, 25, 1, 2, 3, 1, 1)})},
         {kRowB, Records({krvtest::Rec(2013, 3, 26, 5, 0, 0, 2, 2)})}});
  FakeGeocoder geo;
  g_strGeocodeServiceUrl = geo.Base();
  // The late flag holds both of rowA's requests at the server until the second click's two have
  // been answered.
  geo.replies["1.000000,1.000000"] = {200, "200,8,\"Old\"", true};
  geo.replies["2.000000,2.000000"] = {200, "200,8,\"New\""};
  DoubleClick({kRowA});
  ASSERT_TRUE(WaitFor([&] { return geo.requests.size() == 2; }));  // both in flight, held
  DoubleClick({kRowB});
  // All four over at the window (the first click's two aborted, the second's answered): nothing of
  // the first click can arrive any more.
  ASSERT_TRUE(WaitFor([&] { return repliesDone == 4; }));
  // At least two, because held replies whose sockets were already aborted are never written.
  EXPECT_GE(geo.answered, 2);
  EXPECT_EQ(Field(IDC_INFO_START_POS), "New");
  EXPECT_EQ(Field(IDC_INFO_STOP_POS), "New");
}

}  // namespace
