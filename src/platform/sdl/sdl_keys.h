// sdl_keys.h — SDL keys as the virtual-key codes the show speaks, and the key-state table
// behind asyncKeyState.
#pragma once

#include <SDL.h>

namespace platform::sdl {

struct KeyCodes {
    int generic = 0;  // the code the window procedure receives (0: a key the show has no code for)
    int sided = 0;    // left/right code of Shift, Ctrl and Alt (0xA0..0xA5), else 0
};

KeyCodes virtualKeyOf(const SDL_Keysym& key);          // layout letters first, then the key's place
void recordKeyState(const KeyCodes& codes, bool down);  // user-interface thread, before dispatch
bool keyHeld(int virtualKey);
void resetKeyStates();                                  // every key up, nothing pressed since

}  // namespace platform::sdl
