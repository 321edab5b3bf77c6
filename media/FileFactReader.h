#pragma once
// The reads that learn a file's own facts (its kind, picture size, length) before libmpv opens
// it, made on a thread of the open's own so that slow or stalled storage never holds the window.
//
// Each read is split into pieces of at most kPieceBytes; before each piece the reader looks
// whether the open it serves has been given up (the stop token), and fails the read when it has.
// So a given-up open stops reading within one piece's time on any storage that answers at all.
// A read that the kernel never returns (a drive that stops answering) cannot be taken back by
// any means a program has: the reader's descriptor and its thread stay until the kernel returns,
// and then end by themselves (the open's thread owns everything it touches, see MpvEngine.cpp).
//
// Every piece that arrives is marked in the open's ReadProgress, so that the open can tell slow
// storage (pieces keep coming, however slowly) from storage that has stopped answering.
//
// The descriptor is opened with O_CLOEXEC and closed when the reader is destroyed.
//
// Thread: one thread at a time; the stop token may be triggered from any thread.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stop_token>

namespace td {

// When the last piece of an open's reads arrived. Thread: any.
class ReadProgress {
public:
    using Clock = std::chrono::steady_clock;
    ReadProgress() { Arrived(); }
    void Arrived() { m_last = Clock::now().time_since_epoch().count(); }
    // Milliseconds since the last piece arrived (or since the progress was made).
    int64_t QuietMs() const
    {
        const Clock::duration since = Clock::now().time_since_epoch() - Clock::duration(m_last.load());
        return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    }

private:
    std::atomic<Clock::rep> m_last{0};
};

class FileFactReader {
public:
    // The largest read made at once: 64 KiB take a third of a second at a Video CD drive's
    // slowest speed.
    static constexpr int64_t kPieceBytes = int64_t{64} << 10;

    // `progress` (not owned) must outlive the reader.
    FileFactReader(const QString& path, std::stop_token stop, ReadProgress& progress);
    ~FileFactReader();
    FileFactReader(const FileFactReader&) = delete;
    FileFactReader& operator=(const FileFactReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The file's length in bytes (0 when it is not open).
    int64_t Size() const { return m_size; }
    // Reads up to `bytes` bytes at `offset`: the count read, less at the end of the file,
    // negative on an error or once the open has been given up.
    int64_t ReadAt(int64_t offset, char* buffer, int64_t bytes);
    // Whether the open this reader serves has been given up.
    bool Stopped() const { return m_stop.stop_requested(); }

private:
    std::stop_token m_stop;
    ReadProgress& m_progress;
    int m_fd = -1;
    int64_t m_size = 0;
};

}  // namespace td
