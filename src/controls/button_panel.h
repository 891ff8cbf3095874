// button_panel.h — a column of label pictures drawn in the lower-left corner on a plate.
//
// The panel only shows; nothing on it is clickable. It is drawn whole (help, or the
// tuning panel while a tuning plays) or as one label at the panel's anchor with the value
// cells of the last flash beside it. The panel owns its pictures.
#pragma once

#include <memory>

#include "image/picture.h"

constexpr int panelCapacity = 256;
constexpr int columnFromTop = 16384;  // orientation bit: a column filled downwards

struct ButtonPanel {
    int width = 0, height = 0;
    int placement = 16385;
    PlacementRect rect{0, 0, -1, -1};
    int count = 0;
    int defaultGap = 4;
    std::unique_ptr<Picture> images[panelCapacity];
    int gaps[panelCapacity] = {};
    void (*backdrop)(const PlacementRect&) = nullptr;
    int anchorX = 0, anchorY = 0;

    // A new panel whose heading is `name` (gap 0).
    ButtonPanel(const wchar_t* name, int gap);
    void add(const wchar_t* name, const wchar_t* maskName, int gap);  // gap -1: the default
    void measure();
    void place(int x, int y, int flags);
    void draw(int index);  // -1: the whole panel; else that label alone at the anchor
    int find(const wchar_t* name) const;
    void clear();
};

// The plate behind panels and value cells: saves what lies under
// (left − 4, top − 4, right + 4, bottom of the view), then darkens it to a quarter.
void panelPlate(const PlacementRect& r);
