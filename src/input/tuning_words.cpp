// tuning_words.cpp — which words of a tuning name nothing, and what they probably meant.
#include "input/tuning_words.h"

#include <algorithm>
#include <unordered_set>

#include "input/key_names.h"
#include "input/macro_player.h"

namespace {

// The header fields as the tuning parser reads them (tuning.cpp readPresetFields): each
// keyword with its value, in this order; a seed that is no number starts the macro.
bool readKeyword(const char* word) {
    if (nextToken() && tokenEquals(word)) return true;
    macro.readPos = macro.tokenStart;
    return false;
}

bool readFieldValue() {
    if (nextToken()) return true;
    macro.readPos = macro.tokenStart;
    return false;
}

void skipHeader() {
    if (readKeyword("nameIS")) readFieldValue();
    if (readKeyword("musicIS")) readFieldValue();
    if (readKeyword("randomSEED") && readFieldValue() && !macro.tokenIsNumber) macro.readPos = macro.tokenStart;
}

// A word the player reads as the number 0 ("0", "0.0", "-0"): it names no key either, but
// it was meant as a wait, and costs one frame as a wait of one would.
bool readsAsZero(const std::string& word) {
    std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
    if (i < word.size() && word[i] == '.') ++i;
    return i < word.size() && word[i] >= '0' && word[i] <= '9';
}

// The keys of punctuation by the character on them: a tuning names them with words.
struct CharacterKey {
    char typed;
    const char* name;  // its press name
};
constexpr CharacterKey characterKeys[] = {
    {'\\', "bslash"}, {'|', "bslash"}, {'/', "slash"}, {'?', "slash"}, {'\'', "quote"}, {'"', "quote"},
    {';', "colon"}, {':', "colon"}, {',', "lcorner"}, {'<', "lcorner"}, {'.', "rcorner"}, {'>', "rcorner"},
    {'[', "lbracket"}, {'{', "lbracket"}, {']', "rbracket"}, {'}', "rbracket"}, {'+', "pl"}, {'=', "pl"},
    {'-', "mn"}, {'_', "mn"},
};

bool equalIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != 0; ++i) {
        if (i == b.size()) return false;
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    }
    return i == b.size();
}

}  // namespace

std::string keyNameSuggestion(const std::string& word) {
    if (word.size() == 1)
        for (const CharacterKey& key : characterKeys)
            if (key.typed == word[0]) return key.name;
    // A slip of case: the names that differ from the word only there ("Enter": enter), in
    // the order the player looks them up.
    std::vector<std::string> names;
    for (const auto* table : {&keyNames.release, &keyNames.press})
        for (const char* name : *table)
            if (name != nullptr && equalIgnoringCase(name, word) &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.emplace_back(name);
    std::string meant;
    for (const std::string& name : names) meant += (meant.empty() ? "" : " or ") + name;
    return meant;
}

TuningWordCheck checkTuningWords(const std::string& text) {
    resetKeyNames();
    installKeyNameReplacements();
    resetMacroPlayer();
    setMacroText(text.data(), text.size());
    skipHeader();
    TuningWordCheck check;
    bool anyWord = macro.readPos > 0;
    std::unordered_set<std::string> seen;  // a file may hold a megabyte of words
    while (nextToken()) {
        anyWord = true;
        std::string word(macro.token, static_cast<std::size_t>(macro.tokenLength));
        if (macro.tokenIsNumber || lookupKeyName(macro.token).code != 0 || readsAsZero(word)) continue;
        if (!seen.insert(word).second) continue;
        std::string meant = keyNameSuggestion(word);
        check.skipped.push_back({std::move(word), std::move(meant)});
    }
    check.empty = !anyWord;
    resetMacroPlayer();
    resetKeyNames();
    return check;
}
