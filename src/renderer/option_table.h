// option_table.h — the one table of the Linux program's options: each long name, the
// spelling older configurations use, its argument and its line in --help. The parser's
// hints, the usage text and the manual page's list of options are all made from it, so
// none of them can name an option the others lack.
#pragma once

#include <cstddef>
#include <string>

// Where an option is listed: the run modes first, then the settings every mode applies,
// then the ones that only print.
enum class OptionGroup { Mode, Setting, Info };

struct OptionSpec {
    const char* name;       // "--window-id"
    const char* alias;      // another spelling the parser takes ("-window-id"), or null
    bool helpShowsAlias;    // whether --help prints that spelling beside the name
    const char* argument;   // the value's placeholder ("ID"), or null for a switch
    const char* values;     // the manual page's form of the value ("low|auto|high"), or null
    OptionGroup group;
    const char* help;       // its text in --help, lines separated by '\n'
};

extern const OptionSpec kOptions[];
extern const std::size_t kOptionCount;

// The table's row for a long name or an alias, or null.
const OptionSpec* findOption(const std::string& spelling);
// The whole --help text.
const std::string& optionUsageText();
