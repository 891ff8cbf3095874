// key_list_main.cpp — the lists people read, written from the program's own tables, so
// that they cannot drift from what the program does: the key names a tuning may use
// (key_names.h, as the input set-up leaves them), the viewer's keys (key_table.h) and the
// options (option_table.h).
//
//   glimmerset_key_list roff TEMPLATE OUT   the manual page: TEMPLATE with its lines
//                                           .\" key names  and  .\" keys  replaced by
//                                           the lists, and the items between  .\" options
//                                           and  .\" end options  put in the table's order
//                                           under tags made from the table
//   glimmerset_key_list html TEMPLATE OUT   a site page: its lines  <!-- key names -->  and
//                                           <!-- keys -->  replaced (either or both)
//   glimmerset_key_list markdown            the README's keys: the paragraph and the table
//   glimmerset_key_list names               every name of the tables, one a line
//
// A name means what lookupKeyName finds for it, so a name two keys share is listed with the
// key it reaches. A named key this program has no words for is an error: the list is whole.
// So is an option of the table the manual page has no item for, or an item of no option.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "controls/key_table.h"
#include "input/key_names.h"
#include "platform/messages.h"
#include "renderer/option_table.h"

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
    // The minus sign of the keys' table (U+2212) as roff's own.
    for (std::size_t at = out.find("\u2212"); at != std::string::npos; at = out.find("\u2212", at))
        out.replace(at, std::string("\u2212").size(), "\\(mi");
    return out;
}

// The key table's markup ([X] a key cap) in a document's form: each cap through `cap`, the
// text between through `text`.
template <typename Cap, typename Text>
std::string renderMarkup(const std::string& markup, Cap cap, Text text) {
    std::string out;
    std::size_t at = 0;
    while (at < markup.size()) {
        const std::size_t open = markup.find('[', at);
        const std::size_t close = open == std::string::npos ? open : markup.find(']', open + 2);
        if (close == std::string::npos) {
            out += text(markup.substr(at));
            break;
        }
        out += text(markup.substr(at, open - at)) + cap(markup.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return out;
}

std::string roffKeys(const std::string& markup) {
    return renderMarkup(markup, [](const std::string& key) { return "\\fB" + roffText(key) + "\\fP"; }, roffText);
}

std::string roffKeyTable() {
    std::string out = "\\&" + roffKeys(kKeyHelpIntro) + "\n";
    for (std::size_t i = 0; i < kKeyHelpRowCount; ++i)
        out += ".TP\n\\&" + roffKeys(kKeyHelpRows[i].keys) + "\n\\&" + roffKeys(kKeyHelpRows[i].action) + "\n";
    return out;
}

// An option's tag in the manual page: its names and argument, as a .TP item starts.
std::string roffOptionTag(const OptionSpec& option) {
    std::string value;
    if (option.values != nullptr) {
        const std::string values = option.values;
        for (std::size_t at = 0; at <= values.size();) {
            const std::size_t bar = std::min(values.find('|', at), values.size());
            value += (value.empty() ? " \\fI" : "\\fR|\\fI") + roffText(values.substr(at, bar - at));
            at = bar + 1;
        }
        value += "\\fP";
    } else if (option.argument != nullptr) {
        value = std::string(" \\fI") + roffText(option.argument) + "\\fP";
    }
    std::string tag = "\\fB" + roffText(option.name) + "\\fP" + value;
    if (option.alias != nullptr) tag += ", \\fB" + roffText(option.alias) + "\\fP" + (option.argument ? value : "");
    return tag;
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

// The site's and the README's keys: each cap a <kbd>. The README's text is Markdown, where
// a backslash would escape what follows it, so it gets the backslash as a character reference.
std::string kbdKeys(const std::string& markup, bool markdown) {
    auto text = [markdown](const std::string& t) {
        std::string out = htmlText(t);
        if (!markdown) return out;
        std::string escaped;
        for (const char c : out) escaped += c == '\\' ? std::string("&#92;") : std::string(1, c);
        return escaped;
    };
    return renderMarkup(markup, [&](const std::string& key) { return "<kbd>" + text(key) + "</kbd>"; }, text);
}

std::string htmlKeyTable() {
    std::string out = "<p>" + kbdKeys(kKeyHelpIntro, false) + "</p>\n<table>\n<tr><th>Keys</th><th>What they do</th></tr>\n";
    for (std::size_t i = 0; i < kKeyHelpRowCount; ++i) {
        const KeyHelpRow& row = kKeyHelpRows[i];
        out += "<tr><td>" + kbdKeys(row.keys, false) + "</td><td>" + kbdKeys(row.action, false);
        if (row.browser != nullptr) out += "; in the browser: " + kbdKeys(row.browser, false);
        out += "</td></tr>\n";
    }
    return out + "</table>\n";
}

std::string markdownKeyTable() {
    std::string out = kbdKeys(kKeyHelpIntro, true) + "\n\n| Keys | What they do |\n|---|---|\n";
    for (std::size_t i = 0; i < kKeyHelpRowCount; ++i)
        out += "| " + kbdKeys(kKeyHelpRows[i].keys, true) + " | " + kbdKeys(kKeyHelpRows[i].action, true) + " |\n";
    return out;
}

// The manual page's options: the template's item of each (the lines after its  .\" option
// NAME  line) under the tag the table gives it, in the table's order.
bool roffOptions(const std::vector<std::string>& block, std::string& out) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string& line : block) {
        const std::string head = ".\\\" option ";
        if (line.rfind(head, 0) == 0) items.emplace_back(line.substr(head.size()), "");
        else if (!items.empty()) items.back().second += line + "\n";
        else if (!line.empty()) {
            std::fprintf(stderr, "glimmerset_key_list: a line before the first option's item: %s\n", line.c_str());
            return false;
        }
    }
    bool whole = true;
    for (const auto& item : items)
        if (findOption(item.first) == nullptr || findOption(item.first)->name != item.first) {
            std::fprintf(stderr, "glimmerset_key_list: the manual page describes %s, which is no option\n", item.first.c_str());
            whole = false;
        }
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        const OptionSpec& option = kOptions[i];
        int found = 0;
        for (const auto& item : items) {
            if (item.first != option.name) continue;
            if (found++ == 0) out += ".TP\n" + roffOptionTag(option) + "\n" + item.second;
        }
        if (found != 1) {
            std::fprintf(stderr, "glimmerset_key_list: the manual page has %d items for %s, not one\n", found, option.name);
            whole = false;
        }
    }
    return whole;
}

// Reads TEMPLATE, replaces each marker line by its text (a marker may be missing, none may
// come twice, and at least one must be there) and the options' block, then writes OUT.
int splice(const char* templatePath, const char* outPath, const std::vector<std::pair<std::string, std::string>>& marks,
           bool options) {
    std::ifstream in(templatePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glimmerset_key_list: cannot read %s\n", templatePath);
        return 1;
    }
    std::string result, line;
    std::vector<int> found(marks.size(), 0);
    std::vector<std::string> optionBlock;
    int optionBlocks = 0;
    bool inOptions = false;
    while (std::getline(in, line)) {
        if (options && line == ".\\\" options") {
            inOptions = true;
            ++optionBlocks;
            continue;
        }
        if (inOptions) {
            if (line != ".\\\" end options") {
                optionBlock.push_back(line);
                continue;
            }
            inOptions = false;
            std::string items;
            if (!roffOptions(optionBlock, items)) return 1;
            result += items;
            continue;
        }
        bool marker = false;
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (line == marks[i].first) {
                result += marks[i].second;
                ++found[i];
                marker = true;
            }
        if (!marker) result += line + "\n";
    }
    int total = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        total += found[i];
        if (found[i] > 1) {
            std::fprintf(stderr, "glimmerset_key_list: %s has the line %s %d times\n", templatePath, marks[i].first.c_str(),
                         found[i]);
            return 1;
        }
    }
    if (options && (optionBlocks != 1 || inOptions)) {
        std::fprintf(stderr, "glimmerset_key_list: %s must hold one options block, ended\n", templatePath);
        return 1;
    }
    if (total == 0) {
        std::fprintf(stderr, "glimmerset_key_list: %s has none of the lines to replace\n", templatePath);
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << result;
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
    if (mode == "markdown" && argc == 2) {
        std::cout << markdownKeyTable();
        return std::cout.flush() ? 0 : 1;
    }
    // The manual page takes all three lists; its key names and options must be there.
    if (mode == "roff" && argc == 4) {
        std::ifstream probe(argv[2], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(probe)), std::istreambuf_iterator<char>());
        if (text.find("\n.\\\" key names\n") == std::string::npos) {
            std::fprintf(stderr, "glimmerset_key_list: %s must have the line .\\\" key names\n", argv[2]);
            return 1;
        }
        return splice(argv[2], argv[3], {{".\\\" key names", roffList(rows)}, {".\\\" keys", roffKeyTable()}}, true);
    }
    if (mode == "html" && argc == 4)
        return splice(argv[2], argv[3], {{"<!-- key names -->", htmlList(rows)}, {"<!-- keys -->", htmlKeyTable()}}, false);
    std::fprintf(stderr, "usage: glimmerset_key_list names | markdown | roff TEMPLATE OUT | html TEMPLATE OUT\n");
    return 2;
}
