/*
 * Turns "key = value" settings into changes of a PrinterState and writes the state back in the
 * same form. Loading a file starts from the defaults and passes its lines one by one to
 * ApplyStateSetting, which tries the shorthands, then the tables of text and list keys, then the
 * faults. Formatting walks the same two tables, so a key added there is both read and written. The
 * status list must not become empty, because FormatShorthands reads its first word; the functions
 * here that change the list leave at least one word in it.
 */
#include "tools/printer-sim/PrinterState.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {
namespace {

// More would only fill memory: a status read is one request.
constexpr unsigned kMaxCalibratingReads = 10000;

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

// Exact lower-case words: "" and "Yes" give nothing, which lets ApplyCalibrating go on to try the
// value as a number.
std::optional<bool> ParseYesNo(std::string_view value) {
  if (value == "yes" || value == "true") {
    return true;
  }
  if (value == "no" || value == "false") {
    return false;
  }
  return std::nullopt;
}

// The check keeps a feature from being listed twice when a shorthand is applied again.
void AddFeature(PrinterState& state, std::string_view feature) {
  if (!HasFeature(state, feature)) {
    state.enabledFeatures.emplace_back(feature);
  }
}

// Every status word equal to word replaced, or removed when replacement
// is empty; "ready" when nothing is left.
void ReplaceStatusWords(PrinterState& state, std::string_view word, std::string_view replacement) {
  // A new list keeps the remaining words in order: {"calibrating", "ready"} without "calibrating"
  // becomes {"ready"}, and {"calibrating"} alone falls back to {"ready"} too.
  std::vector<std::string> kept;
  for (std::string& status : state.status) {
    if (status != word) {
      kept.push_back(std::move(status));
    } else if (!replacement.empty()) {
      kept.emplace_back(replacement);
    }
  }
  state.status = kept.empty() ? std::vector<std::string>{std::string(kReadyStatus)} : std::move(kept);
}

std::string ApplyPasswordSet(PrinterState& state, std::string_view value) {
  const auto on = ParseYesNo(value);
  if (!on) {
    return fmt::format("password_set takes yes or no, not \"{}\"", value);
  }
  if (*on) {
    AddFeature(state, kPasswordFeature);
  } else {
    RemoveFeature(state, kPasswordFeature);
  }
  return {};
}

std::string ApplyGenericPrompt(PrinterState& state, std::string_view value) {
  const auto on = ParseYesNo(value);
  if (!on) {
    return fmt::format("generic_prompt takes yes or no, not \"{}\"", value);
  }
  if (*on) {
    // The whole list gives way here, so the prompt is the next word read and stays; switching off
    // swaps just the prompt words and keeps the others.
    state.status = {std::string(kGenericPromptStatus)};
    AddFeature(state, kLanguagePromptFeature);
    AddFeature(state, kCountryPromptFeature);
  } else {
    RemoveFeature(state, kLanguagePromptFeature);
    RemoveFeature(state, kCountryPromptFeature);
    ReplaceStatusWords(state, kGenericPromptStatus, kReadyStatus);
  }
  return {};
}

std::string ApplyCalibrating(PrinterState& state, std::string_view value) {
  const auto on = ParseYesNo(value);
  unsigned reads = 0;
  if (!on) {
    // from_chars stops at the first character that does not fit, so comparing end with the end of
    // the value refuses "3x"; "" and "-1" already fail in the conversion.
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), reads);
    if (status != std::errc{} || end != value.data() + value.size() || reads > kMaxCalibratingReads) {
      return fmt::format("calibrating takes yes, no or a number of status reads up to {}, not \"{}\"",
                         kMaxCalibratingReads, value);
    }
  }
  // Both "no" and a number go on below; for "no" reads is still 0, so nothing is inserted.
  if (on.value_or(false)) {
    state.status = {std::string(kCalibratingStatus)};
    return {};
  }
  // Old "calibrating" words go first, so N is the exact count and does not add to an earlier one:
  // {"calibrating", "ready"} with "3" becomes three times "calibrating", then "ready".
  ReplaceStatusWords(state, kCalibratingStatus, {});
  state.status.insert(state.status.begin(), reads, std::string(kCalibratingStatus));
  return {};
}

struct Shorthand {
  std::string_view name;
  std::string (*apply)(PrinterState&, std::string_view);
};

constexpr std::array kShorthands{
    Shorthand{"password_set", ApplyPasswordSet},
    Shorthand{"generic_prompt", ApplyGenericPrompt},
    Shorthand{"calibrating", ApplyCalibrating},
};

std::string_view YesNo(bool value) {
  return value ? "yes" : "no";
}

}  // namespace

bool HasFeature(const PrinterState& state, std::string_view feature) {
  return std::find(state.enabledFeatures.begin(), state.enabledFeatures.end(), feature) != state.enabledFeatures.end();
}

void RemoveFeature(PrinterState& state, std::string_view feature) {
  // Erases all copies, since a list set through enabled_features is not checked for repeats here.
  std::erase(state.enabledFeatures, std::string(feature));
}

void EndGenericPromptWhenAnswered(PrinterState& state) {
  // Either prompt feature still present keeps the status, so answering the language alone changes
  // nothing.
  if (!HasFeature(state, kLanguagePromptFeature) && !HasFeature(state, kCountryPromptFeature)) {
    ReplaceStatusWords(state, kGenericPromptStatus, kReadyStatus);
  }
}

std::string FormatShorthands(const PrinterState& state) {
  return fmt::format("password_set = {}\ngeneric_prompt = {}\ncalibrating = {}\n",
                     YesNo(HasFeature(state, kPasswordFeature)),
                     YesNo(state.status.front() == kGenericPromptStatus),
                     YesNo(state.status.front() == kCalibratingStatus));
}

// An error leaves the state untouched, because each branch checks the value before it assigns.
std::string ApplyStateSetting(PrinterState& state, std::string_view key, std::string_view value) {
  for (const Shorthand& shorthand : kShorthands) {
    if (shorthand.name == key) {
      return shorthand.apply(state, value);
    }
  }
  for (const TextKey& textKey : kTextKeys) {
    if (textKey.name == key) {
      state.*textKey.member = std::string(value);
      return {};
    }
  }
  for (const ListKey& listKey : kListKeys) {
    if (listKey.name == key) {
      std::vector<std::string> items = SplitList(value);
      // The other lists may be emptied; this one may not, as its first word is read without a
      // check.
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
      return fmt::format("unknown fault in \"{}\" (known: 404, slow, endless, long-headers, percent, drop, refuse, refuse-put, put-400, child-namespaces, control-characters, latin1, percent-namespace, none)",
                         value);
    }
    state.faults = *faults;
    return {};
  }
  return fmt::format("unknown key \"{}\"", key);
}

// The shorthands are left out because the status and enabled_features lines already carry what
// they set.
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
  // For an empty file this sets the fail bit of content, but str() still gives the empty text, so
  // the defaults stand.
  content << in.rdbuf();
  std::string parseError;
  const auto lines = ParseKeyValueText(content.str(), parseError);
  if (!lines) {
    error = fmt::format("{}: {}", path.string(), parseError);
    return std::nullopt;
  }
  PrinterState state;
  // Lines apply in file order, so a later one can undo an earlier: "status = ready" after
  // "calibrating = 3" drops the three words. The first bad line discards the whole state.
  for (const KeyValueLine& setting : *lines) {
    if (const std::string settingError = ApplyStateSetting(state, setting.key, setting.value); !settingError.empty()) {
      error = fmt::format("{}: line {}: {}", path.string(), setting.lineNumber, settingError);
      return std::nullopt;
    }
  }
  return state;
}

bool SaveStateFile(const std::filesystem::path& path, const PrinterState& state, std::string& error) {
  // The process id keeps two running simulators from writing the same temporary file. Being in the
  // target's directory, it can be renamed without crossing file systems.
  const std::filesystem::path temporary = path.string() + fmt::format(".tmp{}", ::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "# Printer simulator state, written back by --persist\n" << FormatState(state);
    // Flushed before the check, so that a failure to write buffered text, such as on a full disk,
    // shows up here. The block then closes the file before the rename.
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
    // A failed removal must not throw or replace the error already set.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace printer_sim
