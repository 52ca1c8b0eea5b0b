#pragma once
// Firmware and localization for the printer in one job: the bundle begins
// with three PJL lines and three 32-bit words, carries the localization file
// and then the firmware file, pads them to whole words and ends with the
// 32-bit sum of their bytes. When only one file is needed it goes unchanged.
#include <cstdint>
#include <string>

#include "delivery/ByteStream.h"
#include "platform/system/InputFile.h"

class CDebug;
class CDownloaderApp;

class RFUPackager {
 public:
  // The size fileSize reports for a file it cannot measure.
  static constexpr uint32_t kNoSize = 0xFFFFFFFFu;
  // The printer's service-mode access value: the built-in value, which the
  // program's registry value "ServiceModeValue" replaces.
  static constexpr const char* kDefaultServiceModeValue = "KRYNDOLAX";

  // A service-mode value that is not nine upper-case letters would shift the
  // header: the built-in value takes its place (see AcceptedServiceModeValue).
  RFUPackager(CDebug* log, std::string serviceModeValue);
  // Packager of the program: its log, and the service-mode value from the
  // program's registry key (never logged).
  explicit RFUPackager(CDownloaderApp* app);

  // The file's size in bytes, or kNoSize when it cannot be opened, is no
  // regular file (a folder, a FIFO, a device) or does not fit the bundle's
  // 32-bit fields.
  uint32_t fileSize(const std::string& fileName);
  // Single-file form: appends the whole file. Like every file packed, it is
  // refused when it changes while it is read (an installer still copying it).
  bool addFile(ByteStream& stream, const std::string& fileName);
  // Bundle form: appends the file, which must still have the size measured,
  // and gives the sum of its bytes, modulo 2^32.
  bool addFile(const std::string& fileName, uint32_t size, ByteStream& stream, uint32_t& checksum);
  // Appends a whole bundle of the two files; an empty firmware file is refused.
  bool package(ByteStream& stream, const std::string& localizationFileName, const std::string& firmwareFileName);
  // True after package refused a firmware file for being empty: there was
  // nothing to send, not a fault of the packing.
  bool EmptyFirmware() const { return emptyFirmware_; }

  // The three header lines, each with its LF.
  std::string HeaderLines() const;

 private:
  // The file opened for reading; when it is no regular file, unableLine
  // (with the name) and the reason are logged.
  platform::InputFile OpenFile(const std::string& fileName, const char* unableLine);
  bool AppendFile(platform::InputFile& file, const std::string& fileName, uint64_t size, ByteStream& stream,
                  uint32_t& sum);

  CDebug* log_;
  std::string serviceModeValue_;
  bool emptyFirmware_ = false;
};
