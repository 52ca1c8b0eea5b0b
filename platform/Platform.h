#pragma once
// Everything the program reaches outside itself, handed to the application
// object at start. main() wires the implementations of the system it runs on.
namespace platform {

class SystemServices;
class MessageLoop;
class Ui;
class Registry;
class NamedMutexes;
class Spooler;
class HttpClient;
class LibraryLoader;
class DiscoveryLibrary;
class SessionServices;
class ProcessLauncher;
class UiLanguages;
class StringResources;

struct Platform {
  SystemServices* system = nullptr;
  MessageLoop* loop = nullptr;
  Ui* ui = nullptr;
  Registry* registry = nullptr;
  NamedMutexes* mutexes = nullptr;
  Spooler* spooler = nullptr;
  HttpClient* http = nullptr;
  LibraryLoader* libraries = nullptr;
  DiscoveryLibrary* discovery = nullptr;
  SessionServices* session = nullptr;
  ProcessLauncher* processes = nullptr;
  UiLanguages* languages = nullptr;
  StringResources* strings = nullptr;  // where the system keeps the catalogue (Windows)
};

}  // namespace platform
