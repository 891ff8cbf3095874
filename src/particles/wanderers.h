// wanderers.h — invisible disturbances drifting through the particle cloud.
//
// Each wanderer has a position, a push direction, a strength and a radius of influence;
// each of the four glides smoothly from its last target to a new random target over a
// random number of steps, independently of the others. A particle inside a wanderer's
// radius is pushed along its direction, most strongly at the centre and smoothly less
// toward the edge. The summed push is one term of the scene's force field.
#pragma once

#include <vector>

#include "space/vec3.h"

struct Wanderer {
    float strengthFrom, strengthTo;
    float radiusFrom, radiusTo;
    Vec3 positionFrom, positionTo;
    Vec3 directionFrom, directionTo;  // the target has unit length
    int directionTimer, positionTimer, strengthTimer, radiusTimer;  // steps left in each glide
    int directionDuration, positionDuration, strengthDuration, radiusDuration;
    Vec3 position;
    Vec3 direction;  // unit length
    float strength;
    float radius;
};
static_assert(sizeof(Wanderer) == 32 * 4, "a wanderer is 32 words");

struct StepRange {
    int base, spread;  // randomAround(base, spread)
};
struct ValueRange {
    float centre, halfWidth;  // randomRange(centre, halfWidth); no draw when halfWidth is 0
};

struct WandererSet {
    int wandererCount = 0;
    StepRange directionSteps{50, 25};
    StepRange positionSteps{75, 25};
    StepRange strengthSteps{30, 15};
    StepRange radiusSteps{100, 25};
    ValueRange strengthRange{100.0f, 25.0f};
    ValueRange radiusRange{200.0f, 50.0f};
    Vec3 wanderBoxCentre{250, 250, 250};
    Vec3 wanderBoxHalfSize{250, 250, 250};
    Wanderer* wanderers = nullptr;
};

extern WandererSet wandererSet;

void resetWanderers();  // releases the array, start values again (program exit and tests)

void setWanderTimes(int dirBase, int dirSpread, int posBase, int posSpread, int strBase, int strSpread,
                    int radBase, int radSpread);
void setWanderRanges(float cx, float cy, float cz, float hx, float hy, float hz, float strCentre,
                     float strHalf, float radCentre, float radHalf);
void createWanderers(int n);  // n wanderers with their first targets; timers 0
void updateWanderers();       // one step of every wanderer
Vec3 wandererField(Vec3 p);   // the summed push at p

// The wanderers' centres and reach, laid out four to a vector for a pass over many
// particles while the wanderers stand still. wandererField(lanes, p) gives the bits of
// wandererField(p): four wanderers' pushes are worked out side by side with the same single
// precision operations, and added to the sum one by one in the wanderers' order.
struct WandererLanes {
    int count = 0;                         // wanderers; the arrays are padded to a multiple of 4
    std::vector<float> x, y, z, reach2;    // reach2: r² × 1.001, or −∞ for a wanderer with no radius
    std::vector<float> radius, strength, dx, dy, dz;  // dx, dy, dz: the push direction
};
void takeWandererLanes(WandererLanes& lanes);  // from the wanderers as they are now
Vec3 wandererField(const WandererLanes& lanes, Vec3 p);
