#pragma once
// One pass over a document's text before the system's parser reads it: the
// limits of a document, the declarations a document may not make, and the
// attributes of the elements that declare namespaces, as they are written.
//
// The pass reads only the markup; whether the text is well-formed is the
// parser's question. Where the markup stops making sense the pass stops too,
// with what it has counted so far.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The document element and this many levels of elements below it, as the
// Linux parser allows.
inline constexpr std::size_t kMaxElementLevelsBelowRoot = 256;

struct WrittenAttribute {
  std::wstring name;
  std::wstring value;  // references replaced and white space normalised
};

// An element that declares a namespace: its place among the elements in
// document order (0 for the document element) and its attributes in written
// order.
struct DeclaringElement {
  std::size_t element = 0;
  std::vector<WrittenAttribute> attributes;
};

struct MarkupScan {
  // A limit the text is over; the pass stopped there.
  std::string limit;
  // The first declaration or reference the program refuses.
  std::string refusal;
  std::vector<DeclaringElement> declaringElements;  // in document order
  // The pass read the whole text. Where it stopped early the text is not
  // well-formed, and the parser must find so too.
  bool complete = false;
};

MarkupScan ScanMarkup(std::wstring_view text);

// An element name as it may stand in a message: the start of a long one,
// cut between characters.
std::string ShortElementName(std::wstring_view name);

}  // namespace platform
