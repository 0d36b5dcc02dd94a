/*
 * Keeps clip sets by name for one scene, so that an Animator can look its own up on each Apply.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/animation/animation_clip.h"
#include "platform/scene/scene_system.h"

namespace orchard {

class Scene;

// The scene file's named clip sets.
class AnimationLibrary final : public SceneSystem {
public:
    explicit AnimationLibrary(Scene&) {}
    void Add(const std::string& _name, AnimationController _controller) { controllers[_name] = std::move(_controller); }
    const AnimationController* Find(std::string_view _name) const {
        auto it = controllers.find(std::string(_name));
        return it == controllers.end() ? nullptr : &it->second;
    }

private:
    // A std::map leaves an entry at its address while others are added, so the pointer an Animator
    // keeps in boundTo stays good.
    std::map<std::string, AnimationController> controllers;
};

}  // namespace orchard
