// power_bus.cpp — UPower and power-profiles-daemon on the system bus (see power_bus.h).
#include "platform/common/posix/power_bus.h"

#include <cstring>
#include <string>

#include "platform/power_bits.h"
#include "platform/common/decision_log.h"
#include "platform/common/posix/session_bus.h"

namespace platform::common {

namespace {

struct PowerSource {
    const char* service;  // also its interface
    const char* path;
    const char* property;
    const char* onValue;  // the string value that means "on"; null: a boolean property
    unsigned bit;
};
constexpr PowerSource powerSources[PowerBus::sourceCount] = {
    {"org.freedesktop.UPower", "/org/freedesktop/UPower", "OnBattery", nullptr, powerbits::OnBattery},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "ActiveProfile", "power-saver", powerbits::PowerSaver},
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", "ActiveProfile", "power-saver",
     powerbits::PowerSaver},
};

using SourceRef = PowerBus::SourceRef;

// Reads the value inside a variant of the source's type ("b" or "s"); false when it is
// not of that type.
bool readValue(sd_bus_message* message, const PowerSource& source, bool& on) {
    if (source.onValue == nullptr) {
        int value = 0;
        if (sd_bus_message_enter_container(message, 'v', "b") <= 0) return false;
        if (sd_bus_message_read(message, "b", &value) < 0) return false;
        on = value != 0;
    } else {
        const char* value = nullptr;
        if (sd_bus_message_enter_container(message, 'v', "s") <= 0) return false;
        if (sd_bus_message_read(message, "s", &value) < 0 || value == nullptr) return false;
        on = std::strcmp(value, source.onValue) == 0;
    }
    sd_bus_message_exit_container(message);
    return true;
}

// The answer to the first Get: an error (no such service) means "off".
int onGetReply(sd_bus_message* reply, void* data, sd_bus_error*) {
    const auto* ref = static_cast<const SourceRef*>(data);
    bool on = false;
    if (!sd_bus_message_is_method_error(reply, nullptr) && readValue(reply, powerSources[ref->index], on))
        ref->bus->sourceSays(ref->index, on);
    else
        ref->bus->sourceSays(ref->index, false);
    return 0;
}

// PropertiesChanged(s interface, a{sv} changed, as invalidated).
int onPropertiesChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const auto* ref = static_cast<const SourceRef*>(data);
    const PowerSource& source = powerSources[ref->index];
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0 || interface == nullptr ||
        std::strcmp(interface, source.service) != 0)
        return 0;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return 0;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0 || name == nullptr) return 0;
        bool on = false;
        if (std::strcmp(name, source.property) == 0 && readValue(message, source, on))
            ref->bus->sourceSays(ref->index, on);
        else if (sd_bus_message_skip(message, "v") < 0)
            return 0;
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    // A property only said to have changed, without its value, is asked for.
    if (sd_bus_message_enter_container(message, 'a', "s") <= 0) return 0;
    const char* name = nullptr;
    while (sd_bus_message_read(message, "s", &name) > 0)
        if (name != nullptr && std::strcmp(name, source.property) == 0) ref->bus->askAgain(ref->index);
    return 0;
}

// NameOwnerChanged(s name, s old, s new): a service gone, or one (re)started.
int onOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const auto* ref = static_cast<const SourceRef*>(data);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 || after == nullptr) return 0;
    if (*after == '\0')
        ref->bus->sourceSays(ref->index, false);
    else
        ref->bus->askAgain(ref->index);
    return 0;
}

}  // namespace

bool PowerBus::open(Report report) {
    report_ = report;
    reported_ = 0;
    for (bool& on : on_) on = false;
    if (sd_bus_open_system(&bus_) < 0) {
        bus_ = nullptr;
        logDecision("power: no system bus, taken as mains power");
        return false;
    }
    for (int i = 0; i < sourceCount; ++i) {
        refs_[i] = SourceRef{this, i};
        const PowerSource& s = powerSources[i];
        const std::string owner = "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                  "member='NameOwnerChanged',arg0='" + std::string(s.service) + "'";
        // Any sender: the services send from their unique names; a client that fakes one
        // only changes how light the show runs.
        if (sd_bus_match_signal_async(bus_, &slots_[2 * i], nullptr, s.path, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged", onPropertiesChanged, nullptr, &refs_[i]) < 0 ||
            sd_bus_add_match_async(bus_, &slots_[2 * i + 1], owner.c_str(), onOwnerChanged, nullptr, &refs_[i]) < 0) {
            close();
            logDecision("power: the system bus takes no match, taken as mains power");
            return false;
        }
        askAgain(i);
    }
    logDecision("power: UPower and the power profiles watched on the system bus");
    return true;
}

void PowerBus::close() {
    if (bus_ == nullptr) return;
    for (sd_bus_slot*& slot : slots_) slot = sd_bus_slot_unref(slot);
    bus_ = sd_bus_flush_close_unref(bus_);
}

void PowerBus::askAgain(int source) {
    if (bus_ == nullptr) return;
    const PowerSource& s = powerSources[source];
    // The slot is floating: the bus owns it until the answer has come.
    sd_bus_call_method_async(bus_, nullptr, s.service, s.path, "org.freedesktop.DBus.Properties", "Get", onGetReply,
                             &refs_[source], "ss", s.service, s.property);
}

void PowerBus::sourceSays(int source, bool on) {
    on_[source] = on;
    reportIfChanged();
}

void PowerBus::reportIfChanged() {
    unsigned bits = 0;
    for (int i = 0; i < sourceCount; ++i)
        if (on_[i]) bits |= powerSources[i].bit;
    if (bits == reported_) return;
    reported_ = bits;
    if (report_ != nullptr) report_(bits);
}

int PowerBus::prepareWait(short& events, int& longestMs) {
    if (bus_ == nullptr) return -1;
    const int e = sd_bus_get_events(bus_);
    events = static_cast<short>(e < 0 ? 0 : e);
    if (const int ms = busWaitMs(bus_); ms >= 0) longestMs = ms;
    return sd_bus_get_fd(bus_);
}

void PowerBus::finishWait(short) {
    if (bus_ == nullptr) return;
    for (;;) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r == 0) return;
        if (r < 0) {
            // The bus went (the system is going down, or a test's bus ended): mains power.
            logDecision("power: the system bus was lost, taken as mains power");
            close();
            for (bool& on : on_) on = false;
            reportIfChanged();
            return;
        }
    }
}

}  // namespace platform::common
