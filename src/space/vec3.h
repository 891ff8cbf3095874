// vec3.h — the three-float vector of the scene and its normalisation rule.
//
// Scene maths is single precision throughout; the few double-precision steps are named
// where they happen. Operators evaluate component by component in the written order, so
// results are the same on every compiler that keeps floats in single precision.
#pragma once

#include <cmath>

struct Vec3 {
    float x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Single-precision length of v.
inline float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Multiplies v by 1/L when its length L exceeds 1e-16 (compared in double precision);
// a shorter vector is left as it is rather than blown up.
inline Vec3 normalise(Vec3 v) {
    const float l = length(v);
    if (static_cast<double>(l) > 1e-16) {
        const float inv = 1.0f / l;
        return {v.x * inv, v.y * inv, v.z * inv};
    }
    return v;
}

// Divides each component by the length when it exceeds 1e-16 (double comparison). The
// wanderers use this form; its rounding differs from multiplying by the reciprocal.
inline Vec3 divideByLength(Vec3 v) {
    const float l = length(v);
    if (static_cast<double>(l) > 1e-16) return {v.x / l, v.y / l, v.z / l};
    return v;
}
