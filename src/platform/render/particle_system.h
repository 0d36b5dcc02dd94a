#pragma once

#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/time/random.h"

namespace orchard {

// A burst or stream of particles described in the scene file. Presets:
// "confetti" (paper bits thrown up that tumble and flutter down), "juice"
// (droplets that splash out and fall), "sparkles" (twinkling stars that drift
// up), "pillar" (a column of light with motes rising through it). Particles
// live in world space from the object's position when emitted.
class ParticleSystem : public Component {
public:
    void Fields(FieldVisitor& _v) override;
    void OnStart() override;
    void Update(float _dt) override;

    // Starts emitting; with _withChildren the systems below it play too.
    void Play(bool _withChildren = true);
    void Stop();
    bool IsPlaying() const { return playing; }
    // Seconds since the last Play (the pillar's beam fades in and out by it).
    float Age() const { return age; }
    // Whether anything is still to be seen: emitting, particles alive, or a beam.
    bool IsVisible() const;

    std::string preset = "sparkles";  // confetti, juice, sparkles, pillar
    int32_t count = 30;
    float duration = 0.5f;            // emission time, seconds (0: all at once)
    float lifetime = 1.0f;            // per particle, seconds
    float speed = 4.0f;               // world units per second at emission
    float size = 0.2f;                // world units across (the pillar's width is 8 x size)
    float gravity = 1.0f;             // multiple of world gravity
    float radius = 0.0f;              // emission from a disc (pillar) or ball of this radius
    std::vector<Color> colors{Color::White()};
    bool playOnStart = true;
    bool loop = false;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float age = 0.0f;
        float life = 1.0f;
        float spin = 0.0f;   // degrees per second
        float scale = 1.0f;  // of `size`
        Vec3 axis{0, 0, 1};  // tumbling axis (confetti)
        float phase = 0.0f;  // 0..1, varies flutter and twinkle
    };
    const std::vector<Particle>& Particles() const { return particles; }

private:
    void Emit(const Vec3& _origin);

    std::vector<Particle> particles;
    bool playing = false;
    float emitTime = 0.0f;
    float emitted = 0.0f;
    float age = 1e9f;
    // Effects draw from their own source, so they never shift the game's random sequence.
    Random rng;
};

}  // namespace orchard
