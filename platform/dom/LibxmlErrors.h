#pragma once
// libxml2's messages while a parse or a conversion runs: collected, never
// printed to the standard error stream.
#include <libxml/xmlerror.h>

#include <string>

namespace platform {

// The number of errors and the first one's text with its line.
struct LibxmlErrorCollector {
  int errors = 0;
  std::string first;
};

// Routes libxml2's messages to a collector while it lives.
class LibxmlErrorCapture {
 public:
  LibxmlErrorCapture() { xmlSetStructuredErrorFunc(&collector_, Collect); }
  ~LibxmlErrorCapture() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  LibxmlErrorCapture(const LibxmlErrorCapture&) = delete;
  LibxmlErrorCapture& operator=(const LibxmlErrorCapture&) = delete;

  const LibxmlErrorCollector& Collector() const { return collector_; }

 private:
  static void Collect(void* context, xmlErrorPtr error) {
    auto* collector = static_cast<LibxmlErrorCollector*>(context);
    if (error == nullptr) return;
    // A reference to an entity that only an outside definition could declare
    // is only a warning to libxml2; that definition is never read, so the
    // reference counts as an error.
    if (error->level < XML_ERR_ERROR && error->code != XML_WAR_UNDECLARED_ENTITY) return;
    if (collector->errors++ == 0 && error->message != nullptr) {
      collector->first = error->message;
      while (!collector->first.empty() && collector->first.back() == '\n') collector->first.pop_back();
      collector->first += " (line " + std::to_string(error->line) + ")";
    }
  }

  LibxmlErrorCollector collector_;
};

}  // namespace platform
