// The one reader of LOG records: what it opens, and that it reads whole records only, never past
// what the file held when it was opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/LogRecordFile.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using krvtest::Rec;

namespace {

class LogRecordFileTest : public krvtest::CoreTest {
 protected:
  // Writes `records` whole records whose seconds run 0, 1, 2… (so SecondOf(record i) == i), then
  // appends `extraBytes` filler bytes; Log("x.TES", 3, 9) gives three records followed by a 9-byte
  // tail that the cases below treat as less than one record.
  std::string Log(const std::string& name, size_t records, size_t extraBytes = 0) {
    std::vector<TesRecord> recs;
    for (size_t i = 0; i < records; ++i) recs.push_back(Rec(2013, 3, 25, 10, 0, static_cast<int>(i), 25, 121));
    const fs::path p = tmp / name;
    krvtest::WriteLog(p, recs);
    // Append mode keeps what WriteLog wrote; the filler only lengthens the file past its last
    // whole record.
    if (extraBytes) std::ofstream(p, std::ios::binary | std::ios::app) << std::string(extraBytes, '\x07');
    return p.string();
  }
  // Decodes one record and keeps the low six bits of its time, where these tests find the second
  // that Rec was given.
  static int SecondOf(const unsigned char* bytes) { return static_cast<int>(ReadTesRecord(bytes).time & 0x3F); }
};

// Each path gets one Opened code, and IsOpen() must be true exactly when that code is Ok: a
// missing path cannot be opened, while a folder, a FIFO and a character device open but are not
// regular files.
TEST_F(LogRecordFileTest, OpensRegularFilesOnlyAndTellsWhyNot) {
  const std::string fifo = (tmp / "pipe.TES").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Holding the FIFO open read-write and non-blocking gives it a writer, so the FIFO case below is
  // decided by the file's type and cannot block in Open.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  fs::create_directories(tmp / "folder.TES");
  const struct {
    std::string path;
    LogRecordFile::Opened opened;
  } cases[] = {
      {Log("a.TES", 2), LogRecordFile::Opened::Ok},
      {(tmp / "missing.TES").string(), LogRecordFile::Opened::CannotOpen},
      {(tmp / "folder.TES").string(), LogRecordFile::Opened::NotAFile},
      {fifo, LogRecordFile::Opened::NotAFile},
      {"/dev/zero", LogRecordFile::Opened::NotAFile},
  };
  for (const auto& c : cases) {
    LogRecordFile file;
    EXPECT_EQ(file.Open(c.path), c.opened) << c.path;
    EXPECT_EQ(file.IsOpen(), c.opened == LogRecordFile::Opened::Ok) << c.path;
  }
  // The writer stays open until every case has run, because the FIFO case relies on it.
  close(writer);
}

// A FIFO that no program writes would hold the open (and the window thread) for good.
TEST_F(LogRecordFileTest, AFifoWithoutAWriterIsRefusedAtOnce) {
  const std::string fifo = (tmp / "pipe.TES").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The open runs in a child process, so a blocking open stays out of the test process; the
  // child's return value carries the Opened code back as an int.
  const int opened = krvtest::RunInChildProcess([&] {
    krvtest::EndChildIfItHangs();
    LogRecordFile file;
    return static_cast<int>(file.Open(fifo));
  });
  EXPECT_EQ(opened, static_cast<int>(LogRecordFile::Opened::NotAFile));
}

// Records() and ReadRecords() must agree on the size seen at Open: whole records only, and nothing
// appended later.
TEST_F(LogRecordFileTest, ReadsWholeRecordsOfWhatTheFileHeldWhenOpened) {
  const struct {
    size_t records, partBytes;  // in the file at the open
    size_t appended;            // records added after the open
    size_t ask;
    long got;
  } cases[] = {
      {3, 0, 0, 5, 3},  // fewer at the end
      {3, 9, 0, 5, 3},  // a part record is no record
      {3, 0, 4, 9, 3},  // a file that grows meanwhile is read as it was
      {3, 0, 0, 2, 2}, {0, 15, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << "+" << c.partBytes << " appended " << c.appended);
    const std::string path = Log("grow.TES", c.records, c.partBytes);
    LogRecordFile file;
    ASSERT_EQ(file.Open(path), LogRecordFile::Opened::Ok);
    // Records() counts only whole records: the {0, 15} case holds 15 stray bytes and 0 records.
    EXPECT_EQ(file.Records(), c.records);
    // The appended records are written after Open; the {3, 0, 4, 9, 3} case still expects only the
    // 3 records present at the open.
    if (c.appended) {
      std::vector<TesRecord> more(c.appended, Rec(2013, 3, 25, 11, 0, 0, 25, 121));
      std::ofstream out(path, std::ios::binary | std::ios::app);
      unsigned char bytes[kTesRecordSize];
      for (const TesRecord& r : more) {
        WriteTesRecord(r, bytes);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
      }
    }
    std::vector<unsigned char> buf(c.ask * kTesRecordSize);
    EXPECT_EQ(file.ReadRecords(buf.data(), c.ask), c.got);
    // The seconds 0…got-1 show that the records come back in file order, starting from the first.
    for (long i = 0; i < c.got; ++i) EXPECT_EQ(SecondOf(buf.data() + i * kTesRecordSize), i);
    // The second read continues where the first stopped; for {3, 0, 0, 2, 2} it finds record 2 and
    // returns 1, and in every other case nothing is left.
    EXPECT_EQ(file.ReadRecords(buf.data(), c.ask), c.got == static_cast<long>(c.ask) && c.records > c.ask ? 1 : 0);
  }
}

// A section file: its header first, then record 0; a record far into the file by its index.
TEST_F(LogRecordFileTest, RecordsAfterAHeaderAndByIndex) {
  std::vector<TesRecord> recs;
  for (int i = 0; i < 5; ++i) recs.push_back(Rec(2013, 3, 25, 10, 0, i, 25, 121));
  const fs::path p = tmp / "s.tef";
  krvtest::WriteFile(p, krvtest::SectionFileBytes(recs));
  LogRecordFile file;
  // The 512 passed to Open is skipped as a header, so the five records that follow it count as
  // records 0 to 4.
  ASSERT_EQ(file.Open(p.string(), 512), LogRecordFile::Opened::Ok);
  EXPECT_EQ(file.Records(), 5u);
  unsigned char head[512];
  // ReadHead hands back the skipped header bytes, whose first 12 bytes must be the section file's
  // marker.
  ASSERT_TRUE(file.ReadHead(head, sizeof head));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), 12), "ZarvelLogTEF");
  unsigned char bytes[2 * kTesRecordSize];
  ASSERT_EQ(file.ReadRecords(bytes, 2), 2);
  EXPECT_EQ(SecondOf(bytes), 0);
  EXPECT_EQ(SecondOf(bytes + kTesRecordSize), 1);
  TesRecord r;
  // Index 4 is the last record; index 5 lies past the count and is refused.
  ASSERT_TRUE(file.ReadRecordAt(4, r));
  EXPECT_EQ(r.time & 0x3F, 4u);
  EXPECT_FALSE(file.ReadRecordAt(5, r));
  // Only 3 bytes remain at Size() - 3, so a read of 4 bytes there must fail rather than return a
  // short read.
  EXPECT_FALSE(file.ReadBytesAt(file.Size() - 3, bytes, 4)) << "past the end";
  unsigned char big[600];
  LogRecordFile shortFile;
  krvtest::WriteFile(tmp / "short.tef", std::string(100, '\0'));
  // A 100-byte file is shorter than the 512-byte header, yet it still opens: the header read fails
  // and the record count is 0.
  ASSERT_EQ(shortFile.Open((tmp / "short.tef").string(), 512), LogRecordFile::Opened::Ok);
  EXPECT_FALSE(shortFile.ReadHead(big, 512));
  EXPECT_EQ(shortFile.Records(), 0u);
}

// The track information's two records: the first, and the 16 bytes before the end.
TEST_F(LogRecordFileTest, LogEndsAreTheFirstRecordAndTheLastSixteenBytes) {
  // ReadLogEnds reports the record count and the two end records; a path it cannot read and a file
  // without one whole record are told apart by the result.
  fs::create_directories(tmp / "dir.TES");
  const struct {
    std::string path;
    LogEndsRead result;
    uint64_t records;
  } cases[] = {
      {Log("three.TES", 3), LogEndsRead::Ok, 3},
      {Log("short.TES", 0, 10), LogEndsRead::FirstFailed, 0},
      {(tmp / "none.TES").string(), LogEndsRead::Unreadable, 0},
      {(tmp / "dir.TES").string(), LogEndsRead::Unreadable, 0},
  };
  for (const auto& c : cases) {
    const LogEnds ends = ReadLogEnds(c.path);
    EXPECT_EQ(ends.result, c.result) << c.path;
    EXPECT_EQ(ends.records, c.records) << c.path;
  }
  // With three records, `first` must be record 0 and `last` record 2, the final record of the
  // file.
  const LogEnds ends = ReadLogEnds(Log("three.TES", 3));
  EXPECT_EQ(ends.first.time & 0x3F, 0u);
  EXPECT_EQ(ends.last.time & 0x3F, 2u);
}

}  // namespace
