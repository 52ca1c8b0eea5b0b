#pragma once
// The program on the test platform, except that its spooler is the real CUPS
// client (behind a hook that can change the world mid-job): it talks to a
// private scheduler with one raw queue that prints to a listener in the test.
// The program's executable "lives" in a folder of the test, so files beside
// it can be made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "InterferingSpooler.h"
#include "app/CDownloaderApp.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/spooler/CupsSpooler.h"
#include "tests/support/cups/PrivateCups.h"
#include "tests/support/cups/RawListener.h"
#include "tests/support/platform/FakePlatform.h"

using Bytes = std::vector<uint8_t>;

inline constexpr const char* kQueue = "Brivora";
inline constexpr const char* kUpdateDocument = "Corvane Printer Update";

inline std::chrono::steady_clock::time_point DeliveryDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(60);
}

// Bytes of every value, different for each size and seed.
inline Bytes RandomBytes(std::size_t size, unsigned seed = 0) {
  std::mt19937 generator(static_cast<unsigned>(size) * 31u + seed);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(byte(generator));
  return data;
}

inline auto JobIs(test_support::CupsJobState state) { return ::testing::Field(&test_support::CupsJob::state, state); }

class CupsDeliveryFixture : public ::testing::Test {
 protected:
  explicit CupsDeliveryFixture(const test_support::PrivateCups::Options& options = {})
      : cups(options), app(WithSpooler(fake.services, interfering, loop), {"downloader"}) {
    static int counter = 0;
    folder = std::filesystem::path(::testing::TempDir()) /
             ("cups-delivery-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    fake.system.executablePath = (folder / "downloader").string();
    app.InitInstance();
  }
  ~CupsDeliveryFixture() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void SetUp() override {
    ASSERT_TRUE(cups.Ok()) << cups.Error();
    ASSERT_TRUE(listener.Ok()) << listener.Error();
    ASSERT_TRUE(cups.AddRawQueue(kQueue, listener.QueueUri())) << cups.Error();
  }

  // Writes a file beside the program and returns its name.
  std::string File(const std::string& name, const Bytes& bytes) const {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return name;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // The bytes of the one job that reached the printer's port.
  std::optional<Bytes> OnlyDelivery() const {
    if (!listener.WaitForConnections(1, DeliveryDeadline())) return std::nullopt;
    std::vector<Bytes> received = listener.Received();
    if (received.size() != 1) return std::nullopt;
    return std::move(received.front());
  }

  // The queue is not blocked by what went before: a small job still goes out.
  void ExpectTheNextJobArrives(unsigned seed) {
    const Bytes next = RandomBytes(1000, seed);
    ASSERT_TRUE(app.SendPrintJob(kQueue, File("next.prn", next), IO_NETWORK, "Test Page"));
    const std::optional<Bytes> received = OnlyDelivery();
    ASSERT_TRUE(received);
    EXPECT_TRUE(*received == next);
  }

  // Every job the scheduler remembers, once none is left to finish.
  std::vector<test_support::CupsJob> JobsWhenIdle() {
    EXPECT_TRUE(cups.WaitUntilIdle(DeliveryDeadline())) << cups.Error();
    return Jobs();
  }
  // Every job the scheduler remembers now.
  std::vector<test_support::CupsJob> Jobs() {
    std::optional<std::vector<test_support::CupsJob>> jobs = cups.Jobs();
    EXPECT_TRUE(jobs) << cups.Error();
    return jobs.value_or(std::vector<test_support::CupsJob>{});
  }

  test_support::PrivateCups cups;
  test_support::RawListener listener;
  platform::CupsSpooler spooler;
  // The job is followed in CUPS's own time.
  platform::SystemMessageLoop loop;
  InterferingSpooler interfering{spooler};
  FakePlatform fake;
  CDownloaderApp app;
  std::filesystem::path folder;

 private:
  static platform::Platform WithSpooler(platform::Platform services, platform::Spooler& spooler,
                                        platform::MessageLoop& loop) {
    services.spooler = &spooler;
    services.loop = &loop;
    return services;
  }
};
