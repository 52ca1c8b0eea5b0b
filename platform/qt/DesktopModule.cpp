// The desktop module's entry: the program loads this library only when it
// shows its windows on a desktop, and gets the Qt user interface from here.
#include <memory>
#include <string>

#include "platform/qt/DesktopUi.h"
#include "platform/qt/RaiseTopLevelWindow.h"
#include "platform/ui/DesktopFrontEnd.h"

namespace platform {
namespace {

class QtFrontEnd final : public DesktopFrontEnd {
 public:
  explicit QtFrontEnd(std::unique_ptr<QtUi> ui) : ui_(std::move(ui)) {}

  Ui& WindowsUi() override { return *ui_; }
  void SetLogNote(std::function<void(const std::string&)> note) override { ui_->SetLogNote(std::move(note)); }
  bool RaiseTopLevelWindow(const std::string& title, std::chrono::milliseconds limit) override {
    return platform::RaiseTopLevelWindow(title, limit);
  }

 private:
  std::unique_ptr<QtUi> ui_;
};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::DesktopFrontEnd* downloader_make_desktop(
    const char* programName, platform::SystemMessageLoop* loop) noexcept {
  if (loop == nullptr) return nullptr;
  try {
    return new platform::QtFrontEnd(platform::MakeDesktopUi(programName != nullptr ? programName : "", *loop));
  } catch (...) {
    return nullptr;
  }
}
