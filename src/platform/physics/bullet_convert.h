#pragma once

#include <type_traits>
#include <utility>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/physics/motion.h"

// Bullet's types, declared only: the templates below are instantiated in the
// physics .cpp files, which include Bullet, so no header here needs Bullet.
class btVector3;
class btQuaternion;
class btTransform;

namespace orchard::physics {

template <class V = btVector3>
V ToBt(const Vec3& _v) {
    return V(_v.x, _v.y, _v.z);
}
template <class Q = btQuaternion>
Q ToBt(const Quat& _q) {
    return Q(_q.x, _q.y, _q.z, _q.w);
}
template <class T = btTransform>
T ToBt(const Pose& _p) {
    using Q = decltype(std::declval<T>().getRotation());
    using V = std::decay_t<decltype(std::declval<T>().getOrigin())>;
    return T(ToBt<Q>(_p.rotation), ToBt<V>(_p.position));
}
template <class V>
Vec3 ToVec3(const V& _v) {
    return {float(_v.x()), float(_v.y()), float(_v.z())};
}
template <class Q>
Quat ToQuat(const Q& _q) {
    return {float(_q.x()), float(_q.y()), float(_q.z()), float(_q.w())};
}
template <class T>
Pose ToPose(const T& _t) {
    return {ToVec3(_t.getOrigin()), ToQuat(_t.getRotation())};
}

}  // namespace orchard::physics
