// mirror_scaler.h — the scaler of an output that mirrors the show at another size, made
// again only when a size changes. Needs no compositor (the tests call it).
#pragma once

#include "platform/common/picture_scale.h"

namespace platform::wayland {

// Fits `scaler` to a picture of sourceWidth x sourceHeight shown at targetWidth x
// targetHeight: kept while the sizes hold, made again when one changes. Tables that find
// no memory end the saver with the one out-of-memory line and code 1 (out_of_memory.h),
// as every frame-sized block does: an output left without its picture would hide the fault
// behind a black screen.
void fitMirrorScaler(common::PictureScaler& scaler, int sourceWidth, int sourceHeight, int targetWidth,
                     int targetHeight);

}  // namespace platform::wayland
