// The built program from the outside: its log, its command line, and
// manifests that try to hurt it.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "RunProgram.h"
#include "tests/support/platform/system/WatchedFifo.h"

using ::testing::ContainerEq;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// Runs the built downloader as a child process in a scratch folder and judges it by its exit
// status, its output and the log it leaves there. Run points the working folder, TMPDIR and the
// registry store into that folder, so manifests saved with Write are found by plain name, and
// LogLines and Matching read the result back. The log grows from run to run, so tests that compare
// a single run's lines within a loop delete it first. The cases range from ordinary command lines
// to manifests, links, FIFOs and size limits that could make the program hang, crash or touch
// other files.
class ProgramStartTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side apart. Tests within one process
  // share the folder name, so whatever an earlier one left is removed first.
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("program-start-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "work");
  }
  void TearDown() override { fs::remove_all(root); }

  // SetUp does not create no-registry.reg, so jobs find no registry store unless a test puts
  // something at that name.
  ProgramResult Run(std::vector<std::string> arguments) {
    ProgramRun run;
    run.program = std::string(BUILD_BIN_DIR) + "/downloader";
    run.arguments = std::move(arguments);
    run.workingDirectory = (root / "work").string();
    run.environment["TMPDIR"] = (root / "tmp").string();
    run.environment["DOWNLOADER_UI"] = "console";
    run.environment["CORVANE_REGISTRY_FILE"] = (root / "no-registry.reg").string();
    // The user's language is English; the system's is this machine's.
    run.environment["LANG"] = "C.UTF-8";
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the developer's
    // shell would undo the language set above. Without the display variables there is no desktop
    // session to find.
    run.unsetEnvironment = {"DOWNLOADER_DEBUG_OUTPUT", "DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "LC_ALL",
                            "LC_MESSAGES"};
    run.deadline = std::chrono::seconds(30);
    return RunProgram(run);
  }

  std::string Log() const { return ReadUtf16LeFile((root / "tmp" / "downloader.log").string()); }

  // The log's lines without their indentation blank.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);) {
      // getline splits at the line feed and leaves the carriage return. Only one leading blank is
      // dropped, and empty lines are kept, so an index into the result is a line number of the
      // log.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == ' ') line.erase(0, 1);
      lines.push_back(line);
    }
    return lines;
  }

  // Matches anywhere in a line, in log order and with repeats kept, so the size of the result
  // counts how often something was logged.
  std::vector<std::string> Matching(const std::string& what) const {
    std::vector<std::string> found;
    for (const std::string& line : LogLines()) {
      if (line.find(what) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  // Binary mode writes the bytes as given, which the code page manifests need. The temporary
  // stream closes at the end of the statement, so the file is complete before Run starts.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root / "work" / name, std::ios::binary) << text;
  }

  fs::path root;
};

TEST_F(ProgramStartTest, EmptyFolderRunLogsEveryStepAndExitsZero) {
  const ProgramResult first = Run({});
  EXPECT_TRUE(first.exited);
  EXPECT_EQ(first.exitStatus, 0);
  const std::vector<std::string> lines = LogLines();
  // Stops the test before the fixed indexes below could reach past the end of a short log.
  ASSERT_GE(lines.size(), 16u) << Log();
  EXPECT_EQ(lines[0], "Downloader: Entering");
  EXPECT_EQ(lines[2], "Downloader - Application Version [0.1.0.15]");
  EXPECT_THAT(lines[3], HasSubstr("Downloader - Today's date (DDMMYYYY): "));
  EXPECT_THAT(lines[3], HasSubstr(". Tickcount:"));
  EXPECT_EQ(lines[4], "Downloader - ParseCmdLine - Command line: " + std::string(BUILD_BIN_DIR) + "/downloader");
  EXPECT_EQ(lines[5], "Downloader - ParseCmdLine - No switches found. Using defaults.");
  EXPECT_EQ(lines[6], "AppLanguage: getFourLetterLanguageAcronym - GetUserDefaultLanguage");
  EXPECT_EQ(lines[7], "AppLanguage: languageAcronymLookup - LANGID code 0x0409");
  // The system's language decides the rest of the language lines.
  std::size_t k = 8;
  while (k < lines.size() && lines[k].rfind("Downloader - Four letter language acronym [", 0) != 0) ++k;
  ASSERT_EQ(lines.size(), k + 9) << Log();
  EXPECT_THAT(lines[k + 1], HasSubstr("Downloader - Resource Dll "));
  EXPECT_EQ(lines[k + 2], "Downloader - Loading manifest file [manifest.xml]");
  EXPECT_EQ(lines[k + 3], "Downloader - Unable to load manifest file manifest.xml. Exiting");
  EXPECT_THAT(lines[k + 5], HasSubstr("Downloader - GetLastError "));
  EXPECT_EQ(lines[k + 6], "Downloader: ExitInstance");
  EXPECT_EQ(lines[k + 7], "Downloader: Leaving");
  // getline gives no entry after a final line feed, so this one stands for a blank line that the
  // run itself wrote at its end.
  EXPECT_EQ(lines[k + 8], "");
  const std::string firstLog = Log();

  Run({});
  const std::string both = Log();
  // The second run must append and leave the first run's text unchanged. This is an ASSERT because
  // substr below throws if the log became shorter than before. The 22 characters are the 20 of the
  // message plus CR LF.
  ASSERT_EQ(both.substr(0, firstLog.size()), firstLog);
  EXPECT_EQ(both.substr(firstLog.size(), 22), "Downloader: Entering\r\n");
}

TEST_F(ProgramStartTest, CommandLineCasesFromTheOutside) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> loaded;
  };
  // With the program path this makes 21 tokens: the path is 1, -manifest is 2, m1 is 3, m17 is 19,
  // and m18 and m19 fall beyond the limit.
  std::vector<std::string> twenty{"-manifest"};
  for (int i = 1; i <= 19; ++i) twenty.push_back("m" + std::to_string(i));
  // A repeated -manifest loses the name right after it, so B is not loaded but C is. The switch is
  // case-sensitive: -Manifest is unknown and the default manifest.xml is used. A -manifest with
  // nothing after it loads one empty name.
  const Case cases[] = {
      {{"-manifest", "a.xml", "b.xml", "c.xml"}, {"a.xml", "b.xml", "c.xml"}},
      {{"-manifest", "A", "-manifest", "B", "C"}, {"A", "C"}},
      {{"-Manifest", "x.xml"}, {"manifest.xml"}},
      {{"-lang", "deww", "-manifest"}, {""}},
      // Tokens 20 and later (the program path is the first) are ignored; of
      // the first 19, five manifests are read.
      {twenty, {"m1", "m2", "m3", "m4", "m5"}},
  };
  for (const Case& c : cases) {
    fs::remove(root / "tmp" / "downloader.log");
    const ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<std::string> loaded;
    for (const std::string& line : Matching("Downloader - Loading manifest file [")) {
      // The prefix up to and including the bracket is 36 characters, and 37 also takes off the
      // closing bracket. A line for a.xml is 42 long, which leaves 5; an empty name leaves 0.
      loaded.push_back(line.substr(36, line.size() - 37));
    }
    EXPECT_THAT(loaded, ContainerEq(c.loaded)) << c.arguments.front();
  }
  // These checks read the log of the last case only, because the loop deletes it before each run,
  // so the twenty-argument case has to stay last. m6 was parsed but is one manifest too many,
  // while m18 was never parsed and shows up only in text that repeats the whole command line.
  EXPECT_THAT(LogLines(), Contains(HasSubstr("ignoring [m6]")));
  EXPECT_THAT(LogLines(), Not(Contains(HasSubstr("[m18]"))));
  EXPECT_THAT(LogLines(), Contains(HasSubstr(" m17 m18 m19")));
}

TEST_F(ProgramStartTest, JobsInDocumentOrderWithACommentBetween) {
  Write("jobs.xml", "<PrintJobs><AutoFwDl/><!-- note --><FwLocDl/></PrintJobs>");
  Run({"-manifest", "jobs.xml"});
  // The comment is reported as a node of its own between the two jobs. The blank at the end of
  // each expected line is part of the message, since LogLines strips only a leading one.
  EXPECT_THAT(Matching("Found node"),
              ContainerEq(std::vector<std::string>{"Downloader - Found node AutoFwDl ",
                                                   "Downloader - Found node #comment ",
                                                   "Downloader - Found node FwLocDl "}));
}

// Manifests that must load and hand every job its section: one in a Windows
// code page with accented names, one whose document type names an outside
// definition (never read). Without a registry store each job stops right
// after loading its section.
TEST_F(ProgramStartTest, ManifestsInACodePageOrWithAnOutsideDefinitionLoadTheirJobs) {
  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> nodes;
  };
  // The literals are split before "che" because a hex escape takes in every hex digit that
  // follows, so \xE2c would be read as one number. The byte E2 in the code page must come out as
  // the UTF-8 pair C3 A2 in the node's name.
  const Case cases[] = {
      {"cp1252.xml",
       // windows-1252: "Mise \xE0 jour \x91\xE9t\xE9\x92 \x96 \x80" is "Mise à jour ‘été’ – €".
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<PrintJobs>\r\n"
       "  <AutoFwDl name=\"Mise \xE0 jour \x91\xE9t\xE9\x92 \x96 \x80\">\r\n"
       "    <DownloadFile models=\"Brivora \xE9l\xE9gante\">firmware-\xE9t\xE9.rfu</DownloadFile>\r\n"
       "  </AutoFwDl>\r\n  <T\xE2" "che/>\r\n  <AutoFwDl name=\"Deuxi\xE8me\"/>\r\n</PrintJobs>\r\n",
       {"AutoFwDl", "T\xC3\xA2" "che", "AutoFwDl"}},
      {"outside-definition.xml",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE PrintJobs SYSTEM \"manifest.dtd\">\n"
       "<PrintJobs><AutoFwDl name=\"update\"/></PrintJobs>\n",
       {"AutoFwDl"}},
  };
  for (const Case& c : cases) {
    fs::remove(root / "tmp" / "downloader.log");
    Write(c.file, c.bytes);
    const ProgramResult result = Run({"-manifest", c.file});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_THAT(LogLines(), Contains("Downloader - Manifest file [" + std::string(c.file) + "] successfully loaded"))
        << Log();
    std::vector<std::string> found;
    for (const std::string& line : Matching("Downloader - Found node ")) {
      // The prefix is 24 characters, and 25 also drops the trailing blank: the line for AutoFwDl
      // is 33 long and leaves 8.
      found.push_back(line.substr(24, line.size() - 25));
    }
    EXPECT_THAT(found, ContainerEq(c.nodes)) << c.file;
    // Only AutoFwDl nodes are jobs here: two in the first manifest, whose middle node is found but
    // loads no section, and one in the second.
    const auto jobs = static_cast<std::size_t>(std::count(c.nodes.begin(), c.nodes.end(), "AutoFwDl"));
    EXPECT_EQ(Matching("AutoFwDl-start - XML buffer successfully loaded.").size(), jobs) << c.file << "\n" << Log();
    EXPECT_THAT(LogLines(), Not(Contains(HasSubstr("Loading of XML buffer failed.")))) << c.file;
  }
}

TEST_F(ProgramStartTest, HostileManifestsAreRejectedWithoutHarm) {
  // 100000 nested elements would exhaust the stack of a parser that recurses once per level.
  std::string deep = "<PrintJobs>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  Write("deep.xml", deep + "</PrintJobs>");
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE PrintJobs [<!ENTITY l0 \"laugh\">";
  // Each entity repeats the one before it ten times, so l12 would expand to 10 to the power of 12
  // copies of "laugh", about five terabytes.
  for (int i = 1; i <= 12; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><PrintJobs><AutoFwDl name=\"&l12;\"/></PrintJobs>";
  Write("laughs.xml", laughs);
  // The outside file holds a job element, so if the entity were ever read in, a "Found node" line
  // would give it away in the last check.
  std::ofstream(root / "secret.txt") << "<AutoFwDl/>";
  Write("external.xml", "<?xml version=\"1.0\"?><!DOCTYPE PrintJobs [<!ENTITY x SYSTEM \"file://" +
                            (root / "secret.txt").string() + "\">]><PrintJobs>&x;</PrintJobs>");
  const ProgramResult result = Run({"-manifest", "deep.xml", "laughs.xml", "external.xml"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitStatus, 0);
  // All three names are given in one run, so a rejected manifest must also not keep the next one
  // from being tried.
  EXPECT_EQ(Matching("Unable to load manifest file").size(), 3u) << Log();
  EXPECT_TRUE(Matching("Found node").empty());
}

TEST_F(ProgramStartTest, ALinkPlantedAtTheLogPathIsNotFollowed) {
  const fs::path victim = root / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, root / "tmp" / "downloader.log");
  const ProgramResult result = Run({});
  EXPECT_EQ(result.exitStatus, 0);
  // The target must keep its text and the link must still be a link, so the program may neither
  // write through it nor replace it with a log of its own. It still exits with zero.
  EXPECT_EQ(ReadFileBytes(victim.string()), "precious");
  EXPECT_TRUE(fs::is_symlink(root / "tmp" / "downloader.log"));
}

// A log that has already passed the file-size limit (`ulimit -f`): every
// write to it fails, which the log ignores; the program must not be ended
// by the signal that such a write raises.
TEST_F(ProgramStartTest, ALogBeyondTheFileSizeLimitDoesNotEndTheProgram) {
  const fs::path log = root / "tmp" / "downloader.log";
  std::ofstream(log, std::ios::binary) << "";
  ::chmod(log.c_str(), 0600);
  // This makes the log 2097152 bytes, twice the limit of 1048576 set below, so anything appended
  // starts beyond the limit.
  fs::resize_file(log, 2u << 20);
  // Run always starts the downloader directly, so the settings are repeated here for prlimit.
  // prlimit sets the limit and then becomes the downloader, so the signal and exit status seen
  // below are the downloader's own.
  ProgramRun run;
  run.program = "/usr/bin/prlimit";
  run.arguments = {"--fsize=1048576", std::string(BUILD_BIN_DIR) + "/downloader", "-manifest", "none.xml"};
  run.workingDirectory = (root / "work").string();
  run.environment["TMPDIR"] = (root / "tmp").string();
  run.environment["DOWNLOADER_UI"] = "console";
  run.environment["CORVANE_REGISTRY_FILE"] = (root / "no-registry.reg").string();
  run.unsetEnvironment = {"DOWNLOADER_DEBUG_OUTPUT", "DISPLAY", "WAYLAND_DISPLAY"};
  run.deadline = std::chrono::seconds(30);
  if (!fs::exists(run.program)) GTEST_SKIP() << "no prlimit";
  const ProgramResult result = RunProgram(run);
  EXPECT_EQ(result.signal, 0) << "ended by signal " << result.signal;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  // An unchanged size shows that no write got through and that the log was not cut short or
  // started afresh.
  EXPECT_EQ(fs::file_size(log), 2u << 20);
}

// Names where the program reads a file but finds none it may read: refused
// at once with what they are, never waited on (a FIFO would hold the
// program until some writer came along).
struct NoInputFileCase {
  const char* name;
  const char* manifest;  // the manifest's name in the working folder
  // "@fifo" or "@folder" has Make create that at the manifest's name; an empty string leaves the
  // name alone. storeIs works the same way for the registry store.
  const char* manifestIs;
  const char* storeIs;    // what stands at the registry store's name
  // A part of the log line that must appear, not the whole line.
  const char* line;
};

const NoInputFileCase kNoInputFileCases[] = {
    {"ManifestIsAFifo", "fifo.xml", "@fifo", "", "Downloader - Manifest file [fifo.xml]: not a regular file (a FIFO, a device or a socket)"},
    {"ManifestIsAFolder", "folder.xml", "@folder", "", "Downloader - Manifest file [folder.xml]: the name is a folder, not a file"},
    {"RegistryStoreIsAFifo", "jobs.xml", "", "@fifo", "cannot be read: it is not a regular file"},
    {"RegistryStoreIsAFolder", "jobs.xml", "", "@folder", "cannot be read: it is a folder, not a file"},
};

// ProgramStartTest is already a Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NoInputFileTest : public ProgramStartTest, public ::testing::WithParamInterface<NoInputFileCase> {
 protected:
  // Returns a watcher only for a FIFO; a folder is created but gives null, as does an empty
  // string. The caller keeps the result beyond the run so that it can be asked afterwards. EXPECT
  // is used because ASSERT does not compile in a function that returns a value.
  std::unique_ptr<WatchedFifo> Make(const std::string& what, const fs::path& path) {
    if (what == "@folder") fs::create_directory(path);
    if (what != "@fifo") return nullptr;
    auto fifo = std::make_unique<WatchedFifo>(path);
    EXPECT_TRUE(fifo->Made());
    return fifo;
  }
};

TEST_P(NoInputFileTest, IsRefusedAtOnce) {
  const NoInputFileCase& c = GetParam();
  // Written for every case but loaded only by the registry store ones, whose AutoFwDl job is what
  // leads the program to the store. The other cases put their FIFO or folder at a different name.
  Write("jobs.xml", "<PrintJobs><AutoFwDl name=\"fw\"/></PrintJobs>");
  const auto manifest = Make(c.manifestIs, root / "work" / c.manifest);
  const auto store = Make(c.storeIs, root / "no-registry.reg");
  const ProgramResult result = Run({"-manifest", c.manifest});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_THAT(LogLines(), Contains(HasSubstr(c.line))) << Log();
  // An entry is null where a folder or nothing was made. The exit status alone would not show that
  // the program had been stuck on a FIFO for a while.
  for (const auto* fifo : {manifest.get(), store.get()}) {
    if (fifo != nullptr) {
      EXPECT_FALSE(fifo->Released()) << "the program waited for a writer of " << fifo->Path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NoInputFileTest, ::testing::ValuesIn(kNoInputFileCases),
                         [](const ::testing::TestParamInfo<NoInputFileCase>& info) { return info.param.name; });

}  // namespace

namespace {

TEST_F(ProgramStartTest, HelpAndVersionSayWhatTheyShouldAndDoNothingElse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string startsWith;
  };
  // Help and version are found anywhere on the command line, even after a manifest name, and the
  // first of them wins: --version before --help prints the version.
  const Case cases[] = {
      {{"--help"}, "Usage: downloader [-manifest FILE...]"},
      {{"-h"}, "Usage: downloader [-manifest FILE...]"},
      {{"-?"}, "Usage: downloader [-manifest FILE...]"},
      {{"/?"}, "Usage: downloader [-manifest FILE...]"},
      {{"-manifest", "a.xml", "-h"}, "Usage: downloader [-manifest FILE...]"},
      {{"--version"}, "downloader 0.1.0.15\n"},
      {{"-manifest", "a.xml", "--version", "--help"}, "downloader 0.1.0.15\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run(c.arguments);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output.rfind(c.startsWith, 0), 0u) << result.output;
    EXPECT_EQ(result.errors, "");
    // Not even an empty log may be created. The check holds for every case because the one run
    // that does write a log comes after the loop.
    EXPECT_FALSE(fs::exists(root / "tmp" / "downloader.log")) << c.startsWith;
  }
  // A switch of the program's own kind is parsed as ever: unknown, ignored.
  const ProgramResult ignored = Run({"-help"});
  EXPECT_EQ(ignored.output, "");
  EXPECT_TRUE(fs::exists(root / "tmp" / "downloader.log"));
}

}  // namespace
