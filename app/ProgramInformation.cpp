#include "app/ProgramInformation.h"

#include "app/SharedTexts.h"

namespace {

constexpr char kHelp[] =
    "Usage: downloader [-manifest FILE...] [-lang LANG] [-mode MODE] [-resourceDll FILE]\n"
    "                  [-report FILE] [-s]\n"
    "Brings an installed printer up to date: runs the jobs of a manifest (firmware,\n"
    "localization and print files sent through the print spooler).\n"
    "\n"
    "  -manifest FILE...  the manifests to run, in order (default: manifest.xml in\n"
    "                     the current folder); files they name lie beside the program\n"
    "  -lang LANG         the language of the print files to send (default enww)\n"
    "  -mode MODE         overrides the display mode of every job (STANDALONE,\n"
    "                     AUTO_ALWAYS_PROMPT, AUTO_SMART_PROMPT, FIREWALL, ...)\n"
    "  -resourceDll FILE  the resource library beside the program to take the\n"
    "                     user interface's texts from\n"
    "  -report FILE       at the end, what every job did as one JSON document\n"
    "                     (report.schema.json beside the program)\n"
    "  -s                 silent: noted in the log, changes nothing else\n"
    "  --help, -h, -?, /?  this text\n"
    "  --version          the program's version\n"
    "\n"
    "Settings: CORVANE_REGISTRY_FILE (the registry store), DOWNLOADER_UI (console\n"
    "or qt), DOWNLOADER_DEBUG_OUTPUT, CUPS_SERVER, SDI_DISCOVERY_TIMEOUT_MS; the\n"
    "language from LANGUAGE, LC_ALL, LC_MESSAGES, LANG.\n"
    "The log is downloader.log in $TMPDIR, else in the user's own folder\n"
    "($XDG_RUNTIME_DIR, or /tmp/corvane-downloader-UID). The exit status is always\n"
    "0: what happened is in the log, in the messages shown and in the -report file.\n";

}  // namespace

std::optional<std::string> ProgramInformation(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "/?") return std::string(kHelp);
    if (argument == "--version") return "downloader " + std::string(kApplicationVersion) + "\n";
  }
  return std::nullopt;
}
