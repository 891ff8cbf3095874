// key_table.h — the viewer's keys as people read them: the words around the table and one
// row per group of keys, with what they do. The README, the site's Keys page and the
// manual page are written from it (glimmerset_key_list), so the three cannot drift apart.
//
// Text markup: [X] is a key cap (X as printed on the key: "[Esc]", "[Page Up]", "[']").
// Each document renders it its own way: <kbd> on the site and in the README, bold in the
// manual page.
#pragma once

#include <cstddef>

struct KeyHelpRow {
    const char* keys;     // the keys, in the markup above: "[W], [S] / [Q]"
    const char* action;   // what they do, in the same markup
    const char* browser;  // what they do besides in the browser's page, or null
};

extern const KeyHelpRow kKeyHelpRows[];
extern const std::size_t kKeyHelpRowCount;
// The paragraph before the table: the help panel, when keys act, the modifier keys.
extern const char* const kKeyHelpIntro;
