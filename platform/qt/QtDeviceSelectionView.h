#pragma once
// The printer selection dialog (template 235) as a desktop window. The
// dialog's logic sets it up through the DialogView calls; the user's actions
// come back to the logic as messages for its window on the program's loop.
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/MessageLoop.h"
#include "platform/qt/TemplateDialogView.h"

namespace platform {

class DeviceSelectionWindow;

class QtDeviceSelectionView : public TemplateDialogView {
 public:
  QtDeviceSelectionView(WindowId window, MessageLoop& loop);
  // Gives back the wait cursor if it is still shown.
  ~QtDeviceSelectionView() override;
  QtDeviceSelectionView(const QtDeviceSelectionView&) = delete;
  QtDeviceSelectionView& operator=(const QtDeviceSelectionView&) = delete;

  void SetControlBold(int, bool) override {}
  void SetProgressRange(int, uint32_t, uint32_t) override {}
  void SetProgressPosition(int, uint32_t) override {}
  void AddMenuItem(unsigned, const std::string&) override {}
  void Show() override;
  void ShowAboutBox() override {}
  void Close() override;

  void InsertListColumn(int control, int column, const std::string& heading, int width) override;
  void InsertListRow(int control, int row, const std::vector<std::string>& texts) override;
  void SetListStyle(int control, bool fullRowSelect, bool gridLines) override;
  std::vector<int> SelectedListRows(int control) const override;
  std::string ListCellText(int control, int row, int column) const override;
  void SetWaitCursor(bool busy) override;

  // The window itself, for tests and screenshots.
  DeviceSelectionWindow& Window() const { return *window_; }

 private:
  std::unique_ptr<DeviceSelectionWindow> window_;
  bool waitCursor_ = false;
};

}  // namespace platform
