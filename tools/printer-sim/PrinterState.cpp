#include "tools/printer-sim/PrinterState.h"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {
namespace {

struct TextKey {
  std::string_view name;
  std::string PrinterState::*member;
};

struct ListKey {
  std::string_view name;
  std::vector<std::string> PrinterState::*member;
};

constexpr std::array kTextKeys{
    TextKey{"make_and_model", &PrinterState::makeAndModel},
    TextKey{"serial_number", &PrinterState::serialNumber},
    TextKey{"firmware_date", &PrinterState::firmwareDate},
    TextKey{"language", &PrinterState::language},
    TextKey{"country", &PrinterState::country},
    TextKey{"default_media_size", &PrinterState::defaultMediaSize},
    TextKey{"tray_media_size", &PrinterState::trayMediaSize},
    TextKey{"pending_language", &PrinterState::pendingLanguage},
    TextKey{"pending_country", &PrinterState::pendingCountry},
};

constexpr std::array kListKeys{
    ListKey{"status", &PrinterState::status},
    ListKey{"available_languages", &PrinterState::availableLanguages},
    ListKey{"supported_languages", &PrinterState::supportedLanguages},
    ListKey{"supported_countries", &PrinterState::supportedCountries},
    ListKey{"enabled_features", &PrinterState::enabledFeatures},
};

}  // namespace

std::string ApplyStateSetting(PrinterState& state, std::string_view key, std::string_view value) {
  for (const TextKey& textKey : kTextKeys) {
    if (textKey.name == key) {
      state.*textKey.member = std::string(value);
      return {};
    }
  }
  for (const ListKey& listKey : kListKeys) {
    if (listKey.name == key) {
      std::vector<std::string> items = SplitList(value);
      if (key == "status" && items.empty()) {
        return "status needs at least one word";
      }
      state.*listKey.member = std::move(items);
      return {};
    }
  }
  if (key == "faults" || key == "fault") {
    const auto faults = FaultSet::Parse(value);
    if (!faults) {
      return fmt::format("unknown fault in \"{}\" (known: 404, slow, endless, long-headers, percent, drop, refuse, none)",
                         value);
    }
    state.faults = *faults;
    return {};
  }
  return fmt::format("unknown key \"{}\"", key);
}

std::string FormatState(const PrinterState& state) {
  std::string text;
  const auto line = [&text](std::string_view key, std::string_view value) {
    text += fmt::format("{} = {}\n", key, value);
  };
  for (const TextKey& textKey : kTextKeys) {
    line(textKey.name, state.*textKey.member);
  }
  for (const ListKey& listKey : kListKeys) {
    line(listKey.name, JoinList(state.*listKey.member));
  }
  line("faults", state.faults.ToString());
  return text;
}

std::optional<PrinterState> LoadStateFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("cannot read {}: {}", path.string(), std::strerror(errno));
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  std::string parseError;
  const auto lines = ParseKeyValueText(content.str(), parseError);
  if (!lines) {
    error = fmt::format("{}: {}", path.string(), parseError);
    return std::nullopt;
  }
  PrinterState state;
  for (const KeyValueLine& setting : *lines) {
    if (const std::string settingError = ApplyStateSetting(state, setting.key, setting.value); !settingError.empty()) {
      error = fmt::format("{}: line {}: {}", path.string(), setting.lineNumber, settingError);
      return std::nullopt;
    }
  }
  return state;
}

bool SaveStateFile(const std::filesystem::path& path, const PrinterState& state, std::string& error) {
  const std::filesystem::path temporary = path.string() + fmt::format(".tmp{}", ::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "# Printer simulator state, written back by --persist\n" << FormatState(state);
    out.flush();
    if (!out) {
      error = fmt::format("cannot write {}", temporary.string());
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, path, renameError);
  if (renameError) {
    error = fmt::format("cannot replace {}: {}", path.string(), renameError.message());
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace printer_sim
