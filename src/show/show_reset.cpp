// show_reset.cpp — the start values of every record, module by module.
#include "show/show_reset.h"

#include "controls/commands.h"
#include "controls/flash.h"
#include "controls/overlays.h"
#include "controls/render_settings.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "frame/view.h"
#include "shell/power_plan.h"
#include "shell/thread_pacing.h"
#include "image/picture.h"
#include "image/placement.h"
#include "input/data_folders.h"
#include "input/key_names.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "particles/scene.h"
#include "raster/blocks.h"
#include "raster/disc_routines.h"
#include "raster/half_resolution.h"
#include "raster/overlay_store.h"
#include "raster/trails.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "shell/resize_request.h"
#include "show/process_main.h"

// Returns the show to its start values by handing the work to the modules' own reset functions. It
// holds no values itself, so a module that gains global state needs its reset called from here.
// resetProcessState writes plain globals without a lock, and a running frameStep reads them.
void resetShowState() {
    // Puts keepRunning back to 347, the one value for which frameStep answers 1, but leaves
    // startSeed, frameStepLimit and onFrameStepped as the caller set them.
    resetProcessState();
    resetViewState();
    resetHalfResolutionState();
    resetOverlayStore();
    resetPacing();
    resetPowerShow();
    resetThreadPacing();
    resetBlockState();
    resetTrailState();
    resetDiscRoutines();
    resetPictureState();
    resetPlacementState();
    resetSceneState();
    resetInputState();
    resetKeyNames();
    resetMacroPlayer();
    resetTuning();
    resetDataFolders();
    resetCommandState();
    resetFlashState();
    resetOverlayState();
    resetRenderSettings();
    resetStartSettings();
    resetFrameResize();
    resetTuningControl();
}
