#pragma once
// The namespace declarations in scope during a walk of a document in
// document order, for a document class that does not resolve namespaces
// itself but has to say where a prefix came from. Elements are entered with
// the length of their ancestors' path, so that leaving an element needs no
// call of its own: the next element at the same depth or above replaces it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NamespaceScope {
 public:
  void Clear() { elements_.clear(); }
  // Enters an element whose ancestors' path has this length, with its
  // attributes (names and values in the same order).
  void Enter(std::size_t pathLength, const std::vector<std::string>& names, const std::vector<std::string>& values);
  // The URI bound to the prefix at the element entered last; none when the
  // prefix is not declared there or above.
  std::optional<std::string> Uri(std::string_view prefix) const;

  // The prefix of a qualified name ("dd" of "dd:Language"); empty without one.
  static std::string_view PrefixOf(std::string_view qualifiedName);
  // The prefix an attribute name declares ("dd" of "xmlns:dd"); none for
  // other attributes and for the default namespace.
  static std::optional<std::string_view> DeclaredPrefix(std::string_view attributeName);

 private:
  struct Element {
    std::size_t pathLength;
    std::vector<std::pair<std::string, std::string>> declarations;  // prefix, URI
  };
  std::vector<Element> elements_;  // the ancestors of the element entered last, and it
};
