// generate_icon.cpp — writes the program's icon, assets/windows/glimmerset.ico, at every
// size the desktop shows: 16, 24, 32, 48, 64, 128 and 256 pixels.
//
//   glimmerset_icon_generator OUTPUT.ico
//
// The output is committed; run the generator again (CMake target `regenerate_icon`) after
// changing the glyph.
#include <cstdio>
#include <string>
#include <vector>

#include "icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    std::vector<IconImage> images;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) images.push_back(drawIconGlyph(size));
    std::string error;
    if (!writeIco(images, argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("icon written to %s\n", argv[1]);
    return 0;
}
