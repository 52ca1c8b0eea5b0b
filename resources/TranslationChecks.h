#pragma once
// What a translated text must keep of its English original: the value
// placeholders "[#s]" and "[#slf]", the "&" that marks a control's access
// key ("&&" is a literal ampersand), and the line breaks.
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The ways the translation differs from the original in those marks, as
// readable sentences; empty when it keeps them all.
std::vector<std::string> TranslationProblems(std::string_view english, std::string_view translation);

// Access keys that collide: two texts shown in one dialog whose "&" marks
// the same letter (compared without case), so the key could press only one
// of them. One sentence per collision, naming the texts and the dialog.
std::vector<std::string> AccessKeyCollisions(const std::map<int, std::string>& texts);

// The same for a text of the console: its values "{1}", "{2}" ... (each as
// often as in the original, in any order) and its line breaks.
std::vector<std::string> ConsoleTranslationProblems(std::string_view english, std::string_view translation);
