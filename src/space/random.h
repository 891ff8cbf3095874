// random.h — the show's random generator and the four forms every scene part draws with.
//
// The generator is the classic C runtime formula, implemented here so that every platform
// and compiler produces the same sequence: state = state × 214013 + 2531011 (mod 2^32),
// result = bits 16..30 of the state (0..32767). The state is per thread and starts at 1;
// a tuning's seed is set on the worker thread, which is what makes a show reproducible.
// Each caller fixes the order of its draws; that order is part of the show.
#pragma once

constexpr int kRandomMax = 32767;
constexpr float kRandomScale = 1.0f / 32767.0f;   // k: a draw times k lies in 0..1
constexpr float kRandomScale2 = 2.0f / 32767.0f;  // k2: a draw times k2 lies in 0..2

void seedRandom(unsigned seed);  // the next draws follow from this seed
int randomNext();                // 0..32767
void resetRandom();              // start value: seeded with 1, for tests

float randomUnit();                     // r × k, 0..1
float randomSigned();                   // r × k2 − 1, −1..1
float randomRange(float centre, float halfWidth);  // centre − h + r × 2h × k; always draws
int randomAround(int base, int spread); // base + trunc(r × 2s × k − s + 0.5); no draw when s is 0
