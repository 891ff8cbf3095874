// picture.h — pictures: loaded by name, tinted, masked, placed and drawn.
//
// A picture is looked up first among the pictures built into the program (by name,
// without regard to case), then as a file on disk in any format the platform decodes
// (PNG, JPG, GIF, BMP). Its pixels are a 16-byte-aligned block of 0xAARRGGBB values,
// rows top to bottom. A name found nowhere, or bytes that do not decode, end the run with
// "JPG, GIF, PNG or BMP Resource Not Found". Names are not copied: they are constants
// that outlive the picture (the panels find labels by them). Process thread only.
#pragma once

#include "frame/view.h"
#include "image/placement.h"

// The colour channels of pendingTint multiply the next load's pixels, once: every load
// resets it to white, which means no tint.
extern Pixel pendingTint;
void resetPictureState();  // pendingTint back to 0xFFFFFFFF

struct Picture {
    int width = 0;
    int height = 0;
    int blendMode = 1;  // low four bits of the last placement; 1 becomes 2 with hasAlpha
    int hasAlpha = 0;   // a mask was applied, or the alpha bytes are not all the same
    PlacementRect bounds{0, 0, -1, -1};
    Pixel* pixels = nullptr;  // width × height, owned (aligned block)
    const wchar_t* name = nullptr;

    Picture() = default;  // nothing loaded
    Picture(const wchar_t* pictureName, const wchar_t* maskName);  // either may be null or empty
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Replaces the pixels: the picture (tinted by pendingTint), then the mask's blue
    // bytes as alpha (or, without a picture, the mask itself as an opaque picture).
    // 1 when pixels exist afterwards.
    int load(const wchar_t* pictureName, const wchar_t* maskName);

    // placement.cpp
    void place(int x, int y, int flags);
    void draw();                // widens drawnBounds, then blits with blendMode
    int containsMouse() const;  // mouse strictly inside bounds (window coordinates)
};
