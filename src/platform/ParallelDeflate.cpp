#include "platform/ParallelDeflate.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {
constexpr size_t kWindow = 32 * 1024;  // the most a deflate back-reference reaches
constexpr int kWindowBits = -15;       // raw deflate, 32 KiB window
constexpr int kMemLevel = 8;
}  // namespace

struct ParallelDeflater::OwnStream {
  z_stream zs{};
  bool ready = false;
  ~OwnStream() {
    if (ready) deflateEnd(&zs);
  }
};

std::function<bool(unsigned index)> g_deflateThreadStartHook;

unsigned ParallelDeflater::DefaultThreads() {
  unsigned n = std::thread::hardware_concurrency();
  // A process held to fewer processors (taskset, a container's CPU set) gets a worker per
  // processor it may use, not one per processor of the machine.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int allowed = CPU_COUNT(&set);
    if (allowed > 0 && (n == 0 || static_cast<unsigned>(allowed) < n)) n = static_cast<unsigned>(allowed);
  }
  return n == 0 ? 1 : n;
}

ParallelDeflater::ParallelDeflater(int level, unsigned threads, size_t blockSize)
    : m_level(level), m_blockSize(std::max<size_t>(blockSize, 1)) {
  const unsigned n = threads == 0 ? DefaultThreads() : threads;
  // A worker the system will not start (its thread limit reached) leaves the blocks to those
  // that started, or to the caller's thread: blocks are cut the same whatever the number, so the
  // stream is too.
  try {
    m_workers.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      if (g_deflateThreadStartHook && !g_deflateThreadStartHook(i))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      m_workers.emplace_back([this] { WorkerLoop(); });
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  m_maxInFlight = 2 * std::max<size_t>(m_workers.size(), 1) + 2;
  m_dict.reserve(kWindow);
}

ParallelDeflater::~ParallelDeflater() {
  m_failed = true;      // nothing more reaches the sink, whose owner may be gone
  DrainFinished(true);  // no worker may still hold a job when the jobs go
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_workReady.notify_all();
  for (std::thread& t : m_workers) t.join();
}

void ParallelDeflater::WorkerLoop() {
  z_stream zs{};
  const bool ready = deflateInit2(&zs, m_level, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_workReady.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_queue.empty()) break;
      job = m_queue.front();
      m_queue.pop_front();
    }
    Run(&zs, ready, *job);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      job->done = true;
    }
    m_jobDone.notify_all();
  }
  if (ready) deflateEnd(&zs);
}

void ParallelDeflater::Run(void* stream, bool ready, Job& job) {
  job.failed = !ready || (m_fault && m_fault(job.index));
  if (!job.failed) Compress(stream, job);
}

void ParallelDeflater::CompressHere(Job& job) {
  if (!m_own) {
    m_own = std::make_unique<OwnStream>();
    m_own->ready = deflateInit2(&m_own->zs, m_level, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  Run(&m_own->zs, m_own->ready, job);
  job.done = true;
}

void ParallelDeflater::Compress(void* stream, Job& job) {
  z_stream& zs = *static_cast<z_stream*>(stream);
  const size_t size = job.in.size() - job.dictSize;
  const unsigned char* data = job.in.data() + job.dictSize;
  job.crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
  if (deflateReset(&zs) != Z_OK ||
      (job.dictSize > 0 && deflateSetDictionary(&zs, job.in.data(), static_cast<uInt>(job.dictSize)) != Z_OK)) {
    job.failed = true;
    return;
  }
  // deflateBound covers a finished stream; a sync flush adds an empty stored block (5 bytes).
  const size_t bound = deflateBound(&zs, static_cast<uLong>(size)) + 16;
  if (job.out.size() < bound) job.out.resize(bound);
  zs.next_in = const_cast<unsigned char*>(data);
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = job.out.data();
  zs.avail_out = static_cast<uInt>(job.out.size());
  const int result = deflate(&zs, job.last ? Z_FINISH : Z_SYNC_FLUSH);
  job.outSize = job.out.size() - zs.avail_out;
  const bool complete = job.last ? result == Z_STREAM_END : result == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
  if (!complete) job.failed = true;
}

void ParallelDeflater::Begin(Sink sink) {
  m_failed = true;  // an abandoned stream's blocks are not written
  DrainFinished(true);
  for (Job* job : m_inFlight) m_free.push_back(job);
  m_inFlight.clear();
  if (m_current) m_free.push_back(m_current);
  m_current = nullptr;
  m_sink = std::move(sink);
  m_dict.clear();
  m_nextIndex = 0;
  m_crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  m_inBytes = 0;
  m_outBytes = 0;
  m_failed = false;
}

void ParallelDeflater::WriteOut(Job& job) {
  if (job.failed) m_failed = true;
  if (m_failed) return;
  const size_t size = job.in.size() - job.dictSize;
  m_crc = static_cast<uint32_t>(crc32_combine(m_crc, job.crc, static_cast<z_off_t>(size)));
  m_outBytes += job.outSize;
  if (!m_sink || !m_sink(job.out.data(), job.outSize)) m_failed = true;
}

void ParallelDeflater::DrainFinished(bool wait) {
  while (!m_inFlight.empty()) {
    Job* job = m_inFlight.front();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (wait)
        m_jobDone.wait(lock, [job] { return job->done; });
      else if (!job->done)
        return;
    }
    m_inFlight.pop_front();
    WriteOut(*job);
    m_free.push_back(job);
  }
}

ParallelDeflater::Job* ParallelDeflater::TakeFreeJob() {
  while (m_free.empty() && m_jobs.size() >= m_maxInFlight) {
    Job* oldest = m_inFlight.front();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_jobDone.wait(lock, [oldest] { return oldest->done; });
    }
    DrainFinished(false);
  }
  if (m_free.empty()) {
    m_jobs.push_back(std::make_unique<Job>());
    m_jobs.back()->in.reserve(kWindow + m_blockSize);
    m_free.push_back(m_jobs.back().get());
  }
  Job* job = m_free.back();
  m_free.pop_back();
  job->in.assign(m_dict.begin(), m_dict.end());
  job->dictSize = m_dict.size();
  job->outSize = 0;
  job->crc = 0;
  job->last = false;
  job->done = false;
  job->failed = false;
  job->index = m_nextIndex++;
  return job;
}

void ParallelDeflater::Submit(bool last) {
  Job* job = m_current;
  m_current = nullptr;
  job->last = last;
  // The next block's dictionary: the last 32 KiB of the stream so far (dictionary included).
  const size_t keep = std::min(kWindow, job->in.size());
  m_dict.assign(job->in.end() - static_cast<std::ptrdiff_t>(keep), job->in.end());
  m_inFlight.push_back(job);
  if (m_workers.empty()) {
    CompressHere(*job);
  } else {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(job);
    }
    m_workReady.notify_one();
  }
  DrainFinished(false);
}

bool ParallelDeflater::Write(const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  while (size > 0 && !m_failed) {
    if (!m_current) m_current = TakeFreeJob();
    const size_t room = m_current->dictSize + m_blockSize - m_current->in.size();
    const size_t n = std::min(room, size);
    m_current->in.insert(m_current->in.end(), p, p + n);
    m_inBytes += n;
    p += n;
    size -= n;
    // A full block waits for more input: only Finish knows which block is the last.
    if (size > 0 && n == room) Submit(false);
  }
  return !m_failed;
}

bool ParallelDeflater::Finish(bool endStream) {
  if (!m_failed) {
    if (!m_current) m_current = TakeFreeJob();
    Submit(endStream);
  }
  DrainFinished(true);
  return !m_failed;
}
