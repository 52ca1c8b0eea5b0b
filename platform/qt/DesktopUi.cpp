/*
 * Creates the QApplication, with a command line that holds just a program name, and wraps it with
 * the message loop in a QtUi. The application-wide settings are made here, after the QApplication
 * exists and before the caller gets the result.
 */
#include "platform/qt/DesktopUi.h"

#include <QApplication>
#include <clocale>

#include "resources/qt/ApplicationIcon.h"

namespace platform {
namespace {

// The command line Qt sees; QApplication keeps pointers into it for its
// whole life.
struct QtCommandLine {
  // The pointer leads into this object's own string, so the object must stay where it was built.
  explicit QtCommandLine(const std::string& programName) : program(programName) {
    arguments[0] = program.data();
  }
  std::string program;
  int count = 1;
  char* arguments[2] = {nullptr, nullptr};
};

// The base is constructed before the member, so Qt reads the command line before the pointer is
// moved; the move leaves the object itself at its address.
class ApplicationWithCommandLine : public QApplication {
 public:
  explicit ApplicationWithCommandLine(std::unique_ptr<QtCommandLine> commandLine)
      : QApplication(commandLine->count, commandLine->arguments), commandLine_(std::move(commandLine)) {}

 private:
  std::unique_ptr<QtCommandLine> commandLine_;
};

class DesktopUi : public QtUi {
 public:
  DesktopUi(SystemMessageLoop& loop, std::unique_ptr<QApplication> application)
      : QtUi(loop, std::move(application)) {}
};

}  // namespace

std::unique_ptr<QtUi> MakeDesktopUi(const std::string& programName, SystemMessageLoop& loop) {
  // Copied into a string because later setlocale calls may overwrite the returned text.
  // QApplication's constructor sets the locale from the environment on Unix; the copy puts the
  // earlier one back.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  auto application = std::make_unique<ApplicationWithCommandLine>(
      std::make_unique<QtCommandLine>(programName.empty() ? std::string("downloader") : programName));
  std::setlocale(LC_ALL, locale.c_str());
  QApplication::setWindowIcon(resources::ApplicationIcon());
  QApplication::setApplicationName(QStringLiteral("Downloader"));
  // The program, not Qt, decides when it ends.
  QApplication::setQuitOnLastWindowClosed(false);
  return std::make_unique<DesktopUi>(loop, std::move(application));
}

}  // namespace platform
