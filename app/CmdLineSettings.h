#pragma once
// The values read from the command line.
#include <array>
#include <string>

struct CmdLineSettings {
  static constexpr int kMaxManifests = 5;

  std::array<std::string, kMaxManifests> manifestPaths;
  int manifestCount = 0;
  std::string connect;      // -connect, default "network" (read by nothing)
  std::string model;        // -model, default "Quorin" (read by nothing)
  std::string lang;         // -lang, default "enww": the language of the files a print job sends
  std::string resourceDll;  // -resourceDll
  std::string mode;         // -mode: replaces a job's mode when not empty
  std::string reportPath;   // -report: where the run's JSON report goes; empty: none
  bool silent = true;       // -s
};
