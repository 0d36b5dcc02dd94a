#pragma once

#include <optional>

#include "platform/animation/animation_clip.h"
#include "platform/core/vec3.h"

namespace orchard {

// A track's pose at one time: each value present only where some key sets it.
struct TrackPose {
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
};

// Evaluates keyframed tracks. Values between two keys that set them are
// interpolated linearly (rotations per Euler angle, so a key at 0 and one at
// 360 make a full turn); keys that leave a value out are skipped for it. A
// looping clip wraps from its last key back to its first over the time left
// to `duration`; a clip that does not loop holds its last pose.
class ClipSampler {
public:
    // The clip-local time for _time seconds since the state started.
    static float ClipTime(const AnimationClip& _clip, float _time);
    static TrackPose Sample(const AnimationTrack& _track, const AnimationClip& _clip, float _time);
};

}  // namespace orchard
