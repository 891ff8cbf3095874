// sdl_outside_destroy.h — noticing that another X client destroyed our window. Kept apart
// from the other headers because Xlib's macros (None, Bool...) clash with ours.
#pragma once

#include <SDL.h>

namespace platform::sdl {

void watchForOutsideDestroy(SDL_Window* window);  // after the window is created
bool windowDestroyedOutside();                    // the loop then closes as from outside
void forgetOutsideDestroyWatch();                 // start values

}  // namespace platform::sdl
