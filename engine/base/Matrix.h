// Row-major 4 x 4 float matrices for row vectors (p' = p x M): the translation sits in elements
// 12, 13 and 14. Scale never enters a world matrix; it is applied (or not) at drawing.
#pragma once

#include <cmath>

struct Matrix4 {
    float m[16];

    static Matrix4 identity() {
        Matrix4 r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    static Matrix4 translation(float x, float y, float z) {
        Matrix4 r = identity();
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }

    // Angle in degrees about the axis (x, y, z), which is used as given (not normalised).
    static Matrix4 rotation(float degrees, float x, float y, float z) {
        const float a = degrees * 0.017453292f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        const float t = 1.0f - c;
        Matrix4 r{};
        r.m[0] = t * x * x + c;
        r.m[1] = t * x * y + s * z;
        r.m[2] = t * x * z - s * y;
        r.m[4] = t * x * y - s * z;
        r.m[5] = t * y * y + c;
        r.m[6] = t * y * z + s * x;
        r.m[8] = t * x * z + s * y;
        r.m[9] = t * y * z - s * x;
        r.m[10] = t * z * z + c;
        r.m[15] = 1.0f;
        return r;
    }

    // a x b
    static Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
        Matrix4 r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += a.m[i * 4 + k] * b.m[k * 4 + j];
                r.m[i * 4 + j] = sum;
            }
        return r;
    }

    float* row(int r) { return &m[r * 4]; }
    const float* row(int r) const { return &m[r * 4]; }
};

// What a parent hands to its children in the transform walk: its world matrix, its world colour
// (blue, green, red, alpha) and whether it entered the draw list.
struct TransformRecord {
    Matrix4 matrix = Matrix4::identity();
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool inDrawList = true;
};
