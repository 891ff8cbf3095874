// flash.h — showing which setting a command changed.
//
// Every command that changed a setting calls flashButton with its label's name and the
// value cells to show. In information mode (F2) the label is shown alone (or the whole
// panel, for a name the main panel does not carry) with a row of value cells for two
// seconds (timer slot 0). Outside information mode a flash only clears the cells.
#pragma once

#include <string>

struct FlashState {
    int informationMode = 0;  // F2 toggles it
    int highlighted = -1;     // main-panel index of the flashed label; -1 the whole panel
    int cells = 0;
    int value = 0;
    int markLimits = 0;
    int cellWidth = 2;
};

extern FlashState flash;

void resetFlashState();
// Looks a label up on the main panel (-1 when absent); installed with the panels.
extern int (*findMainPanelLabel)(const std::wstring& name);
void flashButton(const std::wstring& name, int cells, int value, int markLimits, int cellWidth);
