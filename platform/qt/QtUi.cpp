/*
 * Puts the program's dialogs and message boxes on the desktop through Qt while the program's own
 * message loop stays in charge. Construction hooks Qt's event processing into a SystemMessageLoop
 * and destruction unhooks it, so the loop must outlive this object. The resource layout changes
 * application-wide state, and windows take their sizes from it as they are built, so it has to be
 * set before they are created.
 */
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/loop/SystemMessageLoop.h"
#include "platform/qt/DesktopSession.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/ModalOnLoop.h"
#include "platform/qt/QtDeviceSelectionView.h"
#include "platform/qt/QtDialogView.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtLanguageLocationView.h"
#include "platform/qt/QtMessageBox.h"

namespace platform {

QtUi::QtUi(MessageLoop& loop) : QtUi(loop, nullptr) {}

QtUi::QtUi(MessageLoop& loop, std::unique_ptr<QApplication> application)
    : application_(std::move(application)), loop_(loop), session_(std::make_unique<DesktopSession>(loop)) {
  if (auto* system = dynamic_cast<SystemMessageLoop*>(&loop)) InstallQtEventPump(*system);
}

QtUi::~QtUi() {
  if (auto* system = dynamic_cast<SystemMessageLoop*>(&loop_)) system->SetEventPump(nullptr);
}

void QtUi::SetResourceLayout(const ResourceLayout& layout) {
  if (!layout.font.empty()) {
    QFont font = QApplication::font();
    // The former family stays as the fallback; setting A and then B leaves B, A.
    font.setFamilies({QString::fromStdString(layout.font), font.family()});
    QApplication::setFont(font);
  }
  QApplication::setLayoutDirection(layout.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  DialogUnits::SetWidthPercent(static_cast<int>(layout.widthPercent));
  // The old translation goes even if no new one loads, so a former language never lingers.
  if (toolkitTexts_) {
    QCoreApplication::removeTranslator(toolkitTexts_.get());
    toolkitTexts_.reset();
  }
  if (layout.language.empty()) return;
  auto texts = std::make_unique<QTranslator>();
  const QString language = QString::fromStdString(layout.language);
  // For de_AT this tries qtbase_de_AT before qtbase_de. Qt does not own an installed translator,
  // so the member keeps it alive.
  if (texts->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(texts.get())) {
    toolkitTexts_ = std::move(texts);
  } else if (note_) {
    note_("Downloader - SetResourceLayout - no translation of the desktop's own texts for [" + layout.language +
          "]: its buttons stay in English.");
  }
}

int QtUi::ShowMessageBox(const MessageBoxRequest& request) {
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(request);
  // A Quit message also ends this early, and the caller still gets kIdOk.
  RunModalOnLoop(*box, loop_);
  return kIdOk;  // the box has only its OK button
}

std::unique_ptr<DialogView> QtUi::CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) {
  if (dialogTemplate == kDeviceSelectionDialog) return std::make_unique<QtDeviceSelectionView>(window, loop);
  if (dialogTemplate == kLanguageLocationDialog) {
    // Reads note_ at each call, so the view must not outlive this object.
    return std::make_unique<QtLanguageLocationView>(window, loop, [this](const std::string& line) {
      if (note_) note_(line);
    });
  }
  if (dialogTemplate != kFirmwareProgressDialog) return nullptr;
  return std::make_unique<QtDialogView>(window, loop);
}

}  // namespace platform
