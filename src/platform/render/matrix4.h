#pragma once

#include "platform/core/quat.h"
#include "platform/core/vec3.h"

namespace orchard {

// A 4x4 float matrix, column-major (m[column * 4 + row]), as OpenGL takes it.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return {}; }
    // Translation * rotation * scale: how a transform places its object.
    static Matrix4 Compose(const Vec3& _position, const Quat& _rotation, const Vec3& _scale);
    // Left-handed view and projection (x right, y up, z into the screen);
    // the projection maps depth to -1..1.
    static Matrix4 LookAt(const Vec3& _eye, const Vec3& _target, const Vec3& _up);
    static Matrix4 Perspective(float _fovYDegrees, float _aspect, float _near, float _far);
    static Matrix4 Orthographic(float _left, float _right, float _bottom, float _top, float _near, float _far);

    Matrix4 operator*(const Matrix4& _o) const;
    // The point with w = 1, divided by the resulting w.
    Vec3 TransformPoint(const Vec3& _p) const;
    Vec3 TransformDirection(const Vec3& _d) const;
    // Clip-space w of the point (its depth in front of a perspective camera).
    float ClipW(const Vec3& _p) const;
    Matrix4 Inverse() const;
    float At(int _row, int _column) const { return m[_column * 4 + _row]; }
};

}  // namespace orchard
