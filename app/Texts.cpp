// The application's texts: loading by number, the message boxes, and the
// system's error texts.
#include "app/CDownloaderApp.h"
#include "app/TextNumbers.h"
#include "app/TextPlaceholders.h"
#include "platform/system/SystemServices.h"

// Gives an empty text while no source is set, just as for a number that the source lacks.
std::string CDownloaderApp::LoadText(int number) const { return textSource_ ? textSource_->Text(number) : std::string(); }

// The previous source is destroyed here, which is why ReleaseResourceLibrary calls this before it
// lets go of the library behind that source.
void CDownloaderApp::SetTextSource(std::unique_ptr<TextSource> source, std::string libraryName) {
  textSource_ = std::move(source);
  resourceLibraryName_ = std::move(libraryName);
}

namespace {

// Arabic and Hebrew resource libraries read from right to left.
bool IsRightToLeftLibrary(const std::string& libraryName) {
  // The search is case-sensitive and covers the whole name, not just the language part.
  return libraryName.find("ar") != std::string::npos || libraryName.find("he") != std::string::npos;
}

}  // namespace

int CDownloaderApp::ShowMessageBox(const std::string& text, const std::string& caption, unsigned /*style*/,
                                   unsigned helpContext) {
  platform::MessageBoxRequest request;
  request.text = ExpandLineBreakPlaceholders(text);
  request.caption = caption;
  request.icon = platform::MessageBoxIcon::Application;
  request.rightToLeft = IsRightToLeftLibrary(resourceLibraryName_);
  request.helpContext = helpContext;
  report_.MessageShown(request.text);
  return platform_.ui->ShowMessageBox(request);
}

int CDownloaderApp::ShowFrameworkMessageBox(int textNumber, platform::MessageBoxIcon icon) {
  platform::MessageBoxRequest request;
  request.text = LoadText(textNumber);
  request.caption = LoadText(text::kPrinterUpdateTitle);
  request.icon = icon;
  request.rightToLeft = IsRightToLeftLibrary(resourceLibraryName_);
  report_.MessageShown(request.text);
  return platform_.ui->ShowMessageBox(request);
}

std::string CDownloaderApp::GetErrorText(int code) {
  std::string message = platform_.system->ErrorText(code);
  // Keeps what precedes the first carriage return: "Access denied.\r\n" becomes "Access denied.".
  // A text that starts with one becomes empty and so ends as the unknown-error text.
  if (const std::size_t cr = message.find('\r'); cr != std::string::npos) message.erase(cr);
  if (message.empty()) return LoadText(text::kUnknownError);
  return message;
}
