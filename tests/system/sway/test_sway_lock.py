"""A locker wins over the show, under a headless sway: swaylock started over the show ends
it within a second with code 0 and is what the output shows; a show started under
swaylock (with a keyboard in the seat, or the pointer alone) never lights a pixel and ends
by itself; a notification over the show, and its going, leave it running. A real seat has
a keyboard: wtype's, idle before its one key, stands in for it."""

import time

import pytest

from support import pictures
from support.commanded import Commanded
from support.sway import expect_end, lit
from support.waiting import Seen, wait_until

pytestmark = pytest.mark.wayland

LOCK_COLOUR = "#336699"
NOTIFICATION_COLOUR, NOTIFICATION_SIZE = "#d0a020", (240, 80)


def start_saver(sway, parts, artefacts, *args):
    return parts.start("the saver", sway.argv([sway.user.program("glimmerset"), "--wayland-saver", *args]),
                       artefacts / "saver.log")


def start_locker(sway, parts, artefacts):
    """swaylock, which a test ends to unlock."""
    return parts.start("swaylock", sway.argv(["swaylock", "-c", LOCK_COLOUR[1:]]), artefacts / "swaylock.log")


def locked_shown(sway, artefacts):
    """The whole first output shows the locker's colour."""
    shot = sway.shot("HEADLESS-1", artefacts / "lock.png")
    count = pictures.pixels_of(shot, LOCK_COLOUR) if shot else 0
    return Seen(count == 1280 * 720, f"HEADLESS-1: {count} pixels of the lock's colour of {1280 * 720}")


def hold_keyboard(sway, parts, artefacts):
    keyboard = parts.start("wtype's keyboard", sway.argv(["wtype", "-s", "60000", "-k", "Shift_L"]),
                           artefacts / "keyboard.log")
    wait_until(lambda: sway.seat_capabilities() == 3, 10, "wtype's keyboard in the seat")
    return keyboard


def drop_keyboard(sway, keyboard):
    keyboard.stop()
    wait_until(lambda: sway.seat_capabilities() == 1, 10, "the seat without a keyboard")


def said(saver, line):
    log = saver.log.read_text(errors="replace").splitlines()
    assert f"glimmerset: {line}" in log, f"--verbose did not say '{line}': {log}"


def test_swaylock_over_the_show_ends_it_and_is_shown(sway, parts, artefacts):
    keyboard = hold_keyboard(sway, parts, artefacts)
    saver = start_saver(sway, parts, artefacts, "-v")
    saver.wait_ready(lambda: lit(sway, "HEADLESS-1", artefacts / "lit.png"), 10, "the show lit on HEADLESS-1")
    locker = start_locker(sway, parts, artefacts)
    expect_end(saver, 1, "swaylock started over the show ends it")
    wait_until(lambda: locked_shown(sway, artefacts), 1, "swaylock shown once the show ended")
    said(saver, "the Wayland saver ends: a locker took the seat: the pointer left the show, "
                "the keyboard's focus was cleared")
    locker.stop()
    drop_keyboard(sway, keyboard)


@pytest.mark.parametrize("seat", ["keyboard", "pointer"])
def test_a_show_started_under_swaylock_never_lights(sway, parts, artefacts, seat):
    """For its first seconds the output shows nothing but the lock, and the saver ends by
    itself."""
    keyboard = hold_keyboard(sway, parts, artefacts) if seat == "keyboard" else None
    locker = start_locker(sway, parts, artefacts)
    wait_until(lambda: locked_shown(sway, artefacts), 5, "swaylock shown")
    saver = start_saver(sway, parts, artefacts, "-v")
    for number in range(1, 9):
        look = locked_shown(sway, artefacts)
        assert look, f"a show started under swaylock ({seat}): picture {number} is not the lock's alone: {look!r}"
        time.sleep(0.2)
    expect_end(saver, 1, f"a show started under swaylock ({seat}) never appears and ends by itself")
    said(saver, "the Wayland saver ends: a locker holds the seat: no input came to the show's surfaces")
    locker.stop()
    if keyboard:
        drop_keyboard(sway, keyboard)


def test_a_notification_over_the_show_leaves_it_running(sway, parts, artefacts):
    """A notification where the pointer rests takes the pointer, not the keyboard: the show
    goes on, and a key still ends it. Its surface is made before the show, so that it is
    drawn over the show (sway stacks overlay surfaces by when they were made)."""
    notification = Commanded(parts, "the notification",
                             sway.argv([sway.user.program("wayland_test_notification"), 400, 350]),
                             artefacts / "notification.log", ready_within=5)
    keyboard = hold_keyboard(sway, parts, artefacts)
    saver = start_saver(sway, parts, artefacts)
    saver.wait_ready(lambda: lit(sway, "HEADLESS-1", artefacts / "lit.png"), 10, "the show lit on HEADLESS-1")
    notification.tell("show", 10)

    def shown():
        shot = sway.shot("HEADLESS-1", artefacts / "notification.png")
        count = pictures.pixels_of(shot, NOTIFICATION_COLOUR) if shot else 0
        return Seen(count == NOTIFICATION_SIZE[0] * NOTIFICATION_SIZE[1], f"{count} notification pixels")
    wait_until(shown, 5, "the notification drawn over the show")
    time.sleep(1.5)
    assert saver.running(), f"a notification over the show ended it: {saver.log.read_text()}"
    notification.tell("hide", 10)
    time.sleep(0.5)
    assert saver.running(), f"a notification gone from over the show ended it: {saver.log.read_text()}"
    notification.close_input()
    notification.part.stop()
    keyboard.stop()
    sway.type_key("space")
    expect_end(saver, 1, "a key ends the saver after the notification")
    wait_until(lambda: sway.seat_capabilities() == 1, 10, "the seat without a keyboard")
