// tuning_file.h — reading a tuning file given on the command line (--tuning FILE).
#pragma once

#include <cstdio>
#include <string>

// A tuning is a small text; anything larger than this is not one.
constexpr std::size_t maxTuningFileBytes = 1 << 20;

// Reads the whole file from `file` (opened by the caller with its own path API, binary
// mode; nullptr when the open failed) and closes it. The text is read as every tuning
// from outside is (tuning_text.h: line feeds and tabs separate words). `shownPath` names
// the file in the one-line `error`.
bool readTuningFile(std::FILE* file, const std::string& shownPath, std::string& text, std::string& error);
