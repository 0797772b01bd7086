// Geotagging 200 photos (640 x 480 JPEGs drawn here) from a 2,880-point section, and reading their
// EXIF: our whole path (EXIF read, section match, the tagged copy written beside the photo,
// flushed and renamed) against exiftool -geotag on the same photos and the same track (a GPX
// file written from the section's records), side by side in one folder. The in-memory tagging and
// a plain flushed write of the same bytes are timed too, to show how much of ours is the disk.
// Runs offscreen (Qt only draws the photos).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "demo/DemoTracks.h"
#include "geotag/AutoGeotag.h"
#include "geotag/PhotoExif.h"
#include "sections/TrackSection.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kPhotos = 200;
constexpr int kPoints = 2880;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ExifTime(int32_t value) {
  const time_t t = value;
  tm c{};
  gmtime_r(&t, &c);
  return Format("%04d:%02d:%02d %02d:%02d:%02d", c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min,
                c.tm_sec);
}

struct Fixture {
  Fixture() {
    dir = fs::temp_directory_path() / ("krv-bench-geotag-" + std::to_string(getpid()));
    fs::create_directories(dir / "photos");
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_strWorkDir = dir.string() + "/";
    DemoTrackSpec spec = DemoTrackSet()[0];
    spec.points = kPoints;
    spec.pushEvery = 0;
    records = MakeDemoTrack(spec);
    WriteLogFile((dir / "t.TES").string(), records);
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(dir / "t.TES", dir, SectionSplitOptions(), names);
    ok = split.result == SPLIT_OK && split.sections.size() == 1 && split.sections[0].pointCount == kPoints;
    if (!ok) return;
    sections = split.sections;
    WriteGpx();
    const LogSection& s = sections[0];
    for (int i = 0; i < kPhotos; ++i) {
      QImage image(640, 480, QImage::Format_RGB32);
      image.fill(QColor(30 + i % 200, 90, 160));
      QPainter p(&image);
      p.fillRect(100 + i % 300, 80, 120, 90, QColor(240, 200, 40));
      p.end();
      const fs::path path = dir / "photos" / Format("IMG_%04d.jpg", i);
      image.save(QString::fromStdString(path.string()), "JPG", 85);
      auto exif = Exiv2::ImageFactory::open(path.string());
      exif->readMetadata();
      const int32_t t = s.startTime + 7 + static_cast<int32_t>((int64_t(s.endTime - s.startTime) - 14) * i / kPhotos);
      exif->exifData()["Exif.Photo.DateTimeOriginal"] = ExifTime(t);
      exif->exifData()["Exif.Image.Make"] = "Bench camera";
      exif->writeMetadata();
      paths.push_back(path);
      originals.push_back(ReadAll(path));
    }
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The section's points as a GPX track (UTC times), for exiftool.
  void WriteGpx() {
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    for (const TesRecord& r : records) {
      const CalendarTime t = UnpackTesTime(r.time);
      AppendFormat(
          gpx, "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
          r.latitude / 1e7, r.longitude / 1e7, r.altitude, t.year + 2000, t.month, t.day, t.hour, t.minute, t.second);
    }
    gpx += "</trkseg></trk></gpx>\n";
    WriteAll(dir / "track.gpx", gpx);
  }
  void Restore() const {
    for (size_t i = 0; i < paths.size(); ++i) WriteAll(paths[i], originals[i]);
    for (const auto& e : fs::directory_iterator(dir / "photos"))
      if (e.path().extension() != ".jpg" || e.path().filename().string().rfind("IMG_", 0) != 0) fs::remove(e.path());
  }
  fs::path dir;
  std::vector<TesRecord> records;
  std::vector<LogSection> sections;
  std::vector<fs::path> paths;
  std::vector<std::string> originals;
  bool ok = false;
};

const Fixture& Data() {
  static const Fixture f;
  return f;
}

// Our path for every photo as the window's load takes it: EXIF read into a row, the track
// position found, then all photos written (several at a time; threads = 1: one after the other).
int TagAll(bool backup, int threads) {
  TrackMatcher matcher;
  std::vector<GpsWriteJob> jobs;
  for (const fs::path& p : Data().paths) {
    PhotoRow row;
    row.fileName = p.filename().string();
    row.folder = p.parent_path().string() + "/";
    FillPhotoRow(row.Path(), row);
    TrackFix fix;
    if (FindPhotoFix(row, Data().sections, g_strWorkDir, matcher, fix)) jobs.push_back({row.Path(), fix, backup});
  }
  WriteGpsToPhotos(jobs, threads);
  int tagged = 0;
  for (const GpsWriteJob& j : jobs) tagged += j.result == GpsWriteResult::Ok;
  return tagged;
}

void TagPhotos(benchmark::State& state) {
  if (!Data().ok) state.SkipWithError("no section");
  const bool backup = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    Data().Restore();
    state.ResumeTiming();
    if (TagAll(backup, static_cast<int>(state.range(1))) != kPhotos) state.SkipWithError("not every photo was tagged");
  }
  state.counters["photos/s"] = benchmark::Counter(kPhotos, benchmark::Counter::kIsIterationInvariantRate);
}
// Args: backup (0/1), threads (4 as the window writes, 1 for comparison).
BENCHMARK(TagPhotos)
    ->Args({0, 4})
    ->Args({1, 4})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void ReadExif(benchmark::State& state) {
  if (!Data().ok) state.SkipWithError("no section");
  Data().Restore();
  for (auto _ : state) {
    int withTime = 0;
    for (const fs::path& p : Data().paths) {
      PhotoRow row;
      if (FillPhotoRow(p.string(), row) & 1) ++withTime;
    }
    if (withTime != kPhotos) state.SkipWithError("a photo without its time");
  }
}
BENCHMARK(ReadExif)->Unit(benchmark::kMillisecond);

// The GPS items put into the photos in memory only: no file written.
void TagInMemory(benchmark::State& state) {
  if (!Data().ok) state.SkipWithError("no section");
  std::string out;
  for (auto _ : state)
    for (const std::string& photo : Data().originals)
      if (!TagPhotoBytes(photo, 25.1, 121.5, 300, out)) state.SkipWithError("exiv2 refused");
}
BENCHMARK(TagInMemory)->Unit(benchmark::kMillisecond);

// The disk part alone: each photo's bytes written to a new file, flushed, renamed over it.
void FlushedWrites(benchmark::State& state) {
  if (!Data().ok) state.SkipWithError("no section");
  for (auto _ : state)
    for (size_t i = 0; i < Data().paths.size(); ++i) {
      const std::string temp = Data().paths[i].string() + ".bench";
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const std::string& bytes = Data().originals[i];
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
          ::close(fd) != 0 || ::rename(temp.c_str(), Data().paths[i].c_str()) != 0)
        state.SkipWithError("write failed");
    }
}
BENCHMARK(FlushedWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// exiftool on the same photos and track; photo times are local (+8), as the camera clock was.
void ExifToolGeotag(benchmark::State& state) {
  if (!Data().ok) state.SkipWithError("no section");
  const std::string photos = (Data().dir / "photos").string();
  const std::string gpx = (Data().dir / "track.gpx").string();
  for (auto _ : state) {
    state.PauseTiming();
    Data().Restore();
    state.ResumeTiming();
    const std::vector<std::string> argv = {"exiftool",
                                           "-q",
                                           "-q",
                                           "-geotag",
                                           gpx,
                                           "-geotime<${DateTimeOriginal}+08:00",
                                           state.range(0) ? "-P" : "-overwrite_original",
                                           photos};
    if (Run(argv) != 0) state.SkipWithError("exiftool failed (is it installed?)");
  }
  state.counters["photos/s"] = benchmark::Counter(kPhotos, benchmark::Counter::kIsIterationInvariantRate);
}
// Arg 0: no backup (-overwrite_original); 1: exiftool's own "_original" backup files.
BENCHMARK(ExifToolGeotag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
