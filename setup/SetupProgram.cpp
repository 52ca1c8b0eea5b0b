/*
 * Carries out one command line through to its exit status: it lists the CUPS queues, records one
 * queue's printer in the registry store, removes that record, or makes a new queue. Run first
 * settles the syntax, the hardware address, write access and the manifest, then hands a
 * PrinterSurvey to the action. Choose and RecordQueue both end in Record, which decides whether a
 * printer may be recorded and writes it; Add makes a queue but leaves the recording to a second
 * run. The code given to Fail becomes the exit status, except that Choose asks again after a
 * refusal.
 */
#include "setup/SetupProgram.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <optional>

#include "app/CDownloaderApp.h"
#include "app/SharedTexts.h"
#include "discovery/RegistryKeys.h"
#include "platform/registry/FileRegistry.h"
#include "platform/text/TextConversion.h"
#include "setup/DnssdResolver.h"
#include "setup/ExitCodes.h"
#include "setup/InstallerRecord.h"
#include "setup/MakerManifest.h"
#include "setup/NeighbourHardwareAddress.h"
#include "setup/PrinterAddress.h"
#include "setup/PrinterListing.h"
#include "setup/PrinterProbe.h"
#include "setup/PrinterSurvey.h"
#include "setup/QueueCreator.h"
#include "setup/StoreAccess.h"

namespace setup {
namespace {

// The options are spelled out here and tested separately in SetupCommandLine::Parse, so a change
// to one needs the same change in the other.
constexpr char kHelp[] =
    "Usage: downloader-setup [--list | --queue NAME [--mac MAC] | --add ADDRESS | --remove]\n"
    "                        [--manifest FILE]\n"
    "Records the printer that downloader brings up to date, as the printer software's\n"
    "installer does: the local CUPS queues are listed, and the printer at each\n"
    "queue's address is asked for its model and firmware date.\n"
    "\n"
    "  (none)          on a terminal: the numbered list and a choice; otherwise --list\n"
    "  --list          one queue a line, tab-separated: QUEUE KIND PORT ADDRESS MODEL\n"
    "                  FIRMWARE DRIVER NOTE\n"
    "  --queue NAME    records the printer of that CUPS queue in the registry store\n"
    "  --mac MAC       its hardware address, when the neighbour table has none\n"
    "  --add ADDRESS   makes a queue socket://ADDRESS:9100 for the maker's printer there\n"
    "  --remove        removes the recorded printer (the installer's values only)\n"
    "  --manifest FILE the manifest that names the models and the driver (default:\n"
    "                  manifest.xml beside the program)\n"
    "  --help, --version\n"
    "\n"
    "The store is $CORVANE_REGISTRY_FILE, else /etc/corvane/registry.reg. Exit status:\n"
    "0 done, 1 printer refused, 2 bad command line, 3 store not writable, 4 CUPS\n"
    "failed, 5 manifest unreadable, 6 choice cancelled. See downloader-setup(8).\n";

constexpr char kChoiceHelp[] =
    "Type the number of a printer and Enter to record it; Enter alone takes the printer recorded now;\n"
    "c (or the end of input) cancels.\n";

// Takes off the line end that fgets keeps, along with blanks around the answer: " 12\r\n" has its
// first kept character at 1 and its last at 2, which gives "12". A blank line gives an empty
// string, which Choose reads as Enter alone.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The numeric addresses of a host name.
std::vector<std::string> AddressesOf(const std::string& host) {
  std::vector<std::string> addresses;
  addrinfo hints{};
  // Without a socket type getaddrinfo would return each address several times, once for each type.
  // The family stays open, so both IPv4 and IPv6 addresses can come back.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A name that does not resolve gives an empty list rather than an error, and Record then goes on
  // to its next source for the hardware address.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    std::array<char, NI_MAXHOST> text{};
    if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) == 0) {
      addresses.emplace_back(text.data());
    }
  }
  freeaddrinfo(found);
  return addresses;
}

// A text value of the program's key as the store holds it now; empty when
// there is none.
std::string RecordedValue(const std::string& storePath, const char* name) {
  platform::FileRegistry store(storePath);
  platform::RegValue value;
  // A value of another type counts as missing, since its bytes could not be read as UTF-16 text.
  if (store.QueryValue(kProgramRegistryKey, name, value) != platform::RegStatus::Ok ||
      value.type != platform::RegType::Sz) {
    return {};
  }
  return platform::Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end()));
}

std::string RecordedPrinterName(const std::string& storePath) { return RecordedValue(storePath, "PrinterName"); }

// The hardware address recorded for this very printer (the same queue at the
// same port), for recording it again where the neighbour table cannot tell:
// a printer on this machine's loopback, or one that has not been reached yet.
std::string RecordedHardwareAddress(const std::string& storePath, const std::string& queue, const std::string& port) {
  // Both must match: the same queue name at another port may be a different printer, whose
  // hardware address would then be wrong.
  if (RecordedValue(storePath, "PrinterName") != queue || RecordedValue(storePath, "Port") != port) return {};
  return RecordedValue(storePath, "MACAddress");
}

}  // namespace

// The flush brings out a prompt that has no line end before Choose waits for input, and keeps the
// output in order with the messages on standard error.
void SetupProgram::Say(const std::string& text) {
  std::fputs(text.c_str(), services_.out);
  std::fflush(services_.out);
}

// Hands the code back so that a caller can report and return in one statement.
int SetupProgram::Fail(int code, const std::string& text) {
  std::fprintf(services_.err, "downloader-setup: %s\n", text.c_str());
  return code;
}

int SetupProgram::Run(const std::vector<std::string>& arguments) {
  std::string problem;
  const std::optional<SetupCommandLine> line = SetupCommandLine::Parse(arguments, problem);
  if (!line) return Fail(kExitUsage, problem + " (see downloader-setup --help)");
  line_ = *line;
  if (line_.action == SetupCommandLine::Action::Help) {
    Say(kHelp);
    return kExitOk;
  }
  if (line_.action == SetupCommandLine::Action::Version) {
    Say("downloader-setup " + std::string(kApplicationVersion) + "\n");
    return kExitOk;
  }
  // Checked before anything is asked or written, so a mistyped address ends as a usage error. The
  // converted form is kept in a member, because Record needs it whichever way the printer is
  // chosen.
  if (!line_.hardwareAddress.empty()) {
    const std::optional<std::string> stored = StoredHardwareAddress(line_.hardwareAddress);
    if (!stored) {
      return Fail(kExitUsage, "\"" + line_.hardwareAddress +
                                  "\" is not a hardware address (12 hex digits, bare or separated by ':' or '-')");
    }
    hardwareAddress_ = *stored;
  }
  // Removal leaves before the manifest is loaded, so a record can be removed without one.
  if (line_.action == SetupCommandLine::Action::Remove) return Remove();
  std::optional<PrinterAddress> address;
  if (line_.action == SetupCommandLine::Action::Add) {
    address = ParsePrinterAddress(line_.address, problem);
    if (!address) return Fail(kExitUsage, problem);
  }
  const bool writes = line_.action == SetupCommandLine::Action::Record ||
                      (line_.action == SetupCommandLine::Action::Choose && services_.onTerminal);
  // Asked before the survey, so that nobody waits for the printers to answer or makes a choice
  // only to learn that the store cannot be written. Listing and --add do not write the store and
  // work without that right; Remove makes the same check itself.
  if (writes) {
    if (const std::string denied = StoreWriteProblem(services_.storePath); !denied.empty()) {
      return Fail(kExitStore, denied);
    }
  }

  const std::string manifestPath =
      line_.manifest.empty() ? services_.programFolder + "/manifest.xml" : line_.manifest;
  MakerManifest manifest;
  if (!manifest.Load(manifestPath, problem)) {
    // The program comes without a manifest: an update bundle brings one.
    if (line_.manifest.empty()) {
      problem += " (put the update bundle's manifest.xml and its files there, or name a manifest with --manifest FILE)";
    }
    return Fail(kExitManifest, problem);
  }

  // The survey keeps references to these objects and to the manifest, so they have to be declared
  // before it and outlive it.
  const PrinterProbe probe(*services_.app);
  const DnssdResolver resolver;
  PrinterSurvey survey(*services_.queues, probe, manifest, resolver);
  switch (line_.action) {
    case SetupCommandLine::Action::List: return List(survey, false);
    case SetupCommandLine::Action::Record: return RecordQueue(survey);
    case SetupCommandLine::Action::Add: return Add(survey, manifest, *address);
    // Choose is what remains here, as help, version and removal have returned above. Without a
    // terminal there is nobody to ask, and it becomes the plain list.
    default: return services_.onTerminal ? Choose(survey) : List(survey, false);
  }
}

int SetupProgram::List(PrinterSurvey& survey, bool numbered) {
  std::vector<SurveyedPrinter> printers;
  std::string problem;
  if (!survey.Survey(printers, problem)) return Fail(kExitSpooler, problem);
  if (numbered) {
    Say(NumberedList(printers));
  } else {
    for (const SurveyedPrinter& printer : printers) Say(ListLine(printer));
  }
  return kExitOk;
}

// Surveys once and then asks until a printer is recorded, the user cancels or the store fails. The
// numbers refer to this one survey, so the printers are not asked again between questions.
int SetupProgram::Choose(PrinterSurvey& survey) {
  std::vector<SurveyedPrinter> printers;
  std::string problem;
  if (!survey.Survey(printers, problem)) return Fail(kExitSpooler, problem);
  if (printers.empty()) {
    return Fail(kExitRefused, "CUPS has no queue; make one for the printer with downloader-setup --add ADDRESS");
  }
  Say("The printers of CUPS:\n" + NumberedList(printers));
  const std::string recorded = RecordedPrinterName(services_.storePath);
  for (;;) {
    Say("Record which printer (1-" + std::to_string(printers.size()) + ", ? for help, c to cancel)" +
        (recorded.empty() ? "" : " [" + recorded + "]") + ": ");
    std::array<char, 256> buffer{};
    if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), services_.in) == nullptr) {
      // At the end of input no Enter was echoed, so this ends the prompt's line before the
      // message.
      Say("\n");
      return Fail(kExitCancelled, "cancelled; nothing was recorded");
    }
    const std::string answer = Trimmed(buffer.data());
    if (answer == "c" || answer == "C") return Fail(kExitCancelled, "cancelled; nothing was recorded");
    if (answer == "?") {
      Say(kChoiceHelp);
      continue;
    }
    // A choice that cannot be recorded says why (the list told already)
    // and the question comes again: one slip does not end the program.
    const auto recordOrAskAgain = [&](const SurveyedPrinter& printer) -> std::optional<int> {
      const int result = Record(printer);
      // Record has already printed its reason. Its other results, success and a store failure, are
      // returned and end the loop, since another choice would not cure a store failure.
      if (result == kExitRefused) return std::nullopt;
      return result;
    };
    if (answer.empty()) {
      if (recorded.empty()) {
        Say("No printer is recorded yet: type its number.\n");
        continue;
      }
      // Tells a recorded queue that is gone from one that is there but was refused: after a
      // refusal Record's message is enough, and the text below would be false.
      bool listed = false;
      for (const SurveyedPrinter& printer : printers) {
        if (printer.queue != recorded) continue;
        listed = true;
        if (const std::optional<int> result = recordOrAskAgain(printer)) return *result;
      }
      if (!listed) Say("The recorded printer " + recorded + " is no queue of CUPS now: type a number.\n");
      continue;
    }
    std::size_t number = 0;
    // Four characters keep the number at 9999 or below, so it cannot overflow. "12" gives 1, then
    // 1 * 10 + 2 = 12. In "1a" the letter clears the flag for good, and the 1 gathered so far is
    // not used. "0" passes as digits but fails the lower bound below, which also protects the
    // index number - 1.
    bool digits = answer.size() <= 4;
    for (char c : answer) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    if (digits && number >= 1 && number <= printers.size()) {
      if (const std::optional<int> result = recordOrAskAgain(printers[number - 1])) return *result;
      continue;
    }
    Say("There is no printer " + answer + ".\n");
  }
}

int SetupProgram::RecordQueue(PrinterSurvey& survey) {
  std::optional<SurveyedPrinter> printer;
  std::string problem;
  // Two different failures: false means that CUPS could not be asked, while an empty printer means
  // that it answered and has no such queue.
  if (!survey.SurveyOne(line_.queue, printer, problem)) return Fail(kExitSpooler, problem);
  if (!printer) return Fail(kExitRefused, "CUPS has no queue named \"" + line_.queue + "\"; nothing was recorded");
  return Record(*printer);
}

// Passes only a printer of kind Maker, that is, one that answered and whose model the manifest
// knows. A network printer must also have a hardware address. Each refusal returns before the
// store is touched, so an earlier record stays as it was.
int SetupProgram::Record(const SurveyedPrinter& printer) {
  const std::string refused = "; nothing was recorded";
  switch (printer.kind) {
    case SurveyedPrinter::Kind::NoAddress:
      return Fail(kExitRefused, "queue " + printer.queue + " gives no printer address (" + printer.note + ")" + refused);
    case SurveyedPrinter::Kind::Silent:
      return Fail(kExitRefused, "the printer of queue " + printer.queue + " at " + AddressOf(printer) +
                                    " does not answer with its configuration" + refused);
    case SurveyedPrinter::Kind::Other:
      return Fail(kExitRefused, "queue " + printer.queue + " prints to the model " + printer.model +
                                    ", not one of the manifest's models" + refused);
    case SurveyedPrinter::Kind::Maker:
      break;
  }
  InstallerValues values;
  values.port = printer.port.name;
  values.printerName = printer.queue;
  // A USB printer is recorded by its port and queue name alone. It needs no hardware address, and
  // one given with --mac is not used.
  if (printer.port.kind == platform::QueuePort::Kind::Usb) {
    values.connection = InstallerValues::Connection::Usb;
  } else {
    values.ipAddress = printer.port.ipAddress;
    values.hostName = printer.port.hostName;
    // The sources are tried in order: --mac first, then the neighbour table, then the address
    // recorded earlier for the same queue and port. Each is asked only when those before it gave
    // nothing.
    values.hardwareAddress = hardwareAddress_;
    if (values.hardwareAddress.empty()) {
      // A numeric address is looked up as it is; a host name is resolved first, and all its
      // addresses are handed over, as the neighbour table is keyed by address.
      const std::vector<std::string> addresses =
          values.ipAddress.empty() ? AddressesOf(values.hostName) : std::vector<std::string>{values.ipAddress};
      values.hardwareAddress = NeighbourHardwareAddress(addresses).value_or("");
    }
    if (values.hardwareAddress.empty()) {
      values.hardwareAddress = RecordedHardwareAddress(services_.storePath, printer.queue, printer.port.name);
    }
    if (values.hardwareAddress.empty()) {
      return Fail(kExitRefused, "the neighbour table has no hardware address for " + AddressOf(printer) +
                                    " (queue " + printer.queue + "); give it with --mac" + refused);
    }
  }
  std::string problem;
  // The folder has to exist before the store is written, which on a first run it may not.
  if (!MakeStoreFolder(services_.storePath, problem)) return Fail(kExitStore, problem);
  platform::FileRegistry store(services_.storePath);
  // All values go in one Apply, so there is one result to check, and success is announced only
  // after it.
  if (store.Apply(RecordChanges(values)) != platform::RegStatus::Ok) return Fail(kExitStore, store.LastProblem());
  Say("Recorded queue " + printer.queue + " (" + printer.model + ", firmware " + printer.firmwareDate + ") in " +
      services_.storePath + ": Port " + values.port + ", ConnectionType " +
      (values.connection == InstallerValues::Connection::Usb ? "direct" : "network") +
      (values.hardwareAddress.empty() ? "" : ", MACAddress " + values.hardwareAddress) + ".\n");
  if (printer.addOffered) Say(AddAdvice(printer) + "\n");
  return kExitOk;
}

int SetupProgram::Remove() {
  // Run returns to this method before its own check of write access, so the check is made here.
  if (const std::string denied = StoreWriteProblem(services_.storePath); !denied.empty()) {
    return Fail(kExitStore, denied);
  }
  platform::FileRegistry store(services_.storePath);
  if (store.Apply(RemovalChanges()) != platform::RegStatus::Ok) return Fail(kExitStore, store.LastProblem());
  Say("Removed the recorded printer from " + services_.storePath + ".\n");
  return kExitOk;
}

// Makes a queue only after the printer has answered, its model is known to the manifest, and CUPS
// has given its drivers and queue names. AddQueue is the one step that changes anything and comes
// last, so an earlier failure leaves CUPS as it was.
int SetupProgram::Add(PrinterSurvey& survey, const MakerManifest& manifest, const PrinterAddress& address) {
  const PrinterProbe probe(*services_.app);
  PrinterConnection connection;
  // The line below fills just one of the two fields, the numeric address or the host name,
  // according to how the address was written.
  connection.ioType = IO_NETWORK;
  (address.numeric ? connection.ipAddress : connection.hostName) = address.host;
  std::string problem;
  const PrinterProbe::Answer answer = probe.Ask(connection);
  if (!answer.answered) {
    return Fail(kExitRefused, "the printer at " + address.host + " does not answer with its configuration; no queue was made");
  }
  if (!manifest.KnowsModel(answer.model)) {
    return Fail(kExitRefused, "the printer at " + address.host + " is the model " + answer.model +
                                  ", not one of the manifest's models; no queue was made");
  }
  QueueCreator creator;
  std::string ppdName;
  // False means that CUPS could not be asked. A driver that CUPS lacks is no failure: ppdName
  // stays empty, the queue is made raw, and the closing message says so.
  if (!creator.FindDriver(manifest.DriverName(), ppdName, problem)) return Fail(kExitSpooler, problem);
  std::vector<std::string> names;
  if (!survey.QueueNames(names, problem)) return Fail(kExitSpooler, problem);
  // The name has to be free, because the CUPS operation behind AddQueue changes an existing queue
  // of the same name instead of refusing it.
  const std::string name = UniqueQueueName(answer.model, names);
  const std::string uri = "socket://" + address.host + ":9100";
  if (!creator.AddQueue(name, uri, ppdName, answer.model, problem)) return Fail(kExitSpooler, problem);
  // The name may differ from the model, with underscores or a number added, so the message gives
  // the exact command that records the new queue.
  Say("Made queue " + name + " for the " + answer.model + " at " + uri +
      (ppdName.empty() ? ", without a driver (jobs go unchanged)" : ", with the driver " + manifest.DriverName()) +
      ".\nRecord it with: downloader-setup --queue " + name + "\n");
  return kExitOk;
}

}  // namespace setup
