#include "platform/render/particle_system.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace orchard {

void ParticleSystem::Fields(FieldVisitor& _v) {
    _v.Data("preset", preset);
    _v.Data("count", count);
    _v.Data("duration", duration);
    _v.Data("lifetime", lifetime);
    _v.Data("speed", speed);
    _v.Data("size", size);
    _v.Data("gravity", gravity);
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
    emitTime = 0.0f;
    emitted = 0.0f;
    if (!_withChildren) return;
    for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>())
        if (p != this) p->Play(false);
}

void ParticleSystem::Stop() { playing = false; }

void ParticleSystem::Update(float _dt) {
    Random& rng = GetScene().Rand();
    Vec3 origin = GetTransform().Position();
    if (playing) {
        emitTime += _dt;
        float target = duration > 0.0f ? count * std::min(1.0f, emitTime / duration) : float(count);
        while (emitted + 1.0f <= target + 1e-4f) {
            emitted += 1.0f;
            Particle p;
            p.position = origin;
            Vec3 dir{rng.Range(-1.0f, 1.0f), rng.Range(0.3f, 1.0f), rng.Range(-1.0f, 1.0f)};
            p.velocity = dir.Normalized() * speed * rng.Range(0.6f, 1.0f);
            p.color = colors.empty() ? Color::White() : colors[rng.Range(0, int(colors.size()))];
            p.life = lifetime * rng.Range(0.7f, 1.0f);
            p.spin = rng.Range(-360.0f, 360.0f);
            particles.push_back(p);
        }
        if (emitTime >= duration) {
            if (loop) {
                emitTime = 0.0f;
                emitted = 0.0f;
            } else {
                playing = false;
            }
        }
    }
    for (Particle& p : particles) {
        p.age += _dt;
        p.velocity.y -= 9.81f * gravity * _dt;
        p.position += p.velocity * _dt;
    }
    std::erase_if(particles, [](const Particle& _p) { return _p.age >= _p.life; });
}

}  // namespace orchard
