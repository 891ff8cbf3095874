// show_reset.cpp — the start values of every record, module by module.
#include "display/show_reset.h"

#include "controls/commands.h"
#include "controls/flash.h"
#include "controls/overlays.h"
#include "controls/render_settings.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "display/frame_resize.h"
#include "display/half_resolution.h"
#include "display/overlay_store.h"
#include "display/pacing.h"
#include "display/process_main.h"
#include "display/thread_pacing.h"
#include "display/view.h"
#include "image/picture.h"
#include "image/placement.h"
#include "input/data_folders.h"
#include "input/input_state.h"
#include "input/key_names.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "particles/scene.h"
#include "raster/blocks.h"
#include "raster/disc_routines.h"
#include "raster/trails.h"

void resetShowState() {
    resetProcessState();
    resetViewState();
    resetHalfResolutionState();
    resetOverlayStore();
    resetPacing();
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
