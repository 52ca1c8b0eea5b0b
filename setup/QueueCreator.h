#pragma once
// Makes a CUPS queue for a printer that has none that suits, over IPP to
// the scheduler libcups selects (what lpinfo -m and lpadmin ask, without
// running a program): the maker's driver when CUPS has one of the manifest's
// make and model, else a queue that sends jobs unchanged.
#include <string>
#include <vector>

namespace setup {

class QueueCreator {
 public:
  // The name of CUPS's driver whose make and model is exactly driverName
  // (CUPS-Get-PPDs); empty when there is none. False when CUPS cannot be asked.
  bool FindDriver(const std::string& driverName, std::string& ppdName, std::string& problem) const;
  // Adds (or changes) the queue, enabled and accepting jobs. An empty PPD
  // name makes a raw queue.
  bool AddQueue(const std::string& name, const std::string& deviceUri, const std::string& ppdName,
                const std::string& description, std::string& problem) const;
};

// A queue name made from the printer's model: letters, digits, '-', '.' and
// '_' ('_' for anything else), at most 100 bytes, with "-2", "-3" ... after
// it when the name is taken (CUPS compares names without regard to case).
std::string UniqueQueueName(const std::string& model, const std::vector<std::string>& existing);

}  // namespace setup
