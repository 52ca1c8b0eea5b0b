#pragma once
// The About box (template 100): the program's icon, its name and version, a
// notice line and an OK button, under the caption "About Downloader".
#include <QDialog>
#include <memory>

namespace platform {

// The box, not yet shown. Its object name is "aboutBox"; the OK button's is "1".
// With a parent, the box stays above it and opens centred over it.
std::unique_ptr<QDialog> MakeAboutBox(QWidget* parent = nullptr);

}  // namespace platform
