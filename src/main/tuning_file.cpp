// tuning_file.cpp — a tuning file's text, bounded.
#include "main/tuning_file.h"

#include "input/tuning_text.h"

bool readTuningFile(std::FILE* file, const std::string& shownPath, std::string& text, std::string& error) {
    if (file == nullptr) {
        error = "cannot read tuning file '" + shownPath + "'";
        return false;
    }
    text.assign(maxTuningFileBytes + 1, '\0');
    const std::size_t n = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read tuning file '" + shownPath + "'";
        return false;
    }
    if (n > maxTuningFileBytes) {
        error = "tuning file '" + shownPath + "' is larger than 1 MiB";
        return false;
    }
    text.resize(n);
    text = outsideTuningText(text);  // a file is read as every text from outside is
    return true;
}
