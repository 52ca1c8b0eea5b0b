// document_bench: how long the load of a hostile printer document takes. A
// printer may answer with up to 8 MiB; whatever the shape of those bytes,
// loading them into a document class (the DOM's checks, the tree and the
// walk that calls Process_Node at every node) has to end well within a
// second, be the document accepted or refused.
//
//   document_bench [benchmark flags]
//
// Each benchmark reports the document's size and whether it loaded.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dom/Dom.h"
#include "xml/ProductConfigDyn.h"

namespace {

constexpr std::size_t kDocumentBytes = 8u << 20;
constexpr const char* kRootStart = "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\">";
constexpr const char* kRootEnd = "</prdcfgdyn:ProductConfigDyn>";
// Elements nested this deep are still within the parser's depth limit.
constexpr std::size_t kAcceptedDepth = 250;

std::string Attribute(std::size_t index) { return " a" + std::to_string(index) + "=\"\""; }

// The root with content added by `more` until the next addition would pass
// the size.
std::string FillRoot(const std::function<std::string()>& more) {
  std::string text = kRootStart;
  const std::size_t room = kDocumentBytes - std::string_view(kRootEnd).size();
  for (std::string piece = more(); text.size() + piece.size() <= room; piece = more()) text += piece;
  return text + kRootEnd;
}

// One element with as many attributes as fit.
std::string OneElementAllAttributes() {
  std::string text = "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\"";
  for (std::size_t i = 0; text.size() + 32 < kDocumentBytes; ++i) text += Attribute(i);
  return text + "/>";
}

// Elements each with as many attributes as an element may have.
std::string ElementsAtTheAttributeLimit() {
  std::string element = "<dd:E";
  for (std::size_t i = 0; i < platform::kMaxAttributesPerElement; ++i) element += Attribute(i);
  element += "/>";
  return FillRoot([&] { return element; });
}

// Empty sibling elements, as many as fit (far more than a document may hold).
std::string WideEmptySiblings() {
  return FillRoot([] { return std::string("<e/>"); });
}

// Sibling elements with text, as many as a document may hold, the text
// filling the size.
std::string WideWithinTheNodeLimit() {
  const std::size_t elements = (platform::kMaxNodesPerDocument - 1) / 2;
  const std::size_t textBytes = kDocumentBytes / elements - 8;
  const std::string element = "<e>" + std::string(textBytes, 't') + "</e>";
  std::size_t made = 0;
  return FillRoot([&] { return made++ < elements ? element : std::string(kDocumentBytes, ' '); });
}

// Elements nested as deep as the parser allows, their names as long as they
// must be to fill the size: the element paths are megabytes long.
std::string DeepLongNames() {
  const std::size_t nameLength = kDocumentBytes / kAcceptedDepth / 2 - 4;
  std::string text;
  std::vector<std::string> names;
  for (std::size_t depth = 0; depth < kAcceptedDepth; ++depth) {
    std::string name(nameLength, 'x');
    name.append(std::to_string(depth));
    text.append(1, '<').append(name).append(1, '>');
    names.push_back(std::move(name));
  }
  text += "t";
  for (auto name = names.rbegin(); name != names.rend(); ++name) text.append("</").append(*name).append(1, '>');
  return text;
}

// Elements nested as deep as the bytes allow, far deeper than the parser
// allows.
std::string DeepBeyondTheLimit() {
  const std::size_t depth = kDocumentBytes / 7;
  std::string text;
  text.reserve(depth * 7);
  for (std::size_t i = 0; i < depth; ++i) text += "<d>";
  for (std::size_t i = 0; i < depth; ++i) text += "</d>";
  return text;
}

void LoadDocument(benchmark::State& state, const std::string& text) {
  bool loaded = false;
  for (auto _ : state) {
    ProductConfigDyn document;
    loaded = document.Load_XML_Buffer(text);
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["MiB"] = static_cast<double>(text.size()) / (1u << 20);
  state.counters["loaded"] = loaded ? 1 : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  const std::vector<std::pair<const char*, std::string>> documents{
      {"Load/one_element_all_attributes", OneElementAllAttributes()},
      {"Load/elements_at_the_attribute_limit", ElementsAtTheAttributeLimit()},
      {"Load/wide_empty_siblings", WideEmptySiblings()},
      {"Load/wide_within_the_node_limit", WideWithinTheNodeLimit()},
      {"Load/deep_long_names", DeepLongNames()},
      {"Load/deep_beyond_the_limit", DeepBeyondTheLimit()},
  };
  for (const auto& [name, text] : documents) {
    // Wall-clock time: fresh memory costs as it does in the program.
    benchmark::RegisterBenchmark(name, LoadDocument, text)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
