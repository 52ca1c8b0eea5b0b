#pragma once
// The application object: it runs the whole program from start-up
// (InitInstance) to shut-down (ExitInstance), owns the log, the command-line
// settings and the run flags, and is the home of the operations the jobs
// share. Those operations live in the folder of their subsystem, each family
// in a file of its own.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CDebug.h"
#include "app/CmdLineSettings.h"
#include "app/TextSource.h"
#include "app/WatchedMutexes.h"
#include "app/WatchedUi.h"
#include "delivery/ByteStream.h"
#include "delivery/StableFileRead.h"
#include "discovery/InstalledDevice.h"
#include "discovery/PrinterConnection.h"
#include "platform/Platform.h"
#include "platform/library/LibraryLoader.h"
#include "platform/system/InputFile.h"
#include "platform/ui/Ui.h"
#include "report/RunReport.h"

namespace platform {
// Not included: on Windows the spooler's names must be seen as the system's
// headers leave them, wherever these come first.
class Spooler;
using SpoolHandle = uint64_t;
}  // namespace platform

class XML_PARSER;
namespace platform {
class ShutdownInhibitor;
}

class CDownloaderApp {
 public:
  // The process's command line: the arguments as the shell split them.
  CDownloaderApp(const platform::Platform& platform, std::vector<std::string> arguments);
  ~CDownloaderApp();
  CDownloaderApp(const CDownloaderApp&) = delete;
  CDownloaderApp& operator=(const CDownloaderApp&) = delete;

  // ---- Start-up, command line, dispatch and shut-down.
  bool InitInstance();
  // Opens the log when it is not open yet (InitInstance does it first); for
  // programs that use the shared operations without running a manifest.
  void OpenLog();
  int ExitInstance();
  bool ParseCmdLine();
  // The system's text for an error code, or "Unknown Error" when it has none.
  std::string GetErrorText(int code);

  // ---- Texts and message boxes.
  // The text of a catalogue number from the current source (empty if none).
  std::string LoadText(int number) const;
  // The application message box: "[#slf]" becomes a line break; one OK
  // button, the application icon; right-to-left with an Arabic or Hebrew
  // resource library. Returns the button that closed it.
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style = 0,
                     unsigned helpContext = 0);
  // The framework's message box for a catalogue number, under the
  // application's title (text 253).
  int ShowFrameworkMessageBox(int textNumber, platform::MessageBoxIcon icon);
  // Replaces the source of the texts (a loaded resource library).
  void SetTextSource(std::unique_ptr<TextSource> source, std::string libraryName);
  // Loads the resource library of the user's language, or the -resourceDll
  // one, when it lies beside the program; English otherwise.
  void LoadResourceLibrary();
  void ReleaseResourceLibrary();

  // ---- Access for the jobs and shared operations.
  CDebug* Log() const { return log_.get(); }
  // Lines of what happened before the log was opened (the program's start),
  // written to it by InitInstance after the version.
  void NoteAtStart(std::vector<std::string> lines) { startNotes_ = std::move(lines); }
  const CmdLineSettings& Settings() const { return settings_; }
  const platform::Platform& Platform() const { return platform_; }
  const std::vector<std::string>& ArgumentTable() const { return argumentTable_; }
  // The facts of the run for the -report file; the jobs record into it.
  RunReport& Report() { return report_; }

  // ---- The report (report/).
  // With -report, reads the printer's firmware datecode once it is back
  // from its restart and records it for the open job.
  void RecordFirmwareAfterRestart(const PrinterConnection& connection);
  // With -report, writes the report file (atomically); logs a failure.
  void WriteReport();

  // ---- Registry configuration (discovery/RegistryConfiguration.cpp).
  // Reads a REG_SZ value of the program's key (created when absent); true
  // when the text is not empty. The location only shows in the log.
  bool GetRegistryString(const std::string& location, const std::string& valueName, std::string& text);
  // Reads a value of any key read-only, 255 characters at most; the text is
  // left unchanged on failure.
  bool QueryRegistryString(const std::string& keyPath, const std::string& valueName, std::string& text);
  bool ReadRegistryEntries(const std::string& location, PrinterConnection& connection);

  // ---- Installed printers and ports (discovery/InstalledPrinters.cpp).
  uint32_t GetInstalledPrinters(const std::string& driverName);
  void GetInstalledPrinter(std::string& scratch, const std::string& portName, uint32_t index);
  bool EnumeratePrinters(const std::string& printerName);

  // ---- Printer selection (discovery/PrinterSelection.cpp).
  // Lists the installed printers of the driver for the user to choose one
  // that answers: 0 and the record filled, 17 when the driver has no
  // printer, 99 when the user cancelled.
  int GetSelectedPrinterData(const std::string& driverName, PrinterConnection& connection);

  // ---- Printer documents (device/DeviceDocuments.cpp).
  // Fetches the page and parses it into the document object.
  bool ReadXMLFile(PrinterConnection connection, const std::string& pagePath, XML_PARSER* document);
  // Sends the XML text to the page.
  bool WriteXMLFile(PrinterConnection connection, const std::string& pagePath, std::string& text);

  // ---- Rediscovery (discovery/Rediscovery.cpp).
  // The current address of the device with this hardware address, or empty.
  std::string GetIPAddress(const std::string& macAddress);
  // Reads the page, falling back to the host name and then to rediscovery
  // for a network printer: 0, 93 (rediscovered), 13, 14 or 20.
  int TryToCommunicateWithDevice(PrinterConnection& connection, const std::string& pagePath, XML_PARSER* document);

  // ---- Firmware datecodes (delivery/FirmwareDatecodes.cpp).
  // Validates both datecodes (reading the file's from the firmware file when
  // empty) and writes their values; the caller compares them.
  bool GetFWDateCodes(std::string deviceDatecode, std::string fileDatecode, std::string firmwareFileName,
                      uint32_t& deviceValue, uint32_t& fileValue);
  bool ReadDateCodeFromRFUFile(std::string firmwareFileName, std::string& datecode);

  // ---- Raw print jobs (delivery/RawPrintJobs.cpp).
  // Sends a file beside the program as one RAW job (nothing for IO_FILE);
  // the bytes the spooler took go to sentBytes when given. A file of no
  // bytes is a failure to send: firmware or a localization of no bytes
  // programs nothing, and a print file of no bytes prints nothing.
  bool SendPrintJob(const std::string& printerName, const std::string& fileName, eIoType ioType,
                    const std::string& documentName, uint64_t* sentBytes = nullptr);
  bool RawDataToPrinter(const std::string& printerName, const uint8_t* data, uint32_t length,
                        const std::string& documentName);
  bool ReadFileWithAlloc(const std::string& fileName, uint32_t* size, ByteStream* block);
  // The name resolved against the program's folder; empty on failure.
  std::string GetFullFilePath(const std::string& fileName);

  // ---- The wait for a ready printer (delivery/WaitFor.cpp).
  bool WaitFor(PrinterConnection connection, std::vector<std::string> waitStates,
               std::vector<std::string> exitStates, int budgetSeconds);

  // ---- The end of the session (app/ShutdownInhibition.cpp).
  // Holds off shutdown and sleep while the returned object lives; null (and
  // logged) where the system offers no way to.
  std::unique_ptr<platform::ShutdownInhibitor> InhibitShutdown();

  // ---- Other programs (app/DownloaderCreateProcess.cpp).
  // Starts the program of the command line (its first token, found beside
  // this program or on the PATH) and does not wait for it; true when it was
  // started.
  bool DownloaderCreateProcess(std::string commandLine);

  InstalledDeviceTable installedDevices;
  uint32_t installedDeviceCount = 0;
  bool rebootRequested = false;
  bool printerRediscovered = false;

 private:
  void RunManifest(const std::string& path);
  // For a person at a terminal: one line that says what happened, with
  // where the log is. Nothing is written without a terminal.
  void NoteOnTerminal(const std::string& what);
  // After the hand-over of a job (delivery/RawPrintJobs.cpp): follows it
  // until the spooler says the printer took it; a job that fails is
  // cancelled. The printer is the spooler handle's.
  bool FollowSpoolJob(uint64_t printer, uint32_t length);

  // How a RAW job's bytes went to the spooler: all of them; a write failed;
  // the spooler took fewer than it was given; or they must not be printed
  // (the file changed while it was sent).
  enum class SpoolData { Sent, WriteFailed, Short, Withdrawn };
  // Writes the job's bytes to the open page; `written` counts those accepted.
  using SpoolDataWriter = std::function<SpoolData(platform::Spooler&, platform::SpoolHandle, std::size_t& written)>;
  // One RAW job of `length` bytes, every step logged and unwound on failure;
  // a job whose bytes did not all go out as they should is cancelled.
  bool SpoolRawJob(const std::string& printerName, const std::string& documentName, uint32_t length,
                   const SpoolDataWriter& writeData);
  // The regular file at the full path, open for sending; empty (logged) when
  // it is none or too large for one job.
  std::optional<platform::InputFile> OpenFileToSend(const std::string& fileName);
  // The log line for a file that was read but must not be sent.
  void LogUnsendable(StableRead result, const std::string& fileName);

  platform::Platform platform_;
  // What the jobs are given of the interface and the mutexes: the same
  // services, watched so that a job that did nothing visible can be told.
  std::unique_ptr<WatchedUi> watchedUi_;
  std::unique_ptr<WatchedMutexes> watchedMutexes_;
  std::unique_ptr<CDebug> log_;
  CmdLineSettings settings_;
  RunReport report_;
  std::unique_ptr<TextSource> textSource_;
  std::string resourceLibraryName_;
  std::shared_ptr<platform::LoadedLibrary> resourceLibrary_;  // released at shut-down
  std::vector<std::string> arguments_;      // as received from the system
  std::vector<std::string> argumentTable_;  // the tokens taken, at most kMaxTokens
  std::vector<std::string> startNotes_;
};

// The command line yields at most this many tokens, the program path included.
inline constexpr std::size_t kMaxCommandLineTokens = 19;
