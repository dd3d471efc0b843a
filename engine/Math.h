/*
 * Supplies the vector, matrix, colour and rectangle arithmetic. Mat4's builders each make one
 * transform, operator* chains them, and transformPoint or transformDir applies the result to a
 * Vec3. Operators work on plain floats without checks: dividing by zero gives infinities or NaN,
 * and == finds nearly equal values different.
 */
#pragma once
// Small value types for positions, rotations and colours. The world is left-handed and y-up:
// x to the right, y up, z forward, Euler angles in degrees applied z, then x, then y.
#include <cmath>
#include <cstdint>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float l = length();
        // Tiny vectors give zero instead of a division by almost nothing, so callers can't count
        // on unit length. A NaN length fails the test too and gives zero.
        return l > 1e-6f ? *this / l : Vec3{};
    }
};

inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
// t is not clamped: values outside 0 to 1 run past the ends, and rounding may keep t = 1 from
// hitting b exactly.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

// Column-major 4x4 matrix; m[c][r].
struct Mat4 {
    // Starts as the identity, so the builders below set only the entries that differ from it.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 translation(Vec3 t) {
        Mat4 r;
        r.m[3][0] = t.x, r.m[3][1] = t.y, r.m[3][2] = t.z;
        return r;
    }
    static Mat4 scale(Vec3 s) {
        Mat4 r;
        r.m[0][0] = s.x, r.m[1][1] = s.y, r.m[2][2] = s.z;
        return r;
    }
    // Rotation from Euler angles in degrees: z first, then x, then y.
    static Mat4 rotationEuler(Vec3 deg) {
        float cx = std::cos(deg.x * kDegToRad), sx = std::sin(deg.x * kDegToRad);
        float cy = std::cos(deg.y * kDegToRad), sy = std::sin(deg.y * kDegToRad);
        float cz = std::cos(deg.z * kDegToRad), sz = std::sin(deg.z * kDegToRad);
        Mat4 rx, ry, rz;
        rx.m[1][1] = cx, rx.m[2][1] = -sx, rx.m[1][2] = sx, rx.m[2][2] = cx;
        ry.m[0][0] = cy, ry.m[2][0] = sy, ry.m[0][2] = -sy, ry.m[2][2] = cy;
        rz.m[0][0] = cz, rz.m[1][0] = -sz, rz.m[0][1] = sz, rz.m[1][1] = cz;
        // The rightmost factor acts on a point first. With y = 90, forward (0, 0, 1) turns to
        // about (1, 0, 0).
        return ry * rx * rz;
    }
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                // Row of a times column of b, so a * b applies b first, then a.
                for (int k = 0; k < 4; ++k) s += a.m[k][row] * b.m[c][k];
                r.m[c][row] = s;
            }
        return r;
    }
    // Takes w as 1 and ignores the bottom row: there is no perspective divide.
    Vec3 transformPoint(Vec3 p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
    }
    // Leaves out the translation column. Scale still acts, so a unit direction may come out with
    // another length.
    Vec3 transformDir(Vec3 p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z, m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z,
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z};
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    // Reads 0xRRGGBB and ignores higher bits: 0xff8000 gives r 1, g 128 / 255 (about 0.502), b 0.
    static Color rgb(uint32_t hex, float alpha = 1.0f) {
        return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f,
                float(hex & 0xff) / 255.0f, alpha};
    }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The far edges are outside, so rects sharing an edge don't both claim a point on it: x = 0, w
    // = 10 holds 0 but not 10. A zero or negative size holds nothing.
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
    friend bool operator==(Rect, Rect) = default;
};

}  // namespace eng
