// One raw deflate stream (RFC 1951) compressed on every core: the input is cut into blocks, each
// block is deflated by a worker primed with the 32 KiB before it as dictionary and ended with a
// sync flush (the last one with the final block), so the pieces joined in order are one standard
// stream of nearly the size a single pass gives. A fixed number of blocks is in flight, so memory
// stays bounded whatever the length; the pieces reach the sink in order on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ParallelDeflater {
 public:
  static constexpr size_t kDefaultBlockSize = 256 * 1024;
  // Receives the compressed stream in order; false stops the stream as failed.
  using Sink = std::function<bool(const unsigned char* data, size_t size)>;
  // Test hook, run by the worker before it deflates block `index` (0-based); true makes the
  // worker fail that block as a failed deflate would.
  using FaultHook = std::function<bool(uint64_t index)>;

  // threads 0: one per core (std::thread::hardware_concurrency(), or fewer when the process may
  // run on fewer processors). Threads the system will not start are done without: the blocks
  // go to those that started, or are deflated on the caller's thread when none did.
  explicit ParallelDeflater(int level, unsigned threads = 0, size_t blockSize = kDefaultBlockSize);
  ~ParallelDeflater();
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  void SetFaultHook(FaultHook hook) { m_fault = std::move(hook); }
  unsigned Threads() const { return static_cast<unsigned>(m_workers.size()); }  // those started

  // Starts a new stream into `sink` (an unfinished earlier stream is abandoned).
  void Begin(Sink sink);
  // Sticky: false once anything failed; later calls do nothing.
  bool Write(const void* data, size_t size);
  // Compresses the rest, waits for every block and hands the tail to the sink. True only when
  // every block and every sink call succeeded. With endStream false the last block ends with a
  // sync flush instead of the final block: the stream so far stays open and byte-aligned, and
  // whoever joins it to more blocks writes the final block.
  bool Finish(bool endStream = true);
  bool Failed() const { return m_failed; }

  // Of the stream since Begin (complete after a successful Finish).
  uint32_t Crc() const { return m_crc; }
  uint64_t InBytes() const { return m_inBytes; }
  uint64_t OutBytes() const { return m_outBytes; }

  static unsigned DefaultThreads();

 private:
  struct Job {
    std::vector<unsigned char> in;  // dictionary (dictSize bytes), then the block
    size_t dictSize = 0;
    std::vector<unsigned char> out;
    size_t outSize = 0;
    uint32_t crc = 0;
    uint64_t index = 0;
    bool last = false;
    bool done = false;
    bool failed = false;
  };

  struct OwnStream;  // the caller's own stream, when no worker started

  void WorkerLoop();
  void Run(void* stream, bool ready, Job& job);  // the fault hook, then Compress
  void CompressHere(Job& job);                   // on the caller's thread
  void Compress(void* stream, Job& job);
  Job* TakeFreeJob();  // waits for (and writes out) the oldest block while all are in flight
  void Submit(bool last);
  void WriteOut(Job& job);  // hands a finished block to the sink, folds its CRC
  void DrainFinished(bool wait);

  const int m_level;
  const size_t m_blockSize;
  size_t m_maxInFlight = 0;
  FaultHook m_fault;

  std::mutex m_mutex;
  std::condition_variable m_workReady;  // workers wait for jobs
  std::condition_variable m_jobDone;    // the caller waits for the oldest block
  std::deque<Job*> m_queue;             // submitted, not yet taken by a worker
  bool m_stop = false;
  std::vector<std::thread> m_workers;

  // Caller's side only.
  std::vector<std::unique_ptr<Job>> m_jobs;
  std::vector<Job*> m_free;
  std::deque<Job*> m_inFlight;  // submitted, in stream order
  Job* m_current = nullptr;     // being filled
  std::vector<unsigned char> m_dict;
  Sink m_sink;
  uint64_t m_nextIndex = 0;
  uint32_t m_crc = 0;
  uint64_t m_inBytes = 0;
  uint64_t m_outBytes = 0;
  bool m_failed = false;
  std::unique_ptr<OwnStream> m_own;
};

// Test seam: asked before worker `index` is started; false fails that start as the system's
// limits would. Empty in the installed program; its setter is built into the test programs only
// (ParallelDeflateTestSeam.cpp).
extern std::function<bool(unsigned index)> g_deflateThreadStartHook;
void SetDeflateThreadStartHookForTest(std::function<bool(unsigned index)> hook);
