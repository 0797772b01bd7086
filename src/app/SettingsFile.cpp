#include "app/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "common/Settings.h"

namespace {

struct Entry {
  const char* key;
  const char* defaultValue;
  std::string* global;
};

const Entry kEntries[] = {
    {"GoogleMapsScriptUrl", kDefaultGoogleMapsScriptUrl, &g_strGoogleMapsScriptUrl},
    {"GoogleMapsApiKey", "", &g_strGoogleMapsApiKey},
    {"VirtualEarthScriptUrl", kDefaultVirtualEarthScriptUrl, &g_strVirtualEarthScriptUrl},
    {"IconBaseUrl", "", &g_strIconBaseUrl},  // "" = the program's own icon folder
    {"CodePage", "", &g_strCodePage},        // "" = from the user's locale
    {"GoogleEarthDownloadUrl", kDefaultGoogleEarthDownloadUrl, &g_strGoogleEarthDownloadUrl},
    {"VoyalumaInstallDir", "", &g_strVoyalumaInstallDir},  // "" = the desktop application is not installed
    {"VoyalumaDbDir", "", &g_strVoyalumaDbDir},
    {"GeocodeServiceUrl", "", &g_strGeocodeServiceUrl},  // "" = no address lookup
    {"DownloadServerUrl", "", &g_strDownloadServerUrl},  // "" = no manuals or downloads
    {"MakerWebUrl", "", &g_strMakerWebUrl},              // "" = GPX creator "KRV_Tool" alone
};

// QSettings reads an unquoted value with commas as a list; the settings are plain strings.
std::string AsText(const QVariant& v) {
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(',').toStdString();
  return v.toString().toStdString();
}

// The path as the user knows it: "~/..." inside the home folder.
std::string NameForMessages(const QString& path) {
  const QString home = QDir::homePath();
  if (home != "/" && path.startsWith(home + '/')) return ("~" + path.mid(home.size())).toStdString();
  return path.toStdString();
}

}  // namespace

std::string SettingsFilePath() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/KRV_Tool/KRV_Tool.ini")
      .toStdString();
}

bool LoadSettingsFile() {
  const QString path = QString::fromStdString(SettingsFilePath());
  g_strSettingsFileName = NameForMessages(path);
  const bool existed = QFileInfo::exists(path);
  QSettings settings(path, QSettings::IniFormat);
  for (const Entry& e : kEntries) *e.global = AsText(settings.value(e.key, QString::fromUtf8(e.defaultValue)));
  if (existed) return settings.status() == QSettings::NoError;
  for (const Entry& e : kEntries) settings.setValue(e.key, QString::fromUtf8(e.defaultValue));
  settings.sync();
  return settings.status() == QSettings::NoError;
}
