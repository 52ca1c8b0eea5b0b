#pragma once
// Writes a file so that a reader sees the old one or the whole new one, never
// a part: a temporary file in the same folder, written, flushed to the disk,
// then renamed over the name. On failure the temporary file is removed and
// `failure` says why.
#include <string>

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* failure);
