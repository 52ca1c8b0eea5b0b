#pragma once
// The folder where the printer keeps every job it received: job-0001.bin,
// job-0002.bin, ... byte for byte, and received.log with one line a job.
// A job file is written under a temporary name and renamed into place
// before its log line is appended, so a reader that sees the line finds
// the whole file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/UniqueFd.h"

namespace printer_sim {

using platform::UniqueFd;

class JobSpool {
 public:
  // One job being received.
  class Entry {
   public:
    bool Append(std::string_view bytes);
    std::size_t Size() const { return size_; }
    int Number() const { return number_; }
    std::string Name() const;

   private:
    friend class JobSpool;
    Entry(UniqueFd file, std::filesystem::path temporary, int number)
        : file_(std::move(file)), temporary_(std::move(temporary)), number_(number) {}
    UniqueFd file_;
    std::filesystem::path temporary_;
    int number_;
    std::size_t size_ = 0;
  };

  // Creates the folder when needed; numbering goes on after the jobs
  // already there.
  static std::unique_ptr<JobSpool> Open(const std::filesystem::path& folder, std::string& error);

  const std::filesystem::path& Folder() const { return folder_; }

  // A new entry under a temporary name; nothing (error set) on failure.
  std::unique_ptr<Entry> Begin(std::string& error);
  // Reads the entry's bytes back for checking.
  std::optional<std::vector<std::uint8_t>> Contents(const Entry& entry, std::string& error) const;
  // Renames the file into place and appends "job-NNNN bytes=N kind=K detail=D"
  // to received.log. Returns the line, or nothing with error set.
  std::optional<std::string> Commit(std::unique_ptr<Entry> entry, std::string_view kind, std::string_view detail,
                                    std::string& error);
  // Removes an entry that could not be received whole.
  void Discard(std::unique_ptr<Entry> entry);

 private:
  JobSpool(std::filesystem::path folder, int lastNumber) : folder_(std::move(folder)), lastNumber_(lastNumber) {}

  std::filesystem::path folder_;
  std::mutex mutex_;
  int lastNumber_;
};

}  // namespace printer_sim
