// button_panel.cpp — building, placing and drawing the label columns.
#include "controls/button_panel.h"

#include <algorithm>
#include <cwchar>

#include "raster/blend_modes.h"
#include "raster/blocks.h"
#include "raster/overlay_store.h"

ButtonPanel::ButtonPanel(const wchar_t* name, int gap) { add(name, nullptr, gap); }

void ButtonPanel::add(const wchar_t* name, const wchar_t* maskName, int gap) {
    if (!name || count >= panelCapacity) return;
    images[count] = std::make_unique<Picture>(name, maskName);
    gaps[count] = gap == -1 ? (count == 0 ? 0 : defaultGap) : gap;
    if (count == 0) gaps[0] = 0;  // the heading has no gap above it
    ++count;
}

void ButtonPanel::measure() {
    int h = 0, w = 0;
    for (int i = 0; i < count; ++i) {
        h += gaps[i] + images[i]->height;
        w = std::max(w, images[i]->width);
    }
    if (placement & columnFromTop) {
        height = h;
        width = w;
    } else {
        width = h;
        height = w;
    }
}

void ButtonPanel::place(int x, int y, int flags) {
    placement = flags;
    anchorX = x;
    anchorY = y;
    measure();
    placeRect(x, y, width, height, flags, rect);
    int top = rect.top;
    for (int i = 0; i < count; ++i) {
        Picture& p = *images[i];
        top += gaps[i];
        p.blendMode = flags & 15;
        if (p.blendMode == 1 && p.hasAlpha) p.blendMode = 2;
        p.bounds = PlacementRect{rect.left, top, rect.left + p.width - 1, top + p.height - 1};
        top += p.height;
    }
}

void ButtonPanel::draw(int index) {
    if (index == -1) {
        if (backdrop) backdrop(rect);
        for (int i = 0; i < count; ++i) images[i]->draw();
        return;
    }
    if (index < 0 || index >= count) return;
    Picture& p = *images[index];
    const PlacementRect saved = p.bounds;
    const int savedMode = p.blendMode;
    p.place(anchorX, anchorY, placement & 0xFF);
    if (backdrop) backdrop(p.bounds);
    p.draw();
    p.bounds = saved;
    p.blendMode = savedMode;
}

int ButtonPanel::find(const wchar_t* name) const {
    if (!name) return -1;
    for (int i = 0; i < count; ++i)
        if (images[i]->name && std::wcscmp(images[i]->name, name) == 0) return i;
    return -1;
}

void ButtonPanel::clear() {
    for (int i = 0; i < count && images[i]; ++i) images[i].reset();
    count = 0;
}

void panelPlate(const PlacementRect& r) {
    saveOverlayBackground(r.left - 4, r.top - 4, r.right + 4, viewMaxY);
    fillRect(r.left - 4, r.top - 4, r.right + 4, viewMaxY, 0xFF000000u, blend::ThreeQuarters);
}
