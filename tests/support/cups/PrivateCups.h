#pragma once
// A private CUPS scheduler for one test: started by the private-cups script in
// a fresh folder under /tmp, selected for the libcups clients of this process
// through CUPS_SERVER, stopped and removed again by the destructor.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/cups/ScopedCupsServer.h"

namespace test_support {

// The IPP job states.
enum class CupsJobState { Pending = 3, Held, Processing, Stopped, Canceled, Aborted, Completed };
std::ostream& operator<<(std::ostream& out, CupsJobState state);

struct CupsJob {
  int id = 0;
  std::string queue;
  std::string title;
  CupsJobState state = CupsJobState::Pending;

  // Still in the queue: pending, held, processing or stopped.
  bool Unfinished() const { return state < CupsJobState::Canceled; }
};
std::ostream& operator<<(std::ostream& out, const CupsJob& job);

class PrivateCups {
 public:
  struct Options {
    // The scheduler refuses documents larger than this: writing more fails.
    std::optional<std::size_t> limitRequestBody;
    // A folder of PPD files that the scheduler offers as drivers (lpinfo -m)
    // besides the machine's own.
    std::filesystem::path driverFolder;
  };

  // Starts the scheduler; check Ok(). On success CUPS_SERVER names its socket
  // and the calling thread's libcups forgets the server it used before (other
  // threads that already asked libcups keep theirs).
  PrivateCups();
  explicit PrivateCups(const Options& options);
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;
  // Stops the scheduler, removes the folder and restores CUPS_SERVER.
  ~PrivateCups();

  bool Ok() const { return server_.has_value(); }
  // Why the last operation failed, with the script's output.
  const std::string& Error() const { return error_; }
  const std::filesystem::path& Folder() const { return folder_; }
  std::string Socket() const;

  // Adds an enabled raw queue that sends its jobs to `uri`, for example
  // RawListener::QueueUri(); with a make and model, the queue has a driver
  // of that name that passes the jobs on unchanged.
  bool AddRawQueue(const std::string& name, const std::string& uri, const std::string& makeAndModel = {});
  // Makes the queue refuse new jobs.
  bool RejectJobs(const std::string& queue);
  // Stops the scheduler as its service would be stopped; the folder stays.
  bool StopScheduler();

  // Every job the scheduler remembers, of one queue or (empty) all, oldest
  // first. Nothing when the scheduler cannot be asked.
  std::optional<std::vector<CupsJob>> Jobs(const std::string& queue = {});
  // The jobs still in the queue (pending, held, processing, stopped).
  std::optional<std::vector<CupsJob>> UnfinishedJobs(const std::string& queue = {});
  // Waits until no job is left unfinished; false at the deadline.
  bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline);

 private:
  bool Script(const std::vector<std::string>& arguments);

  std::filesystem::path folder_;
  std::optional<ScopedCupsServer> server_;  // set while the scheduler runs
  std::string error_;
};

}  // namespace test_support
