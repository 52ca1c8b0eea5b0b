/*
 * Fills and reads the single table of the device selection window for the dialog's logic. Columns
 * have to go in before rows, because a row takes texts only for the columns that exist when it is
 * inserted. The selection is then read back as row numbers, and a cell's text by row and column.
 * List calls for a control other than kDeviceList do nothing or return an empty result. A flag
 * pairs the wait cursor with its restore across SetWaitCursor, Close and the destructor.
 */
#include "platform/qt/QtDeviceSelectionView.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "platform/qt/DeviceSelectionWindow.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/TemplateWidgets.h"

namespace platform {

using selection_template::kDeviceList;

QtDeviceSelectionView::QtDeviceSelectionView(WindowId window, MessageLoop& loop)
    : TemplateDialogView(window, loop), window_(std::make_unique<DeviceSelectionWindow>(Sink())) {
  SetWindow(*window_);
}

QtDeviceSelectionView::~QtDeviceSelectionView() { SetWaitCursor(false); }

void QtDeviceSelectionView::Show() {
  ShowAtTemplateSize(*window_, selection_template::kDialog);
  // The list has the focus, as the first control that takes it.
  window_->DeviceList()->setFocus(Qt::OtherFocusReason);
}

void QtDeviceSelectionView::Close() {
  // The override cursor belongs to the whole application, so hiding the window alone would leave
  // it over the program's other windows.
  SetWaitCursor(false);
  window_->CloseByProgram();
}

void QtDeviceSelectionView::InsertListColumn(int control, int column, const std::string& heading, int width) {
  if (control != kDeviceList) return;
  QTableWidget* list = window_->DeviceList();
  // An index out of range moves to the nearest end: with 2 columns, 5 becomes 2 and appends, and
  // -1 becomes 0.
  column = std::clamp(column, 0, list->columnCount());
  list->insertColumn(column);
  list->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromStdString(heading)));
  // A column of no width is there, but not to be seen.
  list->setColumnWidth(column, width);
  list->setColumnHidden(column, width <= 0);
}

void QtDeviceSelectionView::InsertListRow(int control, int row, const std::vector<std::string>& texts) {
  if (control != kDeviceList) return;
  QTableWidget* list = window_->DeviceList();
  row = std::clamp(row, 0, list->rowCount());
  list->insertRow(row);
  // Surplus texts are dropped. A column without a text gets no item, which ListCellText reads as
  // an empty string.
  for (int column = 0; column < list->columnCount() && static_cast<std::size_t>(column) < texts.size(); ++column) {
    auto* item = new QTableWidgetItem(QString::fromStdString(texts[static_cast<std::size_t>(column)]));
    // Without Qt::ItemIsEditable the user can select a cell but not type in it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    list->setItem(row, column, item);
  }
}

void QtDeviceSelectionView::SetListStyle(int control, bool fullRowSelect, bool gridLines) {
  if (control != kDeviceList) return;
  QTableWidget* list = window_->DeviceList();
  list->setSelectionBehavior(fullRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  list->setShowGrid(gridLines);
}

std::vector<int> QtDeviceSelectionView::SelectedListRows(int control) const {
  std::vector<int> rows;
  if (control != kDeviceList) return rows;
  for (const QModelIndex& index : window_->DeviceList()->selectionModel()->selectedIndexes()) {
    rows.push_back(index.row());
  }
  // The model gives one index per selected cell: rows 4 and 1 selected across two columns may come
  // as 4, 4, 1, 1 and leave as 1, 4. Sorting comes first because std::unique drops only
  // neighbours.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

std::string QtDeviceSelectionView::ListCellText(int control, int row, int column) const {
  if (control != kDeviceList) return {};
  const QTableWidgetItem* item = window_->DeviceList()->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

void QtDeviceSelectionView::SetWaitCursor(bool busy) {
  // Qt stacks override cursors, so a second push for the same busy state would need a second
  // restore.
  if (busy == waitCursor_) return;
  waitCursor_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The check that follows blocks the loop: show the cursor before it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace platform
