// flash.cpp — the flash of a label and its value cells.
#include "controls/flash.h"

#include "shell/timer_slots.h"

FlashState flash;
int (*findMainPanelLabel)(const std::wstring&) = nullptr;

void resetFlashState() { flash = FlashState{}; }

void flashButton(const std::wstring& name, int cells, int value, int markLimits, int cellWidth) {
    if (!flash.informationMode) {
        flash.cells = 0;
        return;
    }
    flash.highlighted = findMainPanelLabel ? findMainPanelLabel(name) : -1;
    armTimer(0, 2000, 1, nullptr);
    flash.cells = cells;
    flash.value = value;
    flash.markLimits = markLimits;
    flash.cellWidth = cellWidth;
}
