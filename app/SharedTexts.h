/*
 * Gives the version, the status words and the job modes one spelling each, as compile-time string
 * views over literals, so they need no construction at start-up and can be compared with any
 * string without a copy.
 */
#pragma once
// Program-wide constant texts.
#include <string_view>

inline constexpr std::string_view kApplicationVersion = "0.1.0.15";

// Status words of the printer.
inline constexpr std::string_view kStatusCalibrating = "calibrating";
inline constexpr std::string_view kStatusProcessing = "processing";
inline constexpr std::string_view kStatusGenericProductPrompt = "genericProductPrompt";

// Modes of the jobs.
inline constexpr std::string_view kModeRegular = "REGULAR";
inline constexpr std::string_view kModeUiTesting = "UI_TESTING";
inline constexpr std::string_view kModeAutoAlwaysPrompt = "AUTO_ALWAYS_PROMPT";
inline constexpr std::string_view kModeAutoSmartPrompt = "AUTO_SMART_PROMPT";
inline constexpr std::string_view kModeStandalone = "STANDALONE";
inline constexpr std::string_view kModeFirewall = "FIREWALL";
