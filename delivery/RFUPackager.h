#pragma once
// Firmware and localization for the printer in one job: the bundle begins
// with three PJL lines and three 32-bit words, carries the localization file
// and then the firmware file, pads them to whole words and ends with the
// 32-bit sum of their bytes. When only one file is needed it goes unchanged.
#include <cstdint>
#include <string>

#include "delivery/ByteStream.h"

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

  // The file's size in bytes, or kNoSize when it cannot be opened (or does
  // not fit the bundle's 32-bit fields).
  uint32_t fileSize(const std::string& fileName);
  // Single-file form: appends the whole file.
  bool addFile(ByteStream& stream, const std::string& fileName);
  // Bundle form: appends exactly size bytes of the file and gives the sum of
  // those bytes, modulo 2^32.
  bool addFile(const std::string& fileName, uint32_t size, ByteStream& stream, uint32_t& checksum);
  // Appends a whole bundle of the two files.
  bool package(ByteStream& stream, const std::string& localizationFileName, const std::string& firmwareFileName);

  // The three header lines, each with its LF.
  std::string HeaderLines() const;

 private:
  CDebug* log_;
  std::string serviceModeValue_;
};
