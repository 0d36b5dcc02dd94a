/*
 * Moves the child parts of an object through the clips of a set found by name in the scene's
 * AnimationLibrary. Update advances the time in the current state; LateUpdate then calls Apply,
 * which looks the set up, binds it if it is not the one bound last, and writes sampled or rest
 * values to the parts. Binding comes before writing, because Bind records the parts' current local
 * values as their rest pose.
 */
#include "platform/animation/animator.h"

#include <cstdio>

#include "platform/animation/animation_library.h"
#include "platform/animation/clip_sampler.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

void Animator::Fields(FieldVisitor& _v) {
    _v.Data("controller", controller);
    _v.Data("defaultState", defaultState);
    _v.Data("speed", speed, Between(0, 1000));
    _v.State("state", state);
    _v.State("stateTime", stateTime);
}

void Animator::Play(std::string_view _state) {
    if (state == _state) return;
    state = std::string(_state);
    stateTime = 0.0f;
}

void Animator::Update(float _dt) {
    if (state.empty() && !defaultState.empty()) state = defaultState;
    // Grows without wrapping, since ClipSampler::ClipTime folds it into the clip: at speed 2, a
    // frame of 0.25 s adds 0.5 s.
    stateTime += _dt * speed;
}

void Animator::LateUpdate(float) { Apply(); }

const AnimationController* Animator::Controller() const {
    const AnimationLibrary* lib = GetScene().FindSystem<AnimationLibrary>();
    return lib ? lib->Find(controller) : nullptr;
}

const AnimationClip* Animator::Clip(std::string_view _name) const {
    if (!boundTo) return nullptr;
    for (const AnimationClip& c : boundTo->clips)
        if (c.name == _name) return &c;
    return nullptr;
}

void Animator::Bind(const AnimationController& _controller) {
    boundTo = &_controller;
    bindings.clear();
    Transform& root = GetTransform();
    for (const AnimationClip& clip : _controller.clips) {
        for (const AnimationTrack& track : clip.tracks) {
            // Searched afresh for each track, because push_back may move the earlier bindings and
            // leave an old pointer dangling.
            Binding* b = nullptr;
            for (Binding& e : bindings)
                if (e.path == track.path) b = &e;
            if (!b) {
                Transform* t = track.path.empty() || track.path == "." ? &root : root.Find(track.path);
                if (!t) {
                    std::fprintf(stderr, "orchard: animator on %s: clip \"%s\" animates \"%s\", which is not below it\n",
                                 Owner().Path().c_str(), clip.name.c_str(), track.path.c_str());
                    continue;
                }
                Binding nb;
                nb.path = track.path;
                nb.part = Ref<GameObject>(&t->Owner());
                nb.restPosition = t->LocalPosition();
                nb.restRotation = t->LocalRotation();
                nb.restScale = t->LocalScale();
                bindings.push_back(std::move(nb));
                b = &bindings.back();
            }
            for (const Keyframe& k : track.keys) {
                // The flags add up over all clips of the set. If one clip keys a part's position
                // and another only its rotation, both are set, so playing the second puts the
                // position back to rest.
                b->position = b->position || k.position.has_value();
                b->rotation = b->rotation || k.rotation.has_value();
                b->scale = b->scale || k.scale.has_value();
            }
        }
    }
}

void Animator::Apply() {
    // Repeated from Update, since Apply is public and may run before the first Update.
    if (state.empty() && !defaultState.empty()) state = defaultState;
    const AnimationController* ctrl = Controller();
    if (!ctrl) {
        // Apply runs each frame, so the flag limits the message to one; an empty controller name
        // stays silent.
        if (!controller.empty() && !reported) {
            reported = true;
            std::fprintf(stderr, "orchard: animator on %s: no animations named \"%s\"\n", Owner().Path().c_str(),
                         controller.c_str());
        }
        return;
    }
    // Must precede Clip, which searches boundTo.
    if (ctrl != boundTo) Bind(*ctrl);
    const AnimationClip* clip = Clip(state);
    if (!clip) return;  // an unknown state leaves the pose as it is
    for (Binding& b : bindings) {
        GameObject* part = b.part.Get();
        if (!part) continue;
        const AnimationTrack* track = nullptr;
        for (const AnimationTrack& t : clip->tracks)
            if (t.path == b.path) track = &t;
        // Stays empty when the clip has no track for this part, so each flagged value below falls
        // back to rest.
        TrackPose pose;
        if (track) pose = ClipSampler::Sample(*track, *clip, stateTime);
        Transform& t = part->GetTransform();
        if (b.position) t.SetLocalPosition(pose.position ? *pose.position : b.restPosition);
        if (b.rotation) t.SetLocalRotation(pose.rotation ? Quat::FromEuler(*pose.rotation) : b.restRotation);
        if (b.scale) t.SetLocalScale(pose.scale ? *pose.scale : b.restScale);
    }
}

}  // namespace orchard
