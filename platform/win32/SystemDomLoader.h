#pragma once
// Loads a document's text with the system's XML DOM, reached through COM,
// and copies what it read into the program's own tree; every COM object is
// released before the call returns.
#include <string>
#include <string_view>

#include "platform/win32/DomTree.h"
#include "platform/win32/XmlMarkupScan.h"

namespace platform {

// `scan` is what ScanMarkup found in the same text, within the limits and
// without refusals. False with a reason when the text is not well-formed or
// not namespace-well-formed, or the DOM cannot be created or read; the tree
// is then only its document node.
bool LoadWithSystemDom(std::wstring_view text, const MarkupScan& scan, DomTree& tree, std::string& reason);

}  // namespace platform
