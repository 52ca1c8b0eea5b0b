// The wait for a ready printer, on the virtual clock.
#include <gmock/gmock.h>

#include "tests/support/printer/PrinterDocumentTexts.h"

#include "DeliveryFixture.h"

using ::testing::Contains;
using ::testing::ElementsAreArray;
using platform::Message;
using platform::MessageType;
using Failure = platform::HttpResponse::Failure;

namespace {

// Each test scripts the printer's answers before it calls WaitFor, which takes one status document
// per reading from the fake HTTP client. Time passes only in the fake loop, so a budget of 300
// seconds costs no real waiting.
class WaitForTest : public DeliveryFixture {
 protected:
  WaitForTest() {
    // A network printer sends every reading through fake.http, which is what lets Readings() count
    // them as requests.
    printer.ioType = IO_NETWORK;
    printer.ipAddress = "10.0.0.5";
  }
  // The printer answers with these words, one reading each; the virtual time
  // of every reading is noted.
  void Answers(const std::vector<std::string>& words) {
    for (const std::string& w : words) fake.http.AnswerOk(StatusDocument(w));
  }
  // "processing" is a word to wait on and also the beginning of the exit word "processing2".
  // ReadyAfterWaiting reads "processing" and must go on waiting, so the states have to be compared
  // as whole words.
  bool Wait(int budget) { return app.WaitFor(printer, {"calibrating", "processing"}, {"jammed", "processing2"}, budget); }
  std::size_t Readings() const { return fake.http.Requests().size(); }

  PrinterConnection printer;
};

TEST_F(WaitForTest, NoWaitStatesMeansReadyWithoutAReading) {
  // An empty list of wait states decides the result before the printer is asked, so the exit state
  // and the budget of 60 play no part.
  EXPECT_TRUE(app.WaitFor(printer, {}, {"jammed"}, 60));
  EXPECT_EQ(Readings(), 0u);
  EXPECT_EQ(fake.LogLines().back(), "Downloader -WaitFor. No wait states defined. Return true.");
}

TEST_F(WaitForTest, ReadyAtTheFirstReading) {
  Answers({"ready"});
  EXPECT_TRUE(Wait(60));
  EXPECT_EQ(Readings(), 1u);
  // The loop counts milliseconds. Less than one second shows that the first reading is made at
  // once and not after a first 20 second pause.
  EXPECT_LT(fake.loop.Elapsed(), 1000u);
  EXPECT_EQ(fake.LogLines().back(), "Downloader -WaitFor. Device is ready for download, return true");
}

TEST_F(WaitForTest, BudgetsAndReadings) {
  struct Case {
    int budget;
    std::size_t readings;
    uint64_t elapsedSeconds;
  };
  // A printer that stays in a wait state is read S / 20 + 1 times; a budget
  // that is not a multiple of 20 ends at the first reading with no time left.
  const Case cases[] = {{60, 4, 60}, {30, 3, 40}, {0, 1, 0}, {20, 2, 20}};
  for (const Case& c : cases) {
    // A new platform for each case starts the clock, the request count and the log from nothing.
    FakePlatform local;
    CDownloaderApp localApp(local.services, {"downloader"});
    localApp.InitInstance();
    // Ten answers are more than the four the longest case reads, so the budget ends the wait and
    // not a lack of answers.
    for (int i = 0; i < 10; ++i) local.http.AnswerOk(StatusDocument("calibrating"));
    EXPECT_FALSE(localApp.WaitFor(printer, {"calibrating"}, {}, c.budget)) << c.budget;
    EXPECT_EQ(local.http.Requests().size(), c.readings) << c.budget;
    EXPECT_EQ(local.loop.Elapsed() / 1000, c.elapsedSeconds) << c.budget;
    EXPECT_EQ(local.LogLines().back(), "Downloader -WaitFor. Timer expired, return false");
  }
}

TEST_F(WaitForTest, ReadyAfterWaiting) {
  Answers({"calibrating", "processing", "ready"});
  // The readings fall at 0, 20 and 40 seconds. The remaining time of 280 is the budget of 300 less
  // the first pause.
  EXPECT_TRUE(Wait(300));
  EXPECT_EQ(Readings(), 3u);
  EXPECT_EQ(fake.loop.Elapsed() / 1000, 40u);
  EXPECT_THAT(fake.LogLines(), Contains("Downloader -WaitFor remaining time = 280 seconds"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader -WaitFor() device status read: [ready]"));
}

TEST_F(WaitForTest, ExitStateWinsOverWaitState) {
  Answers({"calibrating", "jammed"});
  // "jammed" stands in both lists here, so the result depends on the exit states being looked at
  // first. The "calibrating" before it shows that the check is made at later readings too.
  EXPECT_FALSE(app.WaitFor(printer, {"calibrating", "jammed"}, {"jammed"}, 300));
  EXPECT_EQ(Readings(), 2u);
  EXPECT_EQ(fake.LogLines().back(), "Downloader -WaitFor. Device entered an exit state, return false");
}

TEST_F(WaitForTest, AFailedReadingEndsTheWaitAtOnce) {
  fake.http.AnswerFailure(Failure::Send, 7, "refused");
  // Nothing is retried although 300 seconds are allowed. The result is the same false as for an
  // expired timer or an exit state; only the log line tells them apart.
  EXPECT_FALSE(Wait(300));
  EXPECT_EQ(fake.LogLines().back(), "Downloader -WaitFor() - ReadXMLFile failed");
}

TEST_F(WaitForTest, SessionMessagesEndTheWaitWithReady) {
  struct Case {
    Message message;
    std::vector<std::string> lines;
    bool reboot;
  };
  // Only the query to end the session sets rebootRequested. Quit ends the wait as well but has no
  // log line of its own, hence its empty list.
  const Case cases[] = {
      {Message{MessageType::QueryEndSession, 0, 0, false},
       {"Downloader -WaitFor WM_QUERYENDSESSION, trying to stall reboot"},
       true},
      {Message{MessageType::EndSession, 0, 0, true},
       {"Downloader -WaitFor message loop : WM_ENDSESSION",
        "Downloader-WaitFor WM_ENDSESSION, session is ending, timer is NOT expired"},
       false},
      {Message{MessageType::Quit, 0, 0, false}, {}, false},
  };
  for (const Case& c : cases) {
    FakePlatform local;
    CDownloaderApp localApp(local.services, {"downloader"});
    localApp.InitInstance();
    for (int i = 0; i < 10; ++i) local.http.AnswerOk(StatusDocument("calibrating"));
    // At 30 seconds the message falls between the readings at 20 and 40. Two requests and exactly
    // 30000 ms show that it ends the wait on arrival, and the result is true though the printer
    // still says "calibrating".
    local.loop.PostAt(30000, c.message);
    EXPECT_TRUE(localApp.WaitFor(printer, {"calibrating"}, {}, 300));
    EXPECT_EQ(local.loop.Elapsed(), 30000u);
    EXPECT_EQ(local.http.Requests().size(), 2u);
    EXPECT_EQ(localApp.rebootRequested, c.reboot);
    for (const std::string& line : c.lines) EXPECT_THAT(local.LogLines(), Contains(line));
    EXPECT_EQ(local.LogLines().back(), "Downloader -WaitFor. Device is ready for download, return true");
  }
}

TEST_F(WaitForTest, OtherWindowsKeepTheirMessagesDuringTheWait) {
  Answers({"calibrating", "ready"});
  int clicks = 0;
  const platform::WindowId window = fake.loop.RegisterWindow([&](const Message& m) {
    clicks += m.type == MessageType::Command;
    return true;
  });
  // The command arrives at 5 seconds, in the pause between the readings at 0 and 20, so it is
  // counted only if the wait hands on messages meant for other windows.
  fake.loop.PostAt(5000, Message{MessageType::Command, window, 1, false});
  EXPECT_TRUE(Wait(300));
  EXPECT_EQ(clicks, 1);
  // The handler holds a reference to the local clicks, so it must be gone before this function
  // returns.
  fake.loop.UnregisterWindow(window);
}

}  // namespace
