// generate_icon.cpp — writes the program's icon at every size a desktop shows it:
//
//   glimmerset_icon_generator OUTPUT.ico         the Windows icon: 16, 24, 32, 48, 64, 128
//                                                and 256 pixels in one file
//   glimmerset_icon_generator --hicolor FOLDER   the Linux icon theme: one PNG per size,
//                                                FOLDER/NxN/apps/glimmerset.png for 16, 22,
//                                                24, 32, 48, 64, 128 and 256
//   glimmerset_icon_generator --web FOLDER       the web app's icons: FOLDER/icon-N.png and
//                                                FOLDER/icon-maskable-N.png for 192 and 512
//
// The .ico is committed; run the generator again (CMake target `regenerate_icon`) after
// changing the glyph. The PNG files are drawn at every Linux build (glimmerset_linux_data), and the web
// app's by tools/site (target glimmerset_web_icons).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "icon.h"

namespace {

int writeWindowsIcon(const std::string& path) {
    std::vector<IconImage> images;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) images.push_back(drawIconGlyph(size));
    std::string error;
    if (!writeIco(images, path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("icon written to %s\n", path.c_str());
    return 0;
}

bool writePngInto(const IconImage& image, const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    std::string error;
    if (!writePng(image, (folder / name).string(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// The sizes of the freedesktop.org hicolor theme that desktops look for first.
int writeHicolorTheme(const std::filesystem::path& folder) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        if (!writePngInto(drawIconGlyph(size), folder / (side + "x" + side) / "apps", "glimmerset.png")) return 1;
    }
    return 0;
}

// The two sizes a web app manifest needs for its app to be installed (the launcher's and
// the splash screen's), each as the glyph on its own and cut to the platform's shape.
int writeWebIcons(const std::filesystem::path& folder) {
    for (int size : {192, 512}) {
        const std::string side = std::to_string(size);
        if (!writePngInto(drawIconGlyph(size), folder, "icon-" + side + ".png") ||
            !writePngInto(drawMaskableIconGlyph(size), folder, "icon-maskable-" + side + ".png"))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]).rfind("--", 0) != 0) return writeWindowsIcon(argv[1]);
    if (argc == 3 && std::string(argv[1]) == "--hicolor") return writeHicolorTheme(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--web") return writeWebIcons(argv[2]);
    std::fprintf(stderr, "usage: %s OUTPUT.ico | --hicolor FOLDER | --web FOLDER\n", argv[0]);
    return 2;
}
