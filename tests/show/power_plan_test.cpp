// The show on battery: the power rule as a table, and whole shows on the headless platform
// that go on battery and come back.
#include <gtest/gtest.h>

#include <vector>

#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "shell/pacing.h"
#include "shell/power_plan.h"
#include "show/process_main.h"
#include "show/show_reset.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "platform/messages.h"
#include "shell/render_pool.h"
#include "shell/timer_slots.h"

namespace headless = platform::headless;

namespace {

using powerbits::DisplayOff;
using powerbits::OnBattery;
using powerbits::PowerSaver;

TEST(PowerRule, EveryStateAndChoice) {
    const PowerPlan asSet{};
    const PowerPlan lighter{.rateCap = batteryFps, .halfResolution = true, .draw = true};
    const PowerPlan dark{.rateCap = 0, .halfResolution = false, .draw = false};
    const struct {
        BatteryShow choice;
        unsigned bits;
        PowerPlan plan;
    } cases[] = {
        {BatteryShow::Lighter, 0, asSet},
        {BatteryShow::Lighter, OnBattery, lighter},
        {BatteryShow::Lighter, PowerSaver, lighter},
        {BatteryShow::Lighter, OnBattery | PowerSaver, lighter},
        {BatteryShow::Black, 0, asSet},
        {BatteryShow::Black, OnBattery, dark},
        {BatteryShow::Black, PowerSaver, dark},
        {BatteryShow::Same, 0, asSet},
        {BatteryShow::Same, OnBattery, asSet},
        {BatteryShow::Same, OnBattery | PowerSaver, asSet},
        // A display that is off shows nothing, whatever the choice and the power source.
        {BatteryShow::Same, DisplayOff, dark},
        {BatteryShow::Lighter, DisplayOff, dark},
        {BatteryShow::Lighter, OnBattery | DisplayOff, dark},
        {BatteryShow::Black, PowerSaver | DisplayOff, dark},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planForPower(c.choice, c.bits), c.plan)
            << "choice " << static_cast<int>(c.choice) << ", " << describePowerState(c.bits);
}

// What each frame step saw, recorded by the step hook on the worker.
struct StepRecord {
    unsigned clockMs;
    int targetFps;
    bool halved;  // the picture is made of 2 x 2 blocks of one colour, above the labels' strip
};
std::vector<StepRecord> steps;
int batteryFrom = 0, mainsFrom = 0, fasterAt = 0;

bool halvedPicture(const headless::WindowImage& image) {
    bool lit = false;
    // The lowest 40 rows are left out: the labels a key flashes stand there, at full size.
    for (int y = 0; y + 1 < image.height - 40; y += 2)
        for (int x = 0; x + 1 < image.width; x += 2) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            lit = lit || (p & 0xFFFFFFu) != 0;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                if (image.pixels[static_cast<std::size_t>(y + dy) * image.width + x + dx] != p) return false;
        }
    return lit;
}

void recordStep(int n) {
    steps.push_back({platform::milliseconds(), pacing.targetFps, halvedPicture(headless::windowImage())});
    if (n == batteryFrom) headless::postFromOutside(msg::PowerChanged, OnBattery, 0);
    if (n == mainsFrom) headless::postFromOutside(msg::PowerChanged, 0, 0);
    if (n == fasterAt) {  // the viewer asks for 5 frames a second more (key 0)
        headless::postFromOutside(msg::KeyDown, '0', 0);
        headless::postFromOutside(msg::KeyUp, '0', platform::LParam(3) << 30);
    }
}

void startShow(int width, int height, int frames, BatteryShow choice) {
    headless::reset();
    headless::setScreenSize(width, height);
    initialiseApplication(processMain);
    resetShowState();
    startSettings.batteryShow = choice;
    renderThreadSetting = 1;
    frameStepLimit = frames;
    startSeed = 3;
    unattendedRun = 1;
    steps.clear();
    onFrameStepped = recordStep;
}

// Lighter: 15 frames a second at half resolution while on battery; the user's 25 kept
// throughout, the rate key changing it (to 30) and not the cap, and the user's rate in
// force again once the mains come back, and full resolution with it.
TEST(PowerShow, OnBatteryTheShowRunsLighterAndComesBack) {
    startShow(160, 120, 60, BatteryShow::Lighter);
    batteryFrom = 10;
    fasterAt = 20;
    mainsFrom = 35;
    runEntry({L"/opt/glimmerset/glimmerset"}, 1);
    onFrameStepped = nullptr;
    ASSERT_EQ(steps.size(), 60u);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const int step = static_cast<int>(i) + 1;
        const unsigned gap = steps[i].clockMs - steps[i - 1].clockMs;
        EXPECT_EQ(steps[i].targetFps, step <= fasterAt ? 25 : 30) << step;
        if (step > 3 && step < batteryFrom) {
            EXPECT_EQ(gap, 40u) << step;
            EXPECT_FALSE(steps[i].halved) << step;
        } else if (step > batteryFrom + 2 && step < mainsFrom) {
            EXPECT_EQ(gap, 67u) << step;
            EXPECT_TRUE(steps[i].halved) << step;
        } else if (step > mainsFrom + 2) {
            EXPECT_EQ(gap, 33u) << step;  // the user's 30
            EXPECT_FALSE(steps[i].halved) << step;
        }
    }
    EXPECT_EQ(pacing.rateCap, 0);
    fasterAt = 0;
}

int darkSlot = -1;
struct DarkRecord {
    int stepsSoFar = -1, presents = -1;
    bool black = false;
} dark;

void seeTheDark() {
    const headless::WindowImage image = headless::windowImage();
    dark.black = !image.pixels.empty();
    for (const std::uint32_t p : image.pixels) dark.black = dark.black && (p & 0xFFFFFFu) == 0;
    dark.stepsSoFar = framesStepped;
    dark.presents = headless::presentCount();
    reportPower(0);  // on the window's thread, as the power message would
}

int presentsAtBattery = 0;
void goDarkAtStepTen(int n) {
    if (n != 10) return;
    presentsAtBattery = headless::presentCount();
    reportPower(OnBattery);
    darkSlot = claimTimerSlot();
    armTimer(darkSlot, 3000, 1, seeTheDark);
}

// Black: the picture goes black once and nothing more is drawn or stepped until the mains
// come back; then the show goes on.
TEST(PowerShow, BlackOnBatteryDrawsNothingUntilTheMainsComeBack) {
    startShow(160, 120, 30, BatteryShow::Black);
    onFrameStepped = goDarkAtStepTen;
    dark = DarkRecord{};
    runEntry({L"/opt/glimmerset/glimmerset"}, 1);
    onFrameStepped = nullptr;
    EXPECT_TRUE(dark.black);
    EXPECT_EQ(dark.stepsSoFar, 10);
    EXPECT_EQ(dark.presents, presentsAtBattery + 1);  // the one black picture
    EXPECT_EQ(framesStepped, 30);
    EXPECT_GT(headless::presentCount(), dark.presents + 15);
}

}  // namespace
