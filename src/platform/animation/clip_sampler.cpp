#include "platform/animation/clip_sampler.h"

#include <algorithm>
#include <cmath>

namespace orchard {
namespace {

// The channel's value at clip time _t, or nullopt when no key sets it.
template <class Get>
std::optional<Vec3> Channel(const std::vector<Keyframe>& _keys, Get _get, float _t, float _duration, bool _loop) {
    const Keyframe* first = nullptr;
    const Keyframe* last = nullptr;
    const Keyframe* before = nullptr;  // the latest key at or before _t
    const Keyframe* after = nullptr;   // the earliest key after _t
    for (const Keyframe& k : _keys) {
        if (!(k.*_get)) continue;
        if (!first || k.t < first->t) first = &k;
        if (!last || k.t >= last->t) last = &k;
        if (k.t <= _t && (!before || k.t >= before->t)) before = &k;
        if (k.t > _t && (!after || k.t < after->t)) after = &k;
    }
    if (!first) return std::nullopt;
    if (first == last) return *(first->*_get);
    float t0, t1;
    const Keyframe *a, *b;
    if (before && after) {
        a = before, b = after, t0 = before->t, t1 = after->t;
    } else if (_loop && _duration > 0.0f) {
        // Between the last key and the first one of the next cycle.
        a = last, b = first;
        t0 = last->t;
        t1 = first->t + _duration;
        if (!before) t0 -= _duration;  // _t lies before the first key
    } else {
        return *((before ? before : first)->*_get);
    }
    float span = t1 - t0;
    float u = span > 1e-6f ? std::clamp((_t - t0) / span, 0.0f, 1.0f) : 1.0f;
    return Lerp(*(a->*_get), *(b->*_get), u);
}

}  // namespace


float ClipSampler::ClipTime(const AnimationClip& _clip, float _time) {
    if (_clip.duration <= 0.0f) return 0.0f;
    if (!_clip.loop) return std::clamp(_time, 0.0f, _clip.duration);
    float t = std::fmod(std::max(_time, 0.0f), _clip.duration);
    return t < 0.0f ? t + _clip.duration : t;
}

TrackPose ClipSampler::Sample(const AnimationTrack& _track, const AnimationClip& _clip, float _time) {
    float t = ClipTime(_clip, _time);
    TrackPose pose;
    pose.position = Channel(_track.keys, &Keyframe::position, t, _clip.duration, _clip.loop);
    pose.rotation = Channel(_track.keys, &Keyframe::rotation, t, _clip.duration, _clip.loop);
    pose.scale = Channel(_track.keys, &Keyframe::scale, t, _clip.duration, _clip.loop);
    return pose;
}

}  // namespace orchard
