#pragma once
// A FIFO made with mkfifo, for tests of code that must never wait on one.
// Should the code under test open it and wait for a writer after all, the
// watchdog opens it for writing once the deadline has passed: the waiting
// open returns, the code reads an empty file, and the test fails on
// Released() instead of hanging. Windows has no FIFOs: there kAvailable is
// false, and a test of one skips.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#if defined(_WIN32)

class WatchedFifo {
 public:
  static constexpr bool kAvailable = false;
  explicit WatchedFifo(std::filesystem::path path, std::chrono::milliseconds = std::chrono::seconds(10))
      : path_(std::move(path)) {}
  bool Made() const { return false; }
  const std::filesystem::path& Path() const { return path_; }
  bool Released() const { return false; }

 private:
  std::filesystem::path path_;
};

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class WatchedFifo {
 public:
  static constexpr bool kAvailable = true;
  explicit WatchedFifo(std::filesystem::path path, std::chrono::milliseconds deadline = std::chrono::seconds(10))
      : path_(std::move(path)), made_(::mkfifo(path_.c_str(), 0600) == 0) {
    watchdog_ = std::thread([this, deadline] { Watch(deadline); });
  }
  ~WatchedFifo() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    watchdog_.join();
  }
  WatchedFifo(const WatchedFifo&) = delete;
  WatchedFifo& operator=(const WatchedFifo&) = delete;

  bool Made() const { return made_; }
  const std::filesystem::path& Path() const { return path_; }
  // A reader waited on the FIFO until the watchdog let it go.
  bool Released() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
  }

 private:
  void Watch(std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, deadline, [this] { return stopped_; })) return;
    while (!stopped_) {
      // Succeeds only while a reader has it open (or waits to).
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        ::close(fd);
      }
      wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopped_; });
    }
  }

  std::filesystem::path path_;
  bool made_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  bool released_ = false;
  std::thread watchdog_;
};

#endif
