// key_list_main.cpp — the key names a tuning may use, written from the program's own tables
// (key_names.h, as the input set-up leaves them) into the manual page and the site, so that
// the lists people read cannot drift from the names the player knows.
//
//   glimmerset_key_list roff TEMPLATE OUT   TEMPLATE with its line  .\" key names  replaced
//   glimmerset_key_list html TEMPLATE OUT   TEMPLATE with its line  <!-- key names -->  replaced
//   glimmerset_key_list names               every name of the tables, one a line
//
// A name means what lookupKeyName finds for it, so a name two keys share is listed with the
// key it reaches. A named key this program has no words for is an error: the list is whole.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "input/key_names.h"
#include "platform/messages.h"

namespace {

// One line of the list: the keys it covers, the names that press and release them.
struct Row {
    std::string key;
    std::string note;
    std::vector<std::string> press, release;
};

// The words for each named key; letters, digits and function keys are one row each.
struct KeyWords {
    int first, last;
    const char* key;
    const char* note;
};

const KeyWords kKeyWords[] = {
    {vk::KeyA, vk::KeyA + 25, "A to Z", ""},
    {vk::Key0, vk::Key0 + 9, "0 to 9 (main keyboard)", ""},
    {vk::F1, vk::F1 + 11, "F1 to F12", ""},
    {vk::Escape, vk::Escape, "Esc", ""},
    {vk::Left, vk::Left, "Left arrow", ""},
    {vk::Up, vk::Up, "Up arrow", ""},
    {vk::Right, vk::Right, "Right arrow", ""},
    {vk::Down, vk::Down, "Down arrow", ""},
    {vk::Prior, vk::Prior, "Page Up", ""},
    {vk::Next, vk::Next, "Page Down", ""},
    {vk::Add, vk::Add, "+", ""},
    {vk::Subtract, vk::Subtract, "- (minus)", ""},
    {vk::Shift, vk::Shift, "Shift", ""},
    {vk::Control, vk::Control, "Ctrl", "released only: a tuning cannot hold it"},
    {vk::Menu, vk::Menu, "Alt", "released only: a tuning cannot hold it"},
    {vk::Space, vk::Space, "Space", ""},
    {vk::Return, vk::Return, "Enter", ""},
    {vk::Insert, vk::Insert, "Insert", ""},
    {vk::Delete, vk::Delete, "Delete", ""},
    {vk::Tab, vk::Tab, "Tab", ""},
    {vk::Oem7, vk::Oem7, "' (quote)", ""},
    {vk::Oem4, vk::Oem4, "[", ""},
    {vk::Oem6, vk::Oem6, "]", ""},
    {vk::Oem1, vk::Oem1, ";", ""},
    {vk::OemComma, vk::OemComma, ", (comma)", ""},
    {vk::OemPeriod, vk::OemPeriod, ". (full stop)", ""},
    {vk::Oem2, vk::Oem2, "/", ""},
    {vk::Oem5, vk::Oem5, "\\ (backslash)", ""},
    {vk::Home, vk::Home, "Home", "a control word"},
    {vk::End, vk::End, "End", "a control word"},
    {vk::Back, vk::Back, "Backspace", "a control word"},
    {vk::Pause, vk::Pause, "Break", "a control word"},
};

// The name if it reaches this key this way, else nothing.
const char* reachingName(const char* name, int code, int isRelease) {
    if (!name) return nullptr;
    const KeyNameMatch match = lookupKeyName(name);
    return match.code == code && match.isRelease == isRelease ? name : nullptr;
}

bool buildRows(std::vector<Row>& rows) {
    resetKeyNames();
    installKeyNameReplacements();
    bool covered[256] = {};
    for (const KeyWords& words : kKeyWords) {
        Row row{words.key, words.note, {}, {}};
        for (int code = words.first; code <= words.last; ++code) {
            covered[code] = true;
            if (const char* p = reachingName(keyNames.press[code], code, 0)) row.press.push_back(p);
            if (const char* r = reachingName(keyNames.release[code], code, 1)) row.release.push_back(r);
        }
        if (!row.press.empty() || !row.release.empty()) rows.push_back(row);
    }
    // Every name must be in the list: under its own key, or under the key it reaches.
    bool whole = true;
    for (int code = 0; code < 256; ++code) {
        for (const char* name : {keyNames.release[code], keyNames.press[code]}) {
            if (!name) continue;
            const KeyNameMatch match = lookupKeyName(name);
            if (!covered[match.code]) {
                std::fprintf(stderr, "glimmerset_key_list: no words for key 0x%02X, named %s\n", match.code, name);
                whole = false;
            }
        }
    }
    return whole;
}

std::string roffText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c == '\'') out += "\\(aq";
        else out += c;
    }
    return out;
}

std::string roffNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "\\fB" : " \\fB") + roffText(name) + "\\fP";
    return out;
}

std::string roffList(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& row : rows) {
        // \& keeps a line that starts with a dot or a quote from being read as a request.
        out += ".TP\n\\&" + roffText(row.key) + "\n";
        std::string body;
        if (!row.press.empty()) body += "press " + roffNames(row.press);
        if (!row.release.empty()) body += (body.empty() ? "release " : "; release ") + roffNames(row.release);
        if (!row.note.empty()) body += " (" + roffText(row.note) + ")";
        out += "\\&" + body + "\n";
    }
    return out;
}

std::string htmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::string htmlNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "<code>" : " <code>") + htmlText(name) + "</code>";
    return out.empty() ? "—" : out;
}

std::string htmlList(const std::vector<Row>& rows) {
    std::string out = "<table class=\"key-names\">\n<tr><th>Key</th><th>Press</th><th>Release</th></tr>\n";
    for (const Row& row : rows) {
        out += "<tr><td>" + htmlText(row.key);
        if (!row.note.empty()) out += " (" + htmlText(row.note) + ")";
        out += "</td><td>" + htmlNames(row.press) + "</td><td>" + htmlNames(row.release) + "</td></tr>\n";
    }
    return out + "</table>\n";
}

int splice(const char* templatePath, const char* outPath, const std::string& marker, const std::string& list) {
    std::ifstream in(templatePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glimmerset_key_list: cannot read %s\n", templatePath);
        return 1;
    }
    std::ostringstream result;
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        if (line == marker) {
            result << list;
            ++found;
        } else {
            result << line << '\n';
        }
    }
    if (found != 1) {
        std::fprintf(stderr, "glimmerset_key_list: %s must have the line %s once\n", templatePath, marker.c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << result.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "glimmerset_key_list: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Row> rows;
    if (!buildRows(rows)) return 1;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "names" && argc == 2) {
        for (int code = 0; code < 256; ++code)
            for (const char* name : {keyNames.release[code], keyNames.press[code]})
                if (name) std::cout << name << '\n';
        return std::cout.flush() ? 0 : 1;
    }
    if (mode == "roff" && argc == 4) return splice(argv[2], argv[3], ".\\\" key names", roffList(rows));
    if (mode == "html" && argc == 4) return splice(argv[2], argv[3], "<!-- key names -->", htmlList(rows));
    std::fprintf(stderr, "usage: glimmerset_key_list names | roff TEMPLATE OUT | html TEMPLATE OUT\n");
    return 2;
}
