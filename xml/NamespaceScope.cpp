/*
 * Keeps a stack of the open elements' prefix declarations, each with the length of its ancestors'
 * path, and answers lookups from it. Elements must be entered in document order, or the stack no
 * longer matches the ancestors.
 */
#include "xml/NamespaceScope.h"

// With path lengths 11, 40 and 70 on the stack, entering at 40 drops 70 and 40 and keeps 11, the
// parent.
void NamespaceScope::Enter(std::size_t pathLength, const std::vector<std::string>& names,
                           const std::vector<std::string>& values) {
  while (!elements_.empty() && elements_.back().pathLength >= pathLength) elements_.pop_back();
  Element element{pathLength, {}};
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (const auto prefix = DeclaredPrefix(names[i])) element.declarations.emplace_back(*prefix, values[i]);
  }
  elements_.push_back(std::move(element));
}

std::optional<std::string> NamespaceScope::Uri(std::string_view prefix) const {
  // Innermost first, so a redeclared prefix hides the outer binding.
  for (auto element = elements_.rbegin(); element != elements_.rend(); ++element) {
    for (const auto& [declared, uri] : element->declarations) {
      if (declared == prefix) return uri;
    }
  }
  return std::nullopt;
}

std::string_view NamespaceScope::PrefixOf(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::optional<std::string_view> NamespaceScope::DeclaredPrefix(std::string_view attributeName) {
  constexpr std::string_view kDeclaration = "xmlns:";
  if (!attributeName.starts_with(kDeclaration) || attributeName.size() == kDeclaration.size()) return std::nullopt;
  return attributeName.substr(kDeclaration.size());
}
