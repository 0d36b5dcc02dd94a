#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/scene/field_visitor.h"

namespace orchard {

// A pose of one part at time t; missing values keep the part's rest pose.
struct Keyframe {
    static constexpr std::string_view kRecordName = "Keyframe";
    float t = 0.0f;                  // seconds from the clip start
    std::optional<Vec3> position;    // local
    std::optional<Vec3> rotation;    // local Euler degrees
    std::optional<Vec3> scale;       // local

    void Fields(FieldVisitor& _v) {
        _v.Data("t", t);
        _v.Data("position", position);
        _v.Data("rotation", rotation);
        _v.Data("scale", scale);
    }
};

// Keyframes of one child part, by its path below the animated object.
struct AnimationTrack {
    static constexpr std::string_view kRecordName = "AnimationTrack";
    std::string path;
    std::vector<Keyframe> keys;

    void Fields(FieldVisitor& _v) {
        _v.Data("path", path);
        _v.Data("keys", keys);
    }
};

// A named state's motion.
struct AnimationClip {
    static constexpr std::string_view kRecordName = "AnimationClip";
    std::string name;
    float duration = 1.0f;
    bool loop = true;
    std::vector<AnimationTrack> tracks;

    void Fields(FieldVisitor& _v) {
        _v.Data("name", name);
        _v.Data("duration", duration);
        _v.Data("loop", loop);
        _v.Data("tracks", tracks);
    }
};

// The clip set of the scene file's "animations" that an Animator names.
struct AnimationController {
    static constexpr std::string_view kRecordName = "AnimationController";
    std::vector<AnimationClip> clips;

    void Fields(FieldVisitor& _v) { _v.Data("clips", clips); }
};

}  // namespace orchard
