// mirror_scaler.cpp — a mirror's scaler, refitted on a size change; no memory ends the saver.
#include "platform/wayland/mirror_scaler.h"

#include <new>

#include "platform/common/out_of_memory.h"

namespace platform::wayland {

void fitMirrorScaler(common::PictureScaler& scaler, int sourceWidth, int sourceHeight, int targetWidth,
                     int targetHeight) {
    if (scaler.sourceWidth() == sourceWidth && scaler.sourceHeight() == sourceHeight &&
        scaler.targetWidth() == targetWidth && scaler.targetHeight() == targetHeight)
        return;
    try {
        scaler = common::PictureScaler(sourceWidth, sourceHeight, targetWidth, targetHeight);
    } catch (const std::bad_alloc&) {
        // Called from the poll loop, which nothing above catches for.
        common::endOutOfMemory(targetWidth, targetHeight);
    }
}

}  // namespace platform::wayland
