// tuning_file.h — reading a tuning file given on the command line (--tuning FILE), and what
// the command line says about it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A tuning is a small text; anything larger than this is not one.
constexpr std::size_t maxTuningFileBytes = 1 << 20;

// Reads the whole file from `file` (opened by the caller with its own path API, binary
// mode; nullptr when the open failed, with the errno it left in `openError`) and closes it.
// The text is read as every tuning from outside is (tuning_text.h: line feeds and tabs
// separate words). `shownPath` names the file in the one-line `error`, which says why a
// file cannot be read (the system's reason: no such file, permission, a folder), and
// refuses a file that is not text at all: a picture or a program given by mistake would
// otherwise play as a show of its stray bytes.
bool readTuningFile(std::FILE* file, int openError, const std::string& shownPath, std::string& text,
                    std::string& error);

// What the command line tells the user, a line each, about a tuning `text` that plays: the
// words the player skips (tuning_words.h), each once with the key name meant where one is
// close, or that the file is empty; none when every word plays.
std::vector<std::string> tuningFileRemarks(const std::string& text, const std::string& shownPath);
