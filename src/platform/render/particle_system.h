#pragma once

#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vec3.h"
#include "platform/scene/component.h"

namespace orchard {

// A burst or stream of particles described in the scene file: confetti,
// juice splash, sparkles, a light pillar.
class ParticleSystem : public Component {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    // Starts emitting; with _withChildren the systems below it play too.
    void Play(bool _withChildren = true);
    void Stop();
    bool IsPlaying() const { return playing; }

    std::string preset = "sparkles";  // confetti, juice, sparkles, pillar
    int32_t count = 30;
    float duration = 0.5f;            // emission time, seconds
    float lifetime = 1.0f;            // per particle, seconds
    float speed = 4.0f;
    float size = 0.2f;
    float gravity = 1.0f;             // multiple of world gravity
    std::vector<Color> colors{Color::White()};
    bool playOnStart = true;
    bool loop = false;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float age = 0.0f;
        float life = 1.0f;
        float spin = 0.0f;
    };
    const std::vector<Particle>& Particles() const { return particles; }

private:
    std::vector<Particle> particles;
    bool playing = false;
    float emitTime = 0.0f;
    float emitted = 0.0f;
};

}  // namespace orchard
