// key_names.h — the names a key macro uses to press and release keys.
//
// Two tables indexed by virtual-key code: a release name (mostly capitalised: "A", "F1",
// "Qo") and a press name (mostly small: "a", "f1", "quote"). A name is looked up in the
// release table first and in ascending code order, so a name that both tables hold, or
// that two codes share ("Pl", "Mn", "Ct", "At"), always means the first match.
//
// The fixed data holds letters, digits, function keys, arrows, Esc and the press names of
// the editing and punctuation keys; the input set-up (show/process_main.h) installs the rest,
// among them the four control words "HIDE", "SHOW", "REPEAT" and "EXIT".
#pragma once

struct KeyNames {
    const char* release[256];  // nullptr: no name
    const char* press[256];
};

extern KeyNames keyNames;

struct KeyNameMatch {
    int code;       // 0: the name is in neither table
    int isRelease;  // 1: the name releases the key, 0: it presses it
};

void resetKeyNames();              // the fixed data only (start values)
void installKeyNameReplacements(); // the entries the input set-up replaces
KeyNameMatch lookupKeyName(const char* name);

// The four release names that act on the whole run rather than on the picture. The
// player reports which one a step produced; the tuning controls act on the key releases.
enum class ControlWord { None, Hide, Show, Repeat, Exit };
ControlWord controlWordFor(int code, int isRelease);
