// idle_lock.cpp — whether the session is locked, from the two places that say it: logind's
// LockedHint for this session on the system bus (GNOME's and KDE's lock screens set it, and
// so does any locker that calls SetLockedHint), and the desktop's own screen saver service
// on the session bus (org.gnome.ScreenSaver on GNOME, org.freedesktop.ScreenSaver on KDE).
//
// The session is XDG_SESSION_ID's when that is given, else the one logind finds for this
// process, else logind's "auto": the user's graphical session, which is where a watcher run
// by the user manager (outside any session) belongs.
//
// Every call is asynchronous, as GNOME's idle code does it: answers come through the loop's
// poll. Nothing here is a failure: a bus, logind or a service that is missing, refuses or
// goes away means "not locked", said once on the decision log. A service whose name gets a
// new owner is asked again; one whose owner goes takes its lock with it.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "idle/idle_sources.h"
#include "platform/common/decision_log.h"
#include "platform/common/posix/session_bus.h"

namespace platform::wayland::idle {

namespace {

constexpr const char* logindService = "org.freedesktop.login1";
constexpr const char* logindPath = "/org/freedesktop/login1";
constexpr const char* logindManager = "org.freedesktop.login1.Manager";
constexpr const char* logindSession = "org.freedesktop.login1.Session";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr std::uint64_t lockCallTimeoutUs = 5000000;  // no answer by then: not locked

using DesktopLocker = common::DesktopLockScreen;
constexpr const auto& desktopLockers = common::desktopLockScreens;
static_assert(common::desktopLockScreenCount == desktopLockerCount);

void sayOnce(bool& said, const std::string& line) {
    if (said) return;
    said = true;
    common::logDecision(line);
}

std::string errorOf(sd_bus_message* reply) {
    const sd_bus_error* e = sd_bus_message_get_error(reply);
    if (e != nullptr && e->message != nullptr) return e->message;
    if (e != nullptr && e->name != nullptr) return e->name;
    return "no answer";
}

// The events follow the sources' joint answer, only when it changes.
void setLogindLocked(LockWatch& l, bool locked) {
    if (locked == l.logindLocked) return;
    l.logindLocked = locked;
    common::logDecision(locked ? "logind says the session is locked" : "logind says the session is unlocked");
    l.events->push_back(locked ? IdleEvent::SessionLocked : IdleEvent::SessionUnlocked);
}

void setDesktopActive(LockWatch& l, int index, bool active) {
    const bool before = l.desktopActive[0] || l.desktopActive[1];
    l.desktopActive[index] = active;
    const bool after = l.desktopActive[0] || l.desktopActive[1];
    if (before == after) return;
    common::logDecision(std::string(desktopLockers[index].service) +
                        (after ? " says the screen is locked" : " says the screen is unlocked"));
    l.events->push_back(after ? IdleEvent::DesktopLocked : IdleEvent::DesktopUnlocked);
}

// A call whose answer goes to `handler`; a negative errno when it cannot be sent. Services
// are never started for it: a locker that is not running has no lock up.
int callAsync(sd_bus* bus, const char* service, const char* path, const char* interface, const char* member,
              sd_bus_message_handler_t handler, void* data, const char* types, const char* s1, const char* s2,
              std::uint32_t u) {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, service, path, interface, member);
    if (r >= 0) r = sd_bus_message_set_auto_start(m, 0);
    if (r >= 0 && std::strcmp(types, "s") == 0) r = sd_bus_message_append(m, "s", s1);
    if (r >= 0 && std::strcmp(types, "ss") == 0) r = sd_bus_message_append(m, "ss", s1, s2);
    if (r >= 0 && std::strcmp(types, "u") == 0) r = sd_bus_message_append(m, "u", u);
    if (r >= 0) r = sd_bus_call_async(bus, nullptr, m, handler, data, lockCallTimeoutUs);
    sd_bus_message_unref(m);
    return r;
}

// --- logind ------------------------------------------------------------------------------

void findSession(LockWatch& l);
void askLockedHint(LockWatch& l);

// Reads a LockedHint variant at the message's position; false when it is not one.
bool readLockedVariant(sd_bus_message* m, bool& locked) {
    int value = 0;
    if (sd_bus_message_read(m, "v", "b", &value) < 0) return false;
    locked = value != 0;
    return true;
}

int onLockedHintAnswered(sd_bus_message* reply, void* data, sd_bus_error*) {
    LockWatch& l = *static_cast<LockWatch*>(data);
    bool locked = false;
    if (sd_bus_message_is_method_error(reply, nullptr) || !readLockedVariant(reply, locked)) {
        sayOnce(l.saidNoLogind,
                "logind cannot say whether the session is locked (" + errorOf(reply) + "): taken as unlocked");
        locked = false;
    }
    setLogindLocked(l, locked);
    return 0;
}

// PropertiesChanged on the session: the new LockedHint, or its name alone (ask for it).
int onSessionPropertiesChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    LockWatch& l = *static_cast<LockWatch*>(data);
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::strcmp(interface, logindSession) != 0) return 0;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return 0;
        bool locked = false;
        if (std::strcmp(name, "LockedHint") == 0) {
            if (readLockedVariant(m, locked)) setLogindLocked(l, locked);
            return 0;
        }
        if (sd_bus_message_skip(m, "v") < 0 || sd_bus_message_exit_container(m) < 0) return 0;
    }
    if (sd_bus_message_exit_container(m) < 0) return 0;
    char** names = nullptr;  // the invalidated properties, named without their values
    if (sd_bus_message_read_strv(m, &names) < 0) return 0;
    bool asked = false;
    for (char** n = names; n != nullptr && *n != nullptr; ++n) {
        if (!asked && std::strcmp(*n, "LockedHint") == 0) {
            askLockedHint(l);
            asked = true;
        }
        std::free(*n);
    }
    std::free(names);
    return 0;
}

void askLockedHint(LockWatch& l) {
    if (callAsync(l.system, logindService, l.sessionPath.c_str(), propertiesInterface, "Get", onLockedHintAnswered, &l,
                  "ss", logindSession, "LockedHint", 0) < 0)
        sayOnce(l.saidNoLogind, "cannot ask logind whether the session is locked: taken as unlocked");
}

int onSessionFound(sd_bus_message* reply, void* data, sd_bus_error*) {
    LockWatch& l = *static_cast<LockWatch*>(data);
    const char* path = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "o", &path) <= 0) {
        // This process in no session of its own (the user manager runs it): the user's
        // graphical session is the one whose lock matters.
        if (l.sessionStep == LockWatch::byPid) {
            l.sessionStep = LockWatch::byAuto;
            findSession(l);
        } else {
            sayOnce(l.saidNoLogind,
                    "logind finds no session for the watcher (" + errorOf(reply) + "): taken as unlocked");
        }
        return 0;
    }
    l.sessionPath = path;
    l.sessionStep = LockWatch::found;
    common::logDecision("the session's lock from logind's LockedHint on " + l.sessionPath);
    // The match is in place before the question, so that no change between the two is lost.
    sd_bus_slot_unref(l.sessionChanged);
    l.sessionChanged = nullptr;
    if (sd_bus_match_signal_async(l.system, &l.sessionChanged, logindService, path, propertiesInterface,
                                  "PropertiesChanged", onSessionPropertiesChanged, nullptr, &l) < 0) {
        sayOnce(l.saidNoLogind, "cannot follow logind's LockedHint: taken as unlocked");
        return 0;
    }
    askLockedHint(l);
    return 0;
}

void findSession(LockWatch& l) {
    int r = 0;
    if (l.sessionStep == LockWatch::byId)
        r = callAsync(l.system, logindService, logindPath, logindManager, "GetSession", onSessionFound, &l, "s",
                      l.sessionId.c_str(), nullptr, 0);
    else if (l.sessionStep == LockWatch::byPid)
        r = callAsync(l.system, logindService, logindPath, logindManager, "GetSessionByPID", onSessionFound, &l, "u",
                      nullptr, nullptr, static_cast<std::uint32_t>(getpid()));
    else
        r = callAsync(l.system, logindService, logindPath, logindManager, "GetSession", onSessionFound, &l, "s", "auto",
                      nullptr, 0);
    if (r < 0)
        sayOnce(l.saidNoLogind,
                std::string("cannot ask logind for the session: ") + std::strerror(-r) + "; taken as unlocked");
}

void startLogind(LockWatch& l) {
    const char* id = std::getenv("XDG_SESSION_ID");
    l.sessionId = id != nullptr ? id : "";
    l.sessionStep = l.sessionId.empty() ? LockWatch::byPid : LockWatch::byId;
    findSession(l);
}

// logind restarted: its sessions are still there, and the hint is asked again; logind gone:
// nobody holds the lock.
int onLogindOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    LockWatch& l = *static_cast<LockWatch*>(data);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0) return 0;
    if (*after == '\0') setLogindLocked(l, false);
    else if (l.sessionStep == LockWatch::found) askLockedHint(l);
    else startLogind(l);
    return 0;
}

// --- the desktop's screen saver ------------------------------------------------------------

int onActiveAnswered(sd_bus_message* reply, void* data, sd_bus_error*) {
    const LockWatchRef& ref = *static_cast<LockWatchRef*>(data);
    int active = 0;
    // No such service (most desktops have one of the two at most): not locked.
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "b", &active) <= 0) active = 0;
    setDesktopActive(*ref.watch, ref.index, active != 0);
    return 0;
}

void askActive(LockWatch& l, int index) {
    const DesktopLocker& d = desktopLockers[index];
    callAsync(l.session, d.service, d.path, d.service, "GetActive", onActiveAnswered, &l.refs[index], "", nullptr,
              nullptr, 0);
}

int onActiveChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    const LockWatchRef& ref = *static_cast<LockWatchRef*>(data);
    int active = 0;
    if (sd_bus_message_read(m, "b", &active) < 0) return 0;
    setDesktopActive(*ref.watch, ref.index, active != 0);
    return 0;
}

int onLockerOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    const LockWatchRef& ref = *static_cast<LockWatchRef*>(data);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0) return 0;
    if (*after == '\0') setDesktopActive(*ref.watch, ref.index, false);
    else askActive(*ref.watch, ref.index);
    return 0;
}

std::string ownerMatch(const char* name) {
    return std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                       "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
           name + "'";
}

// A bus that is lost: whatever it said about the lock no longer holds.
void dropBus(LockWatch& l, sd_bus*& bus) {
    if (bus == l.system) {
        sd_bus_slot_unref(l.sessionChanged);
        sd_bus_slot_unref(l.logindOwner);
        l.sessionChanged = l.logindOwner = nullptr;
        setLogindLocked(l, false);
    } else {
        for (int i = 0; i < desktopLockerCount; ++i) {
            sd_bus_slot_unref(l.activeChanged[i]);
            sd_bus_slot_unref(l.lockerOwner[i]);
            l.activeChanged[i] = l.lockerOwner[i] = nullptr;
            setDesktopActive(l, i, false);
        }
    }
    sd_bus_flush_close_unref(bus);
    bus = nullptr;
}

bool processBus(LockWatch& l, sd_bus*& bus, const char* what) {
    if (bus == nullptr) return true;
    for (;;) {
        const int r = sd_bus_process(bus, nullptr);
        if (r == 0) return true;
        if (r < 0) {
            common::logDecision(std::string("lost the ") + what + " bus: its lock is taken as gone");
            dropBus(l, bus);
            return false;
        }
    }
}

}  // namespace

void openLockWatch(LockWatch& l, IdleEvents& events) {
    l.events = &events;
    for (int i = 0; i < desktopLockerCount; ++i) l.refs[i] = {&l, i};
    if (const int r = sd_bus_open_system(&l.system); r < 0) {
        l.system = nullptr;
        sayOnce(l.saidNoLogind, std::string("no system bus (") + std::strerror(-r) + "): logind's lock not followed");
    } else if (sd_bus_add_match_async(l.system, &l.logindOwner, ownerMatch(logindService).c_str(), onLogindOwnerChanged,
                                      nullptr, &l) < 0) {
        dropBus(l, l.system);
        sayOnce(l.saidNoLogind, "cannot watch the system bus: logind's lock not followed");
    } else {
        startLogind(l);
    }
    if (const int r = sd_bus_open_user(&l.session); r < 0) {
        l.session = nullptr;
        common::logDecision(std::string("no session bus (") + std::strerror(-r) +
                            "): the desktop's lock screen not followed");
        return;
    }
    for (int i = 0; i < desktopLockerCount; ++i) {
        const DesktopLocker& d = desktopLockers[i];
        // ActiveChanged is matched by interface on any path (KDE's service is at two). The
        // owner's changes are matched first, so that a locker that comes up later is asked then.
        if (sd_bus_add_match_async(l.session, &l.lockerOwner[i], ownerMatch(d.service).c_str(), onLockerOwnerChanged,
                                   nullptr, &l.refs[i]) < 0 ||
            sd_bus_match_signal_async(l.session, &l.activeChanged[i], nullptr, nullptr, d.service, "ActiveChanged",
                                      onActiveChanged, nullptr, &l.refs[i]) < 0) {
            common::logDecision("cannot watch the session bus: the desktop's lock screen not followed");
            dropBus(l, l.session);
            return;
        }
        askActive(l, i);
    }
}

int lockWatchFd(const LockWatch& l, bool system) {
    sd_bus* bus = system ? l.system : l.session;
    return bus == nullptr ? -1 : sd_bus_get_fd(bus);
}

short lockWatchPollEvents(const LockWatch& l, bool system) {
    sd_bus* bus = system ? l.system : l.session;
    const int e = bus == nullptr ? 0 : sd_bus_get_events(bus);
    return static_cast<short>(e < 0 ? 0 : e);
}

int lockWatchPollTimeoutMs(const LockWatch& l) {
    int wait = -1;
    for (sd_bus* bus : {l.system, l.session}) {
        const int ms = common::busWaitMs(bus);
        if (ms >= 0 && (wait < 0 || ms < wait)) wait = ms;
    }
    return wait;
}

void processLockWatch(LockWatch& l) {
    processBus(l, l.system, "system");
    processBus(l, l.session, "session");
}

void closeLockWatch(LockWatch& l) {
    for (int i = 0; i < desktopLockerCount; ++i) {
        sd_bus_slot_unref(l.activeChanged[i]);
        sd_bus_slot_unref(l.lockerOwner[i]);
    }
    sd_bus_slot_unref(l.sessionChanged);
    sd_bus_slot_unref(l.logindOwner);
    if (l.session != nullptr) sd_bus_flush_close_unref(l.session);
    if (l.system != nullptr) sd_bus_flush_close_unref(l.system);
    l = LockWatch{};
}

}  // namespace platform::wayland::idle
