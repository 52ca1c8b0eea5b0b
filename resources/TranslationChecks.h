#pragma once
// What a translated text must keep of its English original: the value
// placeholders "[#s]" and "[#slf]", the "&" that marks a control's access
// key ("&&" is a literal ampersand), and the line breaks.
#include <string>
#include <string_view>
#include <vector>

// The ways the translation differs from the original in those marks, as
// readable sentences; empty when it keeps them all.
std::vector<std::string> TranslationProblems(std::string_view english, std::string_view translation);
