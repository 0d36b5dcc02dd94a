/*
 * Builds the quads for one particle system from its current state and appends them to the caller's
 * list. A pillar first gets its beam, which depends on the system's age and not on its particles;
 * then each particle becomes one quad whose corners, colour, image and blend follow from the
 * preset. Nothing in the system changes here: motion happens in ParticleSystem::Update, and the
 * tumbling, twinkling and fading are computed afresh from each particle's age, phase and spin.
 */
#include "platform/render/particle_quads.h"

#include <algorithm>
#include <cmath>

#include "platform/render/particle_system.h"
#include "platform/render/sprite_library.h"
#include "platform/scene/game_object.h"

namespace orchard {
namespace {

constexpr float kPi = 3.14159265f;

// Rises over the first _in of the life and falls over the last _out, both as shares of 1. With
// 0.15 and 0.5 it gives 0.5 at _t 0.075, 1 from 0.15 to 0.5, and 0.5 again at 0.75. A share of
// zero turns that ramp off and avoids the division.
float Fade(float _t, float _in, float _out) {
    float a = _in > 0.0f ? std::min(1.0f, _t / _in) : 1.0f;
    float b = _out > 0.0f ? std::min(1.0f, (1.0f - _t) / _out) : 1.0f;
    return std::clamp(std::min(a, b), 0.0f, 1.0f);
}

// _right and _up are half-extents; the corners run bottom left, bottom right, top right, top left,
// the same order the beam and the confetti use.
void Billboard(WorldQuad& _q, const Vec3& _c, const Vec3& _right, const Vec3& _up) {
    _q.corners[0] = _c - _right - _up;
    _q.corners[1] = _c + _right - _up;
    _q.corners[2] = _c + _right + _up;
    _q.corners[3] = _c - _right + _up;
}

}  // namespace

void ParticleQuads::Append(const ParticleSystem& _system, const RenderFrame& _frame, std::vector<WorldQuad>& _out) {
    const Vec3 right = _frame.cameraRight, up = _frame.cameraUp, forward = _frame.cameraForward;
    const std::string& preset = _system.preset;
    auto depth = [&](const Vec3& _p) { return Dot(_p - _frame.cameraPosition, forward); };

    if (preset == "pillar") {
        // The beam: a tall quad around the vertical axis, turned to the camera.
        float total = std::max(_system.duration, 0.0f) + _system.lifetime;
        // The same time span as in ParticleSystem::IsVisible, so the two must change together. A
        // span of zero counts as finished and draws no beam.
        float t = total > 0.0f ? _system.Age() / total : 1.0f;
        if (t < 1.0f) {
            Vec3 base = _system.GetTransform().Position();
            Vec3 side = Cross(Vec3::Up(), forward);
            // Looking straight up or down, the cross product shrinks to nothing, so the camera's
            // right vector stands in.
            side = side.SqrLength() > 1e-6f ? side.Normalized() : right;
            float halfWidth = _system.size * 4.0f, height = std::max(1.0f, _system.speed * _system.lifetime * 1.5f);
            Color c = _system.colors.empty() ? Color{1.0f, 0.95f, 0.7f, 1.0f} : _system.colors.front();
            c.a *= Fade(t, 0.15f, 0.5f) * 0.85f;
            WorldQuad q;
            q.corners[0] = base - side * halfWidth;
            q.corners[1] = base + side * halfWidth;
            q.corners[2] = base + side * halfWidth + Vec3{0, height, 0};
            q.corners[3] = base - side * halfWidth + Vec3{0, height, 0};
            q.color = c;
            q.image = SpriteLibrary::Global().Get("lightBeam");
            q.blend = QuadBlend::ADDITIVE;
            q.viewDepth = depth(base);
            _out.push_back(q);
        }
    }

    // Looked up on the first call and held from then on.
    static const std::shared_ptr<const Image> dot = SpriteLibrary::Global().Get("softDot");
    static const std::shared_ptr<const Image> star = SpriteLibrary::Global().Get("glowStar");
    for (const ParticleSystem::Particle& p : _system.Particles()) {
        float life = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        float s = _system.size * p.scale * 0.5f;
        WorldQuad q;
        q.viewDepth = depth(p.position);
        q.color = p.color;
        if (preset == "confetti") {
            // A paper rectangle tumbling about its own axis; it flashes as it turns.
            Quat spin = Quat::AngleAxis(p.spin * p.age + p.phase * 360.0f, p.axis);
            Vec3 a = spin * Vec3{s, 0, 0}, b = spin * Vec3{0, s * 0.6f, 0};
            Vec3 n = Cross(a, b).Normalized();
            // Full brightness when the paper faces the camera, down to 0.55 when it is edge on.
            float shade = 0.55f + 0.45f * std::abs(Dot(n, forward));
            q.color = {p.color.r * shade, p.color.g * shade, p.color.b * shade, p.color.a * Fade(life, 0.0f, 0.2f)};
            q.corners[0] = p.position - a - b;
            q.corners[1] = p.position + a - b;
            q.corners[2] = p.position + a + b;
            q.corners[3] = p.position - a + b;
        } else if (preset == "juice") {
            // A droplet stretched along its motion on the screen, shrinking as it falls.
            Vec3 v = p.velocity - forward * Dot(p.velocity, forward);
            float speed = v.Length();
            // A droplet with almost no motion across the screen has no direction to stretch along,
            // and dividing by its speed would blow up.
            Vec3 along = speed > 1e-3f ? v / speed : up;
            Vec3 across = Cross(forward, along).Normalized();
            float r = s * (1.0f - 0.5f * life);
            // At speed 10 the droplet is 1.8 times as long as wide; the cap of 2.5 is reached at
            // 18.75.
            float stretch = 1.0f + std::min(speed * 0.08f, 1.5f);
            Billboard(q, p.position, across * r, along * r * stretch);
            q.color.a *= Fade(life, 0.0f, 0.25f);
            q.image = dot;
        } else if (preset == "sparkles") {
            // Swings between 0.2 and 1 six times a second; the phase keeps stars of the same age
            // out of step.
            float twinkle = 0.6f + 0.4f * std::sin((p.age * 6.0f + p.phase) * 2.0f * kPi);
            float r = s * twinkle * Fade(life, 0.15f, 0.4f) * 1.6f;
            float a = (p.spin * p.age) * kPi / 180.0f;
            // Turns the camera's axes within the screen plane, so the star spins but still faces
            // the viewer.
            Vec3 rr = right * std::cos(a) + up * std::sin(a), uu = up * std::cos(a) - right * std::sin(a);
            Billboard(q, p.position, rr * r, uu * r);
            q.image = star;
            q.blend = QuadBlend::ADDITIVE;
        } else {
            // Pillar motes: small glowing dots.
            float r = s * Fade(life, 0.2f, 0.5f);
            Billboard(q, p.position, right * r, up * r);
            q.image = dot;
            q.blend = QuadBlend::ADDITIVE;
        }
        if (q.color.a > 0.002f) _out.push_back(std::move(q));
    }
}

}  // namespace orchard
