// frame_resize.h — following a window that changes size under the show.
//
// The window run ends when the display changes (the display-change message of window.h).
// A window that someone else owns and resizes — the X hack drawing into a settings
// dialog's preview — must go on at the new size instead: its backend sends
// msg::ClientResized, the window procedure records the size (shell/resize_request.h), and the worker, at its
// next frame boundary, makes the frame buffer and the view again at that size (the view
// is the whole buffer again, and the marker files are applied to the new size). Nothing
// else of the show changes: particles, camera, palette and tuning go on where they were.
// Without a request, applyFrameResize is one atomic read and changes nothing.
#pragma once

void applyFrameResize();  // worker, between two frames; the request is in shell/resize_request.h
