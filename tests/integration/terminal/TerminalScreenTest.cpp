// The built program on pseudo-terminals of 80x24 and 40x12, in English and
// Japanese, as a person sees it: when a list's question is asked, the whole
// list is on the screen, no line is wider than the terminal (questions are
// broken at word boundaries by the program, not cut by the terminal), and
// the columns of a list line up on the screen. Keys pressed while the
// progress bar runs are not the answer to its Close.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "Installation.h"
#include "PtyProgram.h"

using ::testing::HasSubstr;
using std::chrono::seconds;

namespace {

// The columns the UTF-8 text takes on a terminal.
std::size_t Columns(const std::string& text) {
  std::mbstate_t state{};
  std::size_t columns = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    wchar_t c = 0;
    const std::size_t length = std::mbrtowc(&c, at, static_cast<std::size_t>(end - at), &state);
    if (length == 0 || length > static_cast<std::size_t>(end - at)) {
      ++columns;
      ++at;
      state = {};
      continue;
    }
    const int width = ::wcwidth(c);
    columns += width > 0 ? static_cast<std::size_t>(width) : 0;
    at += length;
  }
  return columns;
}

// The lines the program wrote, each as it stands once its carriage returns
// have redrawn it (the progress bar), the last one unfinished.
std::vector<std::string> WrittenLines(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= screen.size()) {
    const std::size_t end = screen.find('\n', start);
    std::string line = screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::size_t cr = line.rfind('\r'); cr != std::string::npos) line.erase(0, cr + 1);
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// What the terminal shows now: the last `rows` rows, a line wider than the
// terminal taking the rows it wraps into.
std::vector<std::string> Visible(const std::vector<std::string>& lines, std::size_t columns, std::size_t rows) {
  std::vector<std::string> shown;
  std::size_t used = 0;
  for (auto line = lines.rbegin(); line != lines.rend() && used < rows; ++line) {
    used += std::max<std::size_t>(1, (Columns(*line) + columns - 1) / columns);
    shown.insert(shown.begin(), *line);
  }
  return shown;
}

struct ScreenCase {
  const char* name;
  unsigned short columns, rows;
  bool japanese;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class TerminalScreenTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  void SetUp() override {
    InstallationOptions options;
    options.simAddress = "127.0.0.85";
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddBuiltFile("Downloader_jaww.so", "Downloader_jaww.so");
  }
  ProgramRun Run() {
    ProgramRun run = installation->Prepare(
        {}, {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""},
             {"LANG", GetParam().japanese ? "ja_JP.UTF-8" : "C.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}});
    run.terminalColumns = GetParam().columns;
    run.terminalRows = GetParam().rows;
    return run;
  }
  // At a list's question: the number of entries it asks for ("[1-N, "),
  // after checking the screen: no line wider than the terminal, the cells of
  // each row where the cells of the other rows are, and the entries shown
  // noted in `seen`.
  int CheckListScreen(const std::string& screen, std::vector<bool>& seen) {
    const std::vector<std::string> lines = WrittenLines(screen);
    const std::vector<std::string> visible = Visible(lines, GetParam().columns, GetParam().rows);
    // The question, which may take more than one line.
    std::size_t asked = visible.size();
    while (asked > 0 && visible[asked - 1].find("[1-") == std::string::npos) --asked;
    if (asked == 0) {
      ADD_FAILURE() << "no question on the screen";
      return 0;
    }
    --asked;
    std::string question;
    for (std::size_t i = asked; i < visible.size(); ++i) question += visible[i];
    std::smatch range;
    if (!std::regex_search(question, range, std::regex("\\[1-(\\d+), "))) {
      ADD_FAILURE() << "no question: " << question;
      return 0;
    }
    const int count = std::stoi(range[1]);
    seen.resize(static_cast<std::size_t>(count) + 1, false);
    std::string shown;
    for (const std::string& line : visible) shown += line + "\n";
    for (const std::string& line : lines) {
      EXPECT_LE(Columns(line), GetParam().columns) << "wider than the terminal: [" << line << "]";
    }
    // A cell: blanks, the mark of the chosen entry right before its number,
    // the number, two blanks and the entry.
    const std::regex cell("(^|  ) *\\*?(\\d+)  ");
    // The list's rows: the lines of cells right above the question.
    std::vector<std::vector<std::size_t>> starts;
    for (std::size_t i = asked; i-- > 0;) {
      const std::string& line = visible[i];
      std::vector<std::size_t> row;
      for (std::sregex_iterator match(line.begin(), line.end(), cell), end; match != end; ++match) {
        const int number = std::stoi((*match)[2]);
        if (number >= 1 && number <= count) seen[static_cast<std::size_t>(number)] = true;
        row.push_back(Columns(line.substr(0, static_cast<std::size_t>(match->position(2) + match->length(2)))));
      }
      if (row.empty()) break;
      starts.push_back(row);
    }
    for (const auto& row : starts) {
      for (std::size_t k = 0; k < row.size() && k < starts.front().size(); ++k) {
        EXPECT_EQ(row[k], starts.front()[k]) << "column " << k << " out of line:\n" << shown;
      }
    }
    return count;
  }
  // Answers the list's question once every entry was on the screen: the
  // list as it is shown, a screenful at a time (Enter shows the next one)
  // when it is longer than the terminal.
  void ReadTheList(PtyProgram& terminal, const std::string& answer) {
    std::vector<bool> seen;
    for (int screenful = 0; screenful < 10; ++screenful) {
      ASSERT_TRUE(terminal.WaitFor("[1-")) << terminal.Screen();
      ASSERT_TRUE(terminal.WaitFor("] ")) << terminal.Screen();
      const int count = CheckListScreen(terminal.Screen(), seen);
      ASSERT_GT(count, 0);
      if (std::count(seen.begin() + 1, seen.end(), true) == count) {
        terminal.Type(answer);
        return;
      }
      terminal.Type("\n");
    }
    ADD_FAILURE() << "the list was never shown whole:\n" << terminal.Screen();
  }

  std::unique_ptr<Installation> installation;
};

TEST_P(TerminalScreenTest, EachListIsOnTheScreenWhenItsQuestionIsAsked) {
  installation->AddDataFile("manifest.xml", "manifests/fwlocdl.xml");
  PtyProgram terminal(Run());
  ASSERT_EQ(terminal.Problem(), "");
  // The printer offers twelve languages and eleven countries.
  ReadTheList(terminal, "\n");
  ReadTheList(terminal, "\x04");  // the end of the input: Escape
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  EXPECT_TRUE(installation->ReceivedJobs().empty());
}

TEST_P(TerminalScreenTest, KeysTypedWhileTheBarRunsDoNotCloseTheDialog) {
  installation->AddDataFile("fw.rfu", "printer/firmware-20260101.rfu");
  installation->AddDataFile("manifest.xml", "manifests/autofwdl-quick.xml");
  PtyProgram terminal(Run());
  ASSERT_EQ(terminal.Problem(), "");
  ASSERT_TRUE(terminal.WaitFor("%", seconds(60))) << terminal.Screen();
  terminal.Type("\n");  // too early: the question is not there yet
  ASSERT_TRUE(terminal.WaitFor("100%", seconds(60))) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor(" ] (", seconds(60))) << terminal.Screen();
  // The program waits for an answer to its question, the early key is gone.
  EXPECT_FALSE(terminal.WaitForExit(seconds(2))) << terminal.Screen();
  terminal.Type("\n");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_THAT(installation->Log(), HasSubstr("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button."));
  for (const std::string& line : WrittenLines(terminal.Screen())) {
    EXPECT_LE(Columns(line), GetParam().columns) << "wider than the terminal: [" << line << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalScreenTest,
                         ::testing::Values(ScreenCase{"English80x24", 80, 24, false},
                                           ScreenCase{"English40x12", 40, 12, false},
                                           ScreenCase{"Japanese80x24", 80, 24, true},
                                           ScreenCase{"Japanese40x12", 40, 12, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
