// commands.h — the keys that steer the show.
//
// runCommands() runs once per frame on the worker, after the frame is rendered and the
// held keys are polled, and reads only the input record: keys from the keyboard and from
// a playing key macro look the same. Nothing happens while Alt, Shift or Ctrl is held.
// Switches and steps act when their key is released; motions act in every frame their
// (polled) key is held. A change flashes its label (controls/flash.h) and many give the
// automatic resolution switch a light or heavy hint (shell/pacing.h).
//
// Order of one frame: ghost (F G H J), palette (' Enter), alternative colours (\),
// extra colours (/), bold (V B), intensity (+ −), centre shift (arrows, Insert), zoom
// (Page Up/Down, Delete), fly (W S Q), soft bounds, camera 1 made current, rotation
// (A D X), kaleidoscope (K L ; M , .), controls speed and hardness (1 2 3 4).
//
// State the commands set but others own: paletteState (particles/palettes.h),
// particleIntensity (sprite/brush.h), zoom, moveCentre, flyOffset (space/projection.h),
// trailType, trailStrong, echoPeriod (raster/trails.h), halfResolution, kaleidoscopeMode
// (raster/half_resolution.h).
#pragma once

#include "controls/followers.h"

constexpr int kSpeedLevels = 7;
extern const float speedTable[kSpeedLevels];  // speedLevel → speedFactor, 1.0 at the start level 3

struct CommandState {
    // --- motion controls ---------------------------------------------------------------
    int speedLevel = 3;        // 0..6, index into speedTable
    float speedFactor = 1.0f;  // multiplies every motion step; set from the table each frame
    int hardness = 15;         // 5, 15, 25: maximum speed / hardness = acceleration
    int moveMarkerDue = 0;     // show the centre marker with the panel (cleared by the panel)
    // --- rotation ----------------------------------------------------------------------
    int spinTaken = 0;         // spinRate and cruiseRate were taken from the camera
    float spinRate = 0.0f;     // orbit rate given to the current camera
    float cruiseRate = 0.0f;   // |camera rate| when first steered: the rate relaxed back to
    float spinStep = 0.0f;     // acceleration of the rotation
    int spinning = 0;          // driven or relaxing
    int freeRotation = 0;      // X: the rate stays where A and D left it
    // --- look ----------------------------------------------------------------------------
    float intensityLevel = 1.0f;  // 0..1
    int intensityHeld = 0;        // frames an intensity key has been held
    int boldLevel = 0;            // 0..7
    int lastBoldDownAtZero = 0;   // the previous V found the level at 0
    int ghostLevel = 0;           // 0..5; trailType 1000 + level
    // --- kaleidoscope ------------------------------------------------------------------------
    int kaleidoscopeView = 1;     // 1..4, restored when switched on
    int multiscope = 0;           // kaleidoscope with trails
    int multiscopeDepth = 2;      // 0..4: trailType 1001 + depth while multiscope owns trails
    int savedTrailType = -1;      // −1: nothing saved
    int savedEchoPeriod = 0;
    // --- inertia ---------------------------------------------------------------------------
    Follower1D flight;  // drives flyOffset
    Follower3D centre;  // planar: drives moveCentre.x, moveCentre.y
};

extern CommandState commands;

void resetCommandState();  // start values; followers cleared and linked
// Both followers to zero and linked to their variables; moveCentre and flyOffset to 0.
// The input set-up calls it before the first frame.
void clearFollowers();
void runCommands();  // once per frame, the fourteen steps in order

// Frame hooks, installed by the process set-up:
int commandsPreClear();   // preClearHook: 0 keeps the last frame (trails, multiscope)
int commandsCarryOver();  // carryOverHook: 1 carries the picture into the half buffer
