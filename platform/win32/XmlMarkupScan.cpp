/*
 * Walks an XML text once from front to back without building a tree, and returns its findings in a
 * MarkupScan. Run looks at the characters at the current position and hands over to the step for
 * that kind of markup, which moves the position past it. The steps share that position, the node
 * and depth counts and the stack of declared prefixes. Crossing a limit ends the pass, while a
 * refusal is noted and the pass goes on. Start tags push prefixes and end tags pop them, so names
 * are checked against the declarations in force around them.
 */
#include "platform/win32/XmlMarkupScan.h"

#include <algorithm>

#include "platform/dom/Dom.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// The five names XML defines without a declaration. Any other name would need an entity
// declaration, which DocumentType refuses.
bool IsPredefinedEntity(std::wstring_view name) {
  return name == L"lt" || name == L"gt" || name == L"amp" || name == L"quot" || name == L"apos";
}

// A reference "&name;" at the start of text, without its ampersand and
// semicolon; empty when the text does not start with one (character
// references included: the parser checks those).
std::wstring_view EntityName(std::wstring_view text) {
  if (text.size() < 3 || text[0] != L'&' || text[1] == L'#') return {};
  std::size_t end = 1;
  while (end < text.size() && text[end] != L';' && !IsBlank(text[end]) && text[end] != L'&' && text[end] != L'<') {
    ++end;
  }
  // Stopping at a blank, "&", "<" or the end of the text means no reference: "&a b;" gives an
  // empty name, "&a;" gives "a".
  if (end == 1 || end >= text.size() || text[end] != L';') return {};
  return text.substr(1, end - 1);
}

unsigned long ParseNumber(std::wstring_view digits, int base) {
  unsigned long value = 0;
  for (const wchar_t c : digits) {
    int digit = -1;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
    // Testing the value before it is multiplied keeps long digit runs from overflowing. The result
    // for a bad digit is above 0x10FFFF, so AppendCodePoint turns it into U+FFFD.
    if (digit < 0 || value > 0x10FFFF) return 0xFFFFFFFF;
    value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
  }
  return value;
}

void AppendCodePoint(std::wstring& out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF) {
    out += L'\xFFFD';
  } else if (code >= 0x10000) {
    // A UTF-16 surrogate pair: 0x1F600 becomes 0xF600, whose upper bits 0x3D give 0xD83D and whose
    // lower ten bits 0x200 give 0xDE00.
    code -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (code >> 10));
    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  } else {
    out += static_cast<wchar_t>(code);
  }
}

// An attribute value as the parser gives it: references replaced, each
// line end and white-space character a blank.
std::wstring AttributeValue(std::wstring_view raw) {
  std::wstring value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const wchar_t c = raw[i];
    // The CR of a CR LF pair is dropped and the LF then gives the blank, so the pair yields one
    // blank and not two.
    if (c == L'\r' && i + 1 < raw.size() && raw[i + 1] == L'\n') continue;
    if (IsBlank(c)) {
      value += L' ';
      continue;
    }
    const std::size_t semicolon = raw.find(L';', i);
    if (c != L'&' || semicolon == std::wstring_view::npos) {
      value += c;
      continue;
    }
    // Replacements are appended directly and not looked at again: "&#10;" stays a line feed,
    // although a line feed written as such becomes a blank. An unknown name is kept as written.
    const std::wstring_view name = raw.substr(i + 1, semicolon - i - 1);
    if (name == L"lt") value += L'<';
    else if (name == L"gt") value += L'>';
    else if (name == L"amp") value += L'&';
    else if (name == L"quot") value += L'"';
    else if (name == L"apos") value += L'\'';
    else if (name.size() > 2 && name[0] == L'#' && name[1] == L'x') AppendCodePoint(value, ParseNumber(name.substr(2), 16));
    else if (name.size() > 1 && name[0] == L'#') AppendCodePoint(value, ParseNumber(name.substr(1), 10));
    else value.append(raw.substr(i, semicolon - i + 1));
    i = semicolon;
  }
  return value;
}

bool DeclaresNamespace(std::wstring_view name) {
  return name == L"xmlns" || name.substr(0, 6) == L"xmlns:";
}

class Scanner {
 public:
  explicit Scanner(std::wstring_view text) : text_(text) {}

  // Call it once: the result is moved out at the end. The longer openings are tested before "<!",
  // which catches whatever is left of that form and stops the pass.
  MarkupScan Run() {
    while (pos_ < text_.size() && result_.limit.empty()) {
      if (text_[pos_] != L'<') {
        if (!Text()) break;
      } else if (StartsWith(L"<!--")) {
        if (!Skip(L"-->", true)) break;
      } else if (StartsWith(L"<![CDATA[")) {
        if (!Skip(L"]]>", true)) break;
      } else if (StartsWith(L"<?")) {
        if (!Skip(L"?>", true)) break;
      } else if (StartsWith(L"<!DOCTYPE")) {
        if (!DocumentType()) break;
      } else if (StartsWith(L"</")) {
        // The end tag's name is not compared with the open element's. The two guards let a stray
        // end tag pass without taking the depth below zero or popping an empty stack.
        if (depth_ > 0) --depth_;
        if (!scopes_.empty()) {
          prefixes_.resize(scopes_.back());
          scopes_.pop_back();
        }
        if (!Skip(L">", false)) break;
      } else if (StartsWith(L"<!")) {
        break;
      } else if (!StartTag()) {
        break;
      }
    }
    // The limit is tested too, because the node that crosses it may be the last thing in the text,
    // with the position already at the end.
    result_.complete = pos_ >= text_.size() && result_.limit.empty();
    return std::move(result_);
  }

 private:
  bool StartsWith(std::wstring_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }

  void Refuse(std::string reason) {
    // Only the first reason is kept; later ones are dropped.
    if (result_.refusal.empty()) result_.refusal = std::move(reason);
  }

  bool CountNode() {
    // A document with exactly the permitted number of nodes passes; the next node sets the limit,
    // which also ends Run's loop.
    if (++nodes_ <= kMaxNodesPerDocument) return true;
    result_.limit = "more than " + std::to_string(kMaxNodesPerDocument) + " nodes in the document";
    return false;
  }

  // Moves past the next `end`; false when there is none.
  bool Skip(std::wstring_view end, bool isNode) {
    const std::size_t found = text_.find(end, pos_);
    if (found == std::wstring_view::npos) return false;
    pos_ = found + end.size();
    return !isNode || CountNode();
  }

  void CheckReferences(std::wstring_view text) {
    // The search resumes just after each ampersand, not after a whole reference, so in "&a&b;" the
    // second one is still examined.
    for (std::size_t amp = text.find(L'&'); amp != std::wstring_view::npos; amp = text.find(L'&', amp + 1)) {
      const std::wstring_view name = EntityName(text.substr(amp));
      if (!name.empty() && !IsPredefinedEntity(name)) Refuse("undefined entity &" + FromWide(name) + ";");
    }
  }

  // Character data up to the next markup: a node unless it is only white
  // space.
  bool Text() {
    std::size_t end = text_.find(L'<', pos_);
    if (end == std::wstring_view::npos) end = text_.size();
    const std::wstring_view run = text_.substr(pos_, end - pos_);
    pos_ = end;
    CheckReferences(run);
    for (const wchar_t c : run) {
      // One visible character makes the whole run a single node. A character reference counts as
      // visible here, even one that stands for a blank.
      if (!IsBlank(c)) return CountNode();
    }
    return true;
  }

  // Takes everything up to a delimiter without checking that the characters are legal in a name.
  // An empty result means there was no name, and StartTag gives up on it.
  std::wstring_view Name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != L'>' && text_[pos_] != L'/' &&
           text_[pos_] != L'=' && text_[pos_] != L'<') {
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // A quoted literal; false when it is missing or not closed.
  bool Quoted(std::wstring_view& value) {
    if (pos_ >= text_.size() || (text_[pos_] != L'"' && text_[pos_] != L'\'')) return false;
    const std::size_t close = text_.find(text_[pos_], pos_ + 1);
    if (close == std::wstring_view::npos) return false;
    // The value excludes its quotes and may hold the other kind of quote, or a ">", which
    // therefore does not end the tag.
    value = text_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    return true;
  }

  bool StartTag() {
    ++pos_;
    const std::wstring_view name = Name();
    if (name.empty()) return false;
    // Taken before the increment, so the document element gets 0. Elements without namespace
    // declarations are numbered as well, which keeps the index a position in document order.
    const std::size_t element = elements_++;
    if (!CountNode()) return false;
    // The document element is at depth 1, so 256 levels below it reach depth 257; an element at
    // depth 258 is over the limit.
    if (++depth_ > kMaxElementLevelsBelowRoot + 1) {
      result_.limit = "more than " + std::to_string(kMaxElementLevelsBelowRoot) +
                      " levels of elements below the document element";
      return false;
    }
    DeclaringElement written{element, {}};
    bool declares = false;
    bool selfClosing = false;
    std::size_t count = 0;
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == L'>') {
        ++pos_;
        break;
      }
      if (StartsWith(L"/>")) {
        pos_ += 2;
        // No end tag will follow, so the level is given back here.
        --depth_;
        selfClosing = true;
        break;
      }
      const std::wstring_view attribute = Name();
      if (attribute.empty()) return false;
      // Namespace declarations count as attributes too.
      if (++count > kMaxAttributesPerElement) {
        result_.limit = "more than " + std::to_string(kMaxAttributesPerElement) + " attributes in the element <" +
                        ShortElementName(name) + ">";
        return false;
      }
      SkipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != L'=') return false;
      ++pos_;
      SkipBlanks();
      std::wstring_view raw;
      if (!Quoted(raw)) return false;
      CheckReferences(raw);
      declares = declares || DeclaresNamespace(attribute);
      written.attributes.push_back({std::wstring(attribute), AttributeValue(raw)});
    }
    // Checked only once all attributes are read, since a declaration may follow its use, as in
    // <p:a q="1" xmlns:p="u">. It must also come before the attributes are moved into the result.
    CheckNamespaces(name, written.attributes, selfClosing);
    if (declares) result_.declaringElements.push_back(std::move(written));
    return true;
  }

  bool Declared(std::wstring_view prefix) const {
    // A name without a prefix needs no declaration, and "xml" is bound by the namespace standard
    // itself.
    return prefix.empty() || prefix == L"xml" ||
           std::find(prefixes_.begin(), prefixes_.end(), prefix) != prefixes_.end();
  }

  // Every prefix of the element's and its attributes' names declared, in
  // the element or around it; none declared as nothing.
  void CheckNamespaces(std::wstring_view name, const std::vector<WrittenAttribute>& attributes, bool selfClosing) {
    // The size before this element's own prefixes are added. With "a" declared outside and "b"
    // here it is 1, and cutting the list back to 1 leaves only "a".
    const std::size_t scope = prefixes_.size();
    for (const WrittenAttribute& a : attributes) {
      if (a.name.rfind(L"xmlns:", 0) != 0) continue;
      // Only prefixed declarations are tested; xmlns="" is allowed, as it takes the default
      // namespace away.
      if (a.value.empty()) Refuse(FromWide(a.name) + ": an empty namespace name is not allowed");
      prefixes_.push_back(a.name.substr(6));
    }
    const auto check = [this](std::wstring_view qualified, bool attribute) {
      const std::size_t colon = qualified.find(L':');
      const std::wstring_view prefix = colon == std::wstring_view::npos ? std::wstring_view() : qualified.substr(0, colon);
      // The "xmlns" of a declaration such as xmlns:p is never declared itself, so it is let
      // through, but only on attributes.
      if (!(attribute && prefix == L"xmlns") && !Declared(prefix)) {
        Refuse("namespace prefix " + FromWide(prefix) + " not declared");
      }
    };
    check(name, false);
    for (const WrittenAttribute& a : attributes) check(a.name, true);
    if (selfClosing) prefixes_.resize(scope);
    else scopes_.push_back(scope);
  }

  // Moves to the next of the `stops` outside quoted literals; false at the
  // end of the text.
  bool SkipOutsideLiterals(std::wstring_view stops) {
    // Stops on the character found without passing it, so the caller can see which one it was.
    while (pos_ < text_.size() && stops.find(text_[pos_]) == std::wstring_view::npos) {
      std::wstring_view literal;
      if (text_[pos_] == L'"' || text_[pos_] == L'\'') {
        if (!Quoted(literal)) return false;
      } else {
        ++pos_;
      }
    }
    return pos_ < text_.size();
  }

  // A markup declaration of the internal subset, up to its closing ">".
  bool Declaration() {
    if (!SkipOutsideLiterals(L">")) return false;
    ++pos_;
    return true;
  }

  // The document type is no node of the tree. Its internal subset may name
  // elements and notations, nothing that changes the document: no entities
  // (expansion bombs, local files), no attribute defaults (attributes and
  // namespaces the text does not show), no parameter entities.
  bool DocumentType() {
    // The length of "<!DOCTYPE", which Run has already matched.
    pos_ += 9;
    if (!SkipOutsideLiterals(L"[>")) return false;
    if (text_[pos_] == L'>') {
      ++pos_;
      return true;
    }
    ++pos_;
    // Comments and instructions in the subset are not counted as nodes. Refused declarations are
    // still stepped over to their end, so the pass can go on into the document.
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == L']') {
        ++pos_;
        return Skip(L">", false);
      }
      if (StartsWith(L"<!--")) {
        if (!Skip(L"-->", false)) return false;
      } else if (StartsWith(L"<?")) {
        if (!Skip(L"?>", false)) return false;
      } else if (StartsWith(L"<!ENTITY")) {
        Refuse("entity declarations refused");
        if (!Declaration()) return false;
      } else if (StartsWith(L"<!ATTLIST")) {
        Refuse("attribute list declarations refused");
        if (!Declaration()) return false;
      } else if (StartsWith(L"<!")) {
        // Reached by the declarations not refused above, such as those of elements and notations.
        if (!Declaration()) return false;
      } else if (text_[pos_] == L'%') {
        Refuse("parameter entity references refused");
        if (!Skip(L";", false)) return false;
      } else {
        return false;
      }
    }
  }

  // Not owned: the text must outlive the scanner. Names and raw values are views into it and are
  // copied before they enter the result.
  std::wstring_view text_;
  std::size_t pos_ = 0;
  std::size_t nodes_ = 0;
  std::size_t depth_ = 0;
  std::size_t elements_ = 0;
  // Grows and shrinks together with scopes_; a prefix declared again in an inner element simply
  // appears twice.
  std::vector<std::wstring> prefixes_;  // declared in the open elements, innermost last
  std::vector<std::size_t> scopes_;     // for each open element, the prefixes declared around it
  MarkupScan result_;
};

}  // namespace

MarkupScan ScanMarkup(std::wstring_view text) { return Scanner(text).Run(); }

std::string ShortElementName(std::wstring_view name) {
  constexpr std::size_t kShown = 64;
  const std::string whole = FromWide(name);
  if (whole.size() <= kShown) return whole;
  // Steps back while the first byte left out continues a UTF-8 character. If a two-byte character
  // fills bytes 63 and 64, the cut moves to 63 and the character is dropped whole.
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80) --cut;
  return whole.substr(0, cut) + "...";
}

}  // namespace platform
