// tuning_text.cpp — the one reading of a tuning text from outside.
#include "platform/common/tuning_text.h"

std::string outsideTuningText(std::string_view raw) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (raw.substr(0, byteOrderMark.size()) == byteOrderMark) raw.remove_prefix(byteOrderMark.size());
    std::string text(raw);
    // One byte for one: a space after a carriage return or another space is skipped as the
    // line feed it replaces would have been, so CR-LF texts read the same either way.
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    return text;
}
