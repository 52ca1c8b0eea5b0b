#pragma once
// A platform made of test doubles, for unit tests of the program's logic:
// fake system services, the virtual message loop and the scripted UI. Tests
// add the doubles of other services as they need them.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/platform/discovery/ScriptedDiscoveryLibrary.h"
#include "tests/support/platform/http/ScriptedHttpClient.h"
#include "tests/support/platform/language/FixedUiLanguages.h"
#include "tests/support/platform/library/FakeLibraryLoader.h"
#include "tests/support/platform/mutex/FakeNamedMutexes.h"
#include "tests/support/platform/process/RecordingProcessLauncher.h"
#ifdef _WIN32
#include "tests/support/platform/registry/PlainFileRegistry.h"
#else
#include "platform/registry/FileRegistry.h"
#endif
#include "platform/text/TextConversion.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"
#include "tests/support/platform/session/RecordingSessionServices.h"
#include "tests/support/platform/spooler/RecordingSpooler.h"
#include "tests/support/platform/system/FakeSystemServices.h"
#include "tests/support/platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

// The bytes of a file, empty when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FakePlatform {
  platform::FakeSystemServices system;
  platform::VirtualMessageLoop loop;
  platform::ScriptedUi ui;
  platform::FakeNamedMutexes mutexes;
  platform::RecordingSpooler spooler;
  platform::ScriptedDiscoveryLibrary discovery;
  platform::ScriptedHttpClient http;
  platform::FakeLibraryLoader libraries;
  platform::RecordingSessionServices session;
  platform::RecordingProcessLauncher processes;
  platform::FixedUiLanguages languages;  // English unless a test says otherwise
  // A registry store of its own in the test's temporary folder.
  std::string registryPath = UniqueRegistryPath();
#ifdef _WIN32
  platform::PlainFileRegistry registry{registryPath};  // no store locking on Windows
#else
  platform::FileRegistry registry{registryPath};
#endif
  platform::Platform services;

  FakePlatform() {
    services.system = &system;
    services.loop = &loop;
    services.ui = &ui;
    services.mutexes = &mutexes;
    services.spooler = &spooler;
    services.discovery = &discovery;
    services.registry = &registry;
    services.http = &http;
    services.libraries = &libraries;
    services.session = &session;
    services.processes = &processes;
    services.languages = &languages;
  }
  ~FakePlatform() {
    std::filesystem::remove(registryPath);
    std::filesystem::remove(registryPath + ".lock");
  }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // Replaces the registry store with the text (".reg" lines after the header).
  void WriteRegistry(const std::string& lines) const {
    std::ofstream(registryPath, std::ios::binary) << "Windows Registry Editor Version 5.00\r\n\r\n" << lines;
  }

  static std::string UniqueRegistryPath() {
    static std::atomic<int> counter{0};
    return (std::filesystem::path(::testing::TempDir()) /
            ("fake-registry-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".reg"))
        .string();
  }

  // The log file's text as UTF-8 (it is written as UTF-16LE).
  std::string LogText() const {
    const auto it = system.files->find("/tmp/fake/downloader.log");
    return it == system.files->end() ? std::string() : platform::Utf16LeBytesToUtf8(it->second);
  }

  // The log's message lines, without the indentation blank and the CR LF.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string text = LogText();
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line[0] == ' ') line.erase(0, 1);
      lines.push_back(line);
      start = end + 2;
    }
    return lines;
  }
};
