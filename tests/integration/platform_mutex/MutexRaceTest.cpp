// Processes racing on one name, round after round: checks against checks,
// creates against creates and a check, then everyone against the holder.
// A check must never make another process find the name taken, and exactly
// one of the creators must get it.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "MutexTestNames.h"
#include "platform/mutex/OfdLockMutexes.h"

namespace platform {
namespace {

constexpr int kProcesses = 3;
constexpr int kRounds = 10000;

enum Anomaly {
  kFalseExistsWhileFree,    // a check saw the name held when nobody held it
  kNoCreatorGotIt,          // every creator was told "already exists", nobody held it
  kTwoHolders,              // two creators got it
  kCheckMissedTheHolder,    // a check did not see a held name
  kCreatedBesideTheHolder,  // a create did not find a held name taken
  kFailure,                 // an operation failed
  kAnomalyKinds
};
constexpr const char* kAnomalyNames[kAnomalyKinds] = {
    "false \"exists\" while free", "false \"already exists\" (nobody got it)", "two holders",
    "check missed the holder", "created beside the holder", "failure"};

// In memory shared by the racing processes.
struct RaceBoard {
  pthread_barrier_t barrier;
  std::atomic<int> winners{0};
  std::atomic<int> anomalies[kAnomalyKinds] = {};
  std::atomic<int> firstAnomalyRound{-1};

  void Note(Anomaly anomaly, int round) {
    anomalies[anomaly].fetch_add(1);
    int none = -1;
    firstAnomalyRound.compare_exchange_strong(none, round);
  }
  void Wait() { pthread_barrier_wait(&barrier); }
};

// One racing process's part of a round; its mutexes go at the end of it, so
// the holder has let go before the next round.
void RaceRound(RaceBoard& board, int index, int round, const std::string& name) {
  OfdLockMutexes mutexes;
  board.Wait();
  // Nobody holds the name: every check, all at once, finds it free.
  if (index == 0) board.winners = 0;
  if (mutexes.Open(name) != MutexOpenResult::NotFound) board.Note(kFalseExistsWhileFree, round);
  board.Wait();
  // One process checks while the others create: exactly one creator gets it.
  bool holder = false;
  if ((index + round) % kProcesses == 0) {
    if (mutexes.Open(name) == MutexOpenResult::Failed) board.Note(kFailure, round);
  } else {
    switch (mutexes.Create(name)) {
      case MutexCreateResult::Created:
        holder = true;
        if (board.winners.fetch_add(1) != 0) board.Note(kTwoHolders, round);
        break;
      case MutexCreateResult::AlreadyExists: break;
      case MutexCreateResult::Failed: board.Note(kFailure, round); break;
    }
  }
  board.Wait();
  // Everyone but the holder finds the name taken, by checking and by creating.
  if (index == 0 && board.winners == 0) board.Note(kNoCreatorGotIt, round);
  if (!holder && board.winners != 0) {
    if (mutexes.Open(name) != MutexOpenResult::Exists) board.Note(kCheckMissedTheHolder, round);
    if (mutexes.Create(name) != MutexCreateResult::AlreadyExists) board.Note(kCreatedBesideTheHolder, round);
  }
  board.Wait();
}

// The board in shared anonymous memory.
class SharedRaceBoard {
 public:
  SharedRaceBoard() {
    void* memory = ::mmap(nullptr, sizeof(RaceBoard), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    board_ = new (memory) RaceBoard;
    pthread_barrierattr_t attributes;
    pthread_barrierattr_init(&attributes);
    pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_barrier_init(&board_->barrier, &attributes, kProcesses);
    pthread_barrierattr_destroy(&attributes);
  }
  ~SharedRaceBoard() {
    if (board_ == nullptr) return;
    pthread_barrier_destroy(&board_->barrier);
    board_->~RaceBoard();
    ::munmap(board_, sizeof(RaceBoard));
  }
  SharedRaceBoard(const SharedRaceBoard&) = delete;
  SharedRaceBoard& operator=(const SharedRaceBoard&) = delete;

  RaceBoard* operator->() const { return board_; }
  RaceBoard& operator*() const { return *board_; }
  explicit operator bool() const { return board_ != nullptr; }

 private:
  RaceBoard* board_ = nullptr;
};

TEST(MutexRaceTest, ChecksAndCreatesRacingNeverSeeAFalseHolder) {
  const std::string name = mutex_test::UniqueName("FWLOC_DNLD_MUTEX");
  const mutex_test::LockFileRemover remover(mutex_test::UserLockFile(name));
  const SharedRaceBoard board;
  ASSERT_TRUE(board);

  std::vector<pid_t> racers;
  for (int index = 0; index < kProcesses; ++index) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int round = 0; round < kRounds; ++round) RaceRound(*board, index, round, name);
      ::_exit(0);
    }
    racers.push_back(pid);
  }
  // A racer that dies would leave the others waiting at the barrier for ever.
  bool allEnded = true;
  for (std::size_t left = racers.size(); left > 0; --left) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, 0);
    if (ended < 0) break;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      allEnded = false;
      for (const pid_t pid : racers) ::kill(pid, SIGKILL);
    }
  }
  ASSERT_TRUE(allEnded);
  for (int anomaly = 0; anomaly < kAnomalyKinds; ++anomaly) {
    EXPECT_EQ(board->anomalies[anomaly], 0) << kAnomalyNames[anomaly] << ", first in round "
                                            << board->firstAnomalyRound;
  }
}

}  // namespace
}  // namespace platform
