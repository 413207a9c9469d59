// particles: see the header.
#include "client/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace client {

namespace {

constexpr std::string_view kEffectNames[kEffectKindCount] = {"hit",      "death",  "shield",
                                                             "level_up", "muzzle", "hidden"};

// One kind of particle in a burst.
struct Spray {
    int count;
    float speed;  // initial speed, world units a second (scaled by the burst)
    float up;     // added upward speed
    float life;   // seconds
    float startSize, endSize;
    float gravity;
    glm::vec4 startColor, endColor;
    // One glow for the effect, however many bursts: a burst while the last one's glow is in
    // its first half adds none (a crowd pressing on the shield would stack dozens of them).
    bool shared = false;
};

struct EffectStyle {
    Spray sprays[3];
    int sprayCount;
};

// Colors are drawn added to what is behind, so a flash brightens and smoke is faint.
const EffectStyle kStyles[kEffectKindCount] = {
    // hit: a white flash on the zombie and red sparks
    {{{1, 0.0f, 0.0f, 0.12f, 1.1f, 0.3f, 0.0f, {1.0f, 1.0f, 0.9f, 1.0f}, {1.0f, 0.6f, 0.3f, 0.0f}},
      {8, 4.0f, 1.5f, 0.35f, 0.18f, 0.05f, 12.0f, {1.0f, 0.25f, 0.15f, 1.0f}, {0.5f, 0.0f, 0.0f, 0.0f}}},
     2},
    // death: an orange flash, green-grey chunks thrown out and falling, a puff of dust
    {{{1, 0.0f, 0.0f, 0.25f, 1.2f, 2.6f, 0.0f, {1.0f, 0.7f, 0.3f, 0.9f}, {1.0f, 0.3f, 0.0f, 0.0f}},
      {18, 5.0f, 3.5f, 0.8f, 0.3f, 0.1f, 14.0f, {0.45f, 0.75f, 0.3f, 1.0f}, {0.2f, 0.3f, 0.1f, 0.0f}},
      {10, 1.2f, 1.0f, 1.0f, 0.5f, 1.3f, -0.5f, {0.35f, 0.32f, 0.3f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.0f}}},
     3},
    // shield: a shimmer of blue sparkles on the bubble
    {{{24, 2.6f, 0.0f, 0.5f, 0.25f, 0.05f, 0.0f, {0.5f, 0.85f, 1.0f, 0.9f}, {0.2f, 0.5f, 1.0f, 0.0f}},
      {1, 0.0f, 0.0f, 0.3f, 3.5f, 4.8f, 0.0f, {0.3f, 0.6f, 1.0f, 0.35f}, {0.2f, 0.4f, 1.0f, 0.0f}, true}},
     2},
    // level-up: gold sparkles rising in a ring
    {{{40, 2.0f, 3.0f, 1.4f, 0.3f, 0.05f, -1.0f, {1.0f, 0.9f, 0.35f, 1.0f}, {1.0f, 0.6f, 0.1f, 0.0f}},
      {1, 0.0f, 0.0f, 0.5f, 2.0f, 5.0f, 0.0f, {1.0f, 0.95f, 0.5f, 0.6f}, {1.0f, 0.8f, 0.2f, 0.0f}}},
     2},
    // muzzle: a short yellow flash
    {{{1, 0.0f, 0.0f, 0.07f, 0.9f, 0.4f, 0.0f, {1.0f, 0.95f, 0.6f, 1.0f}, {1.0f, 0.6f, 0.1f, 0.0f}},
      {3, 3.0f, 0.5f, 0.12f, 0.15f, 0.02f, 0.0f, {1.0f, 0.8f, 0.3f, 1.0f}, {1.0f, 0.4f, 0.0f, 0.0f}}},
     2},
    // hidden: nothing
    {{}, 0},
};

}  // namespace

int EffectKindFromName(std::string_view name) {
    for (int i = 0; i < kEffectKindCount; ++i)
        if (kEffectNames[i] == name) return i;
    return -1;
}

float ParticleSystem::Random() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

glm::vec3 ParticleSystem::RandomDirection() {
    const float z = Random() * 2.0f - 1.0f;
    const float around = Random() * 2.0f * std::numbers::pi_v<float>;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(around), z, r * std::sin(around)};
}

void ParticleSystem::Add(const Particle& particle) {
    if (particles_.size() < kMaxParticles) particles_.push_back(particle);
}

void ParticleSystem::Burst(EffectKind kind, glm::vec3 position, float scale) {
    const auto index = static_cast<std::size_t>(kind);
    if (index >= static_cast<std::size_t>(kEffectKindCount)) return;
    const EffectStyle& style = kStyles[index];
    for (int s = 0; s < style.sprayCount; ++s) {
        const Spray& spray = style.sprays[s];
        if (spray.shared) {
            if (clock_ < sharedUntil_[index]) continue;
            sharedUntil_[index] = clock_ + 0.5f * spray.life;
        }
        for (int i = 0; i < spray.count; ++i) {
            Particle p;
            p.position = position;
            p.velocity = RandomDirection() * spray.speed * scale * (0.5f + Random()) +
                         glm::vec3(0.0f, spray.up * scale, 0.0f);
            p.life = spray.life * (0.7f + 0.6f * Random());
            p.startSize = spray.startSize * scale;
            p.endSize = spray.endSize * scale;
            p.gravity = spray.gravity;
            p.startColor = spray.startColor;
            p.endColor = spray.endColor;
            Add(p);
        }
    }
}

void ParticleSystem::StartNewEffects(const std::vector<EffectEntry>& effects, const Placement& place) {
    seenNow_.clear();
    for (const EffectEntry& effect : effects) {
        seenNow_.insert(effect.key);
        if (seen_.count(effect.key) == 0)
            Burst(static_cast<EffectKind>(effect.effect), place ? place(effect) : effect.position,
                  std::max(effect.scale, 0.3f));
    }
    seen_.swap(seenNow_);
}

void ParticleSystem::Update(float seconds) {
    clock_ += seconds;
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity.y -= p.gravity * seconds;
        p.velocity *= 1.0f / (1.0f + 1.5f * seconds);  // air drag
        p.position += p.velocity * seconds;
        if (p.position.y < 0.02f && p.gravity > 0.0f) {  // settles on the road
            p.position.y = 0.02f;
            p.velocity = glm::vec3(0.0f);
        }
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
}

void ParticleSystem::AddQuads(std::vector<OverlayQuad>& out) const {
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const float size = p.startSize + (p.endSize - p.startSize) * t;
        OverlayQuad q;
        q.anchor = p.position;
        q.mode = static_cast<float>(QuadMode::SoftDisc);
        q.offset = glm::vec2(-size * 0.5f);
        q.size = glm::vec2(size);
        q.color = glm::mix(p.startColor, p.endColor, t);
        out.push_back(q);
    }
}

}  // namespace client
