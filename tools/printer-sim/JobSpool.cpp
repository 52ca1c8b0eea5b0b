/*
 * Keeps received jobs as numbered files in one folder, with a log line for each committed one.
 * Open finds the highest number in use, Begin hands out the next with a hidden part file, Append
 * fills it, and Commit renames it into place or Discard removes it. Contents has to come before
 * either of these, while the part file exists. The mutex guards the counter and the log; entries
 * have no lock, so one thread at a time may use an entry.
 */
#include "tools/printer-sim/JobSpool.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/WriteAll.h"

namespace printer_sim {
namespace {

constexpr std::string_view kLogName = "received.log";

std::string JobName(int number) {
  // Pads to four digits but does not cut longer numbers: 7 gives job-0007 and 12345 gives
  // job-12345.
  return fmt::format("job-{:04}", number);
}

// The number of a "job-NNNN.bin" file name, or 0.
int JobNumber(const std::string& fileName) {
  constexpr std::string_view prefix = "job-";
  constexpr std::string_view suffix = ".bin";
  const std::string_view name = fileName;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) {
    return 0;
  }
  int number = 0;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digits must be used up to the last one: job-0012.bin gives 12, while job-12a.bin, job-.bin
  // and a number too large for an int give 0.
  return status == std::errc{} && end == digits.data() + digits.size() ? number : 0;
}

// Blanks would split the log line's fields.
std::string OneWord(std::string_view text) {
  // An empty text becomes a hyphen, so the field has a value in the log line.
  std::string word(text.empty() ? "-" : text);
  for (char& c : word) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      c = '_';
    }
  }
  return word;
}

}  // namespace

bool JobSpool::Entry::Append(std::string_view bytes) {
  if (!platform::WriteAll(file_.Get(), bytes)) {
    return false;
  }
  // Counts only writes that succeeded; Contents compares this size with what it reads back.
  size_ += bytes.size();
  return true;
}

std::string JobSpool::Entry::Name() const {
  return JobName(number_);
}

std::unique_ptr<JobSpool> JobSpool::Open(const std::filesystem::path& folder, std::string& error) {
  std::error_code status;
  std::filesystem::create_directories(folder, status);
  if (status) {
    error = fmt::format("cannot create spool folder {}: {}", folder.string(), status.message());
    return nullptr;
  }
  int lastNumber = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder, status)) {
    // Other files, part files among them, count as 0 and do not raise the maximum. With
    // job-0003.bin and job-0007.bin present, the next job is job-0008.
    lastNumber = std::max(lastNumber, JobNumber(file.path().filename().string()));
  }
  if (status) {
    error = fmt::format("cannot read spool folder {}: {}", folder.string(), status.message());
    return nullptr;
  }
  return std::unique_ptr<JobSpool>(new JobSpool(folder, lastNumber));
}

std::unique_ptr<JobSpool::Entry> JobSpool::Begin(std::string& error) {
  int number = 0;
  {
    const std::lock_guard lock(mutex_);
    // Taken under the lock, so jobs arriving together get different numbers. A dropped job does
    // not give its number back, which leaves a gap.
    number = ++lastNumber_;
  }
  std::filesystem::path temporary = folder_ / fmt::format(".{}.bin.part", JobName(number));
  UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.Valid()) {
    error = fmt::format("cannot create {}: {}", temporary.string(), std::strerror(errno));
    return nullptr;
  }
  return std::unique_ptr<Entry>(new Entry(std::move(file), std::move(temporary), number));
}

std::optional<std::vector<std::uint8_t>> JobSpool::Contents(const Entry& entry, std::string& error) const {
  std::ifstream in(entry.temporary_, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  // A file that failed to open reads as zero bytes, so the size test catches it for any entry that
  // has data.
  if (in.bad() || bytes.size() != entry.Size()) {
    error = fmt::format("cannot read back {}", entry.temporary_.string());
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> JobSpool::Commit(std::unique_ptr<Entry> entry, std::string_view kind,
                                            std::string_view detail, std::string& error) {
  entry->file_.Reset();
  const std::filesystem::path target = folder_ / (entry->Name() + ".bin");
  std::error_code status;
  std::filesystem::rename(entry->temporary_, target, status);
  if (status) {
    error = fmt::format("cannot rename {} into place: {}", entry->temporary_.string(), status.message());
    // Has to follow the error text, which still needs the entry's path.
    Discard(std::move(entry));
    return std::nullopt;
  }
  const std::string line =
      fmt::format("{} bytes={} kind={} detail={}", entry->Name(), entry->Size(), kind, OneWord(detail));
  // Held over both open and write, so lines of jobs that finish together do not mix. Lines stand
  // in the order of commits, which can differ from the order of the numbers.
  const std::lock_guard lock(mutex_);
  const UniqueFd log(::open((folder_ / kLogName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!log.Valid() || !platform::WriteAll(log.Get(), line + "\n")) {
    error = fmt::format("cannot append to {}: {}", (folder_ / kLogName).string(), std::strerror(errno));
    return std::nullopt;
  }
  return line;
}

void JobSpool::Discard(std::unique_ptr<Entry> entry) {
  entry->file_.Reset();
  // A failed removal is not reported; the part file then stays behind, and Open does not count it.
  std::error_code ignored;
  std::filesystem::remove(entry->temporary_, ignored);
}

}  // namespace printer_sim
