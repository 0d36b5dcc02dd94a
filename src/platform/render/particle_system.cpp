/*
 * Emits and moves the particles that ParticleQuads later draws. Play resets the clocks and reseeds
 * the random source; each Update then emits what is due by now, moves all particles by the rules
 * of their preset, and removes those whose life is over. Emission and life are separate: when
 * playing ends, by Stop or by reaching the duration, the particles already out carry on until they
 * expire, which is why Update works on them whether or not the system is playing.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265f;

enum class Preset { CONFETTI, JUICE, SPARKLES, PILLAR };

// Names that match none of the three, "sparkles" among them, are simulated as sparkles.
Preset PresetOf(const std::string& _name) {
    if (_name == "confetti") return Preset::CONFETTI;
    if (_name == "juice") return Preset::JUICE;
    if (_name == "pillar") return Preset::PILLAR;
    return Preset::SPARKLES;
}

// A draw too close to zero has no usable direction and becomes straight up.
Vec3 RandomUnit(Random& _rng) {
    Vec3 v{_rng.Range(-1.0f, 1.0f), _rng.Range(-1.0f, 1.0f), _rng.Range(-1.0f, 1.0f)};
    return v.SqrLength() > 1e-6f ? v.Normalized() : Vec3::Up();
}

}  // namespace

void ParticleSystem::Fields(FieldVisitor& _v) {
    _v.Data("preset", preset);
    _v.Data("count", count, Between(0, 10000));  // particles of one burst, each simulated and drawn
    _v.Data("duration", duration);
    _v.Data("lifetime", lifetime);
    _v.Data("speed", speed);
    _v.Data("size", size);
    _v.Data("gravity", gravity);
    _v.Data("radius", radius);
    _v.Data("colors", colors);
    _v.Data("playOnStart", playOnStart);
    _v.Data("loop", loop);
    _v.State("playing", playing);
}

void ParticleSystem::OnStart() {
    if (playOnStart) Play(false);
}

void ParticleSystem::Play(bool _withChildren) {
    playing = true;
    // Particles still alive from an earlier Play are kept, so a new burst overlaps the old one.
    emitTime = 0.0f;
    emitted = 0.0f;
    age = 0.0f;
    // Seeded from the frame and the object, so a replay shows the same effect.
    rng.Seed(GetScene().FrameCount() * 0x9E3779B97F4A7C15ull ^ std::hash<std::string>{}(Owner().Path()));
    if (!_withChildren) return;
    // Each system found is started with false, so it does not search its own children and start
    // them a second time.
    for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>())
        if (p != this) p->Play(false);
}

void ParticleSystem::Stop() { playing = false; }

bool ParticleSystem::IsVisible() const {
    if (playing || !particles.empty()) return true;
    // The beam has no particle of its own and can outlast emission: with duration 0.5 and lifetime
    // 1 it shows until age 1.5.
    return PresetOf(preset) == Preset::PILLAR && age < std::max(duration, 0.0f) + lifetime;
}

// The random draws happen in a fixed order, so adding, removing or moving one changes every later
// value of the effect.
void ParticleSystem::Emit(const Vec3& _origin) {
    Particle p;
    p.color = colors.empty() ? Color::White() : colors[rng.Range(0, int(colors.size()))];
    // The floor keeps life above zero even if lifetime is set to zero.
    p.life = std::max(0.01f, lifetime * rng.Range(0.7f, 1.0f));
    p.phase = rng.Range(0.0f, 1.0f);
    p.position = _origin;
    switch (PresetOf(preset)) {
        case Preset::CONFETTI: {
            // Thrown up in a wide cone; tumbling about a random axis.
            float a = rng.Range(0.0f, 2.0f * kPi), spread = rng.Range(0.15f, 0.75f);
            Vec3 dir = Vec3{std::cos(a) * spread, 1.0f, std::sin(a) * spread}.Normalized();
            p.velocity = dir * speed * rng.Range(0.6f, 1.1f);
            p.spin = rng.Range(240.0f, 720.0f) * (rng.Range(0, 2) ? 1.0f : -1.0f);
            p.axis = RandomUnit(rng);
            p.scale = rng.Range(0.7f, 1.2f);
            p.position += RandomUnit(rng) * radius * rng.Range(0.0f, 1.0f);
            break;
        }
        case Preset::JUICE: {
            // Splashes out mostly sideways and up from a small ball.
            Vec3 d = RandomUnit(rng);
            // Lies between 0.4 and 1.2, so no droplet starts downwards.
            d.y = std::abs(d.y) * 0.8f + 0.4f;
            p.velocity = d.Normalized() * speed * rng.Range(0.5f, 1.0f);
            p.scale = rng.Range(0.5f, 1.2f);
            p.position += RandomUnit(rng) * radius * rng.Range(0.0f, 1.0f);
            break;
        }
        // The cube root spreads the stars evenly through the ball instead of crowding its centre:
        // a draw of 0.125 lands at half the radius, which encloses an eighth of the volume.
        case Preset::SPARKLES: {
            // Appear in a ball and drift slowly up while they twinkle.
            p.position += RandomUnit(rng) * std::max(radius, 0.5f) * std::cbrt(rng.Range(0.0f, 1.0f));
            p.velocity = Vec3{rng.Range(-0.2f, 0.2f), 1.0f, rng.Range(-0.2f, 0.2f)} * speed * rng.Range(0.1f, 0.3f);
            p.spin = rng.Range(-90.0f, 90.0f);
            p.scale = rng.Range(0.6f, 1.3f);
            break;
        }
        // The square root does the same for a disc: a draw of 0.25 lands at half the radius, which
        // encloses a quarter of the area.
        case Preset::PILLAR: {
            // Motes rise from a disc through the beam.
            float a = rng.Range(0.0f, 2.0f * kPi), r = std::max(radius, size * 3.0f) * std::sqrt(rng.Range(0.0f, 1.0f));
            p.position += Vec3{std::cos(a) * r, 0.0f, std::sin(a) * r};
            p.velocity = Vec3{0, speed * rng.Range(0.5f, 1.0f), 0};
            p.scale = rng.Range(0.4f, 0.9f);
            break;
        }
    }
    particles.push_back(p);
}

void ParticleSystem::Update(float _dt) {
    age += _dt;
    Vec3 origin = GetTransform().Position();
    if (playing) {
        emitTime += _dt;
        // The number due so far, not per step, so the total does not depend on the frame rate:
        // count 30 over 0.5 seconds makes 6 due at 0.1. A duration of zero makes the full count
        // due at once.
        float target = duration > 0.0f ? float(count) * std::min(1.0f, emitTime / duration) : float(count);
        // The small tolerance keeps rounding in the target from holding back a particle that is
        // just due.
        while (emitted + 1.0f <= target + 1e-4f) {
            emitted += 1.0f;
            Emit(origin);
        }
        // Checked after emitting, so even one long step past the end still releases the whole
        // count first.
        if (emitTime >= duration) {
            if (loop) {
                emitTime = 0.0f;
                emitted = 0.0f;
            } else {
                playing = false;
            }
        }
    }
    Preset kind = PresetOf(preset);
    for (Particle& p : particles) {
        p.age += _dt;
        switch (kind) {
            case Preset::CONFETTI: {
                // Paper: strong air drag, so it floats down at a slow pace and sways.
                p.velocity.y -= kGravity * gravity * _dt;
                // The exponential makes the drag independent of the step: two steps of 0.1 slow a
                // particle as much as one of 0.2.
                float drag = std::exp(-2.5f * _dt);
                p.velocity = p.velocity * drag;
                float sway = std::sin((p.age * 3.0f + p.phase) * 2.0f * kPi * 0.5f) * 0.8f;
                p.position += (p.velocity + Vec3{sway * p.axis.x, 0.0f, sway * p.axis.z}) * _dt;
                break;
            }
            case Preset::JUICE:
                p.velocity.y -= kGravity * gravity * _dt;
                p.position += p.velocity * _dt;
                break;
            case Preset::SPARKLES:
            case Preset::PILLAR:
                p.velocity.y -= kGravity * gravity * 0.1f * _dt;
                p.position += p.velocity * _dt;
                break;
        }
    }
    std::erase_if(particles, [](const Particle& _p) { return _p.age >= _p.life; });
}

}  // namespace orchard
