// particles: the one particle system of the world. Effects (a hit, a death, the shield's
// shimmer, the level-up, a muzzle flash) start bursts of particles where the scene shows their
// effect object; the particles fly, fall, grow or shrink and fade, and are drawn as soft discs
// in one instanced call. Simulated on the frame thread in real time, bounded in number.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/scene_walk.h"
#include "client/world_overlay.h"

namespace client {

enum class EffectKind : int { Hit = 0, Death = 1, Shield = 2, LevelUp = 3, Muzzle = 4, Hidden = 5 };
inline constexpr int kEffectKindCount = 6;

// "hit", "death", "shield", "level_up", "muzzle", "hidden"; -1 for any other text.
int EffectKindFromName(std::string_view name);

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f, life = 1.0f;
    float startSize = 0.2f, endSize = 0.0f;
    float gravity = 0.0f;
    glm::vec4 startColor{1.0f}, endColor{1.0f, 1.0f, 1.0f, 0.0f};
};

class ParticleSystem {
public:
    static constexpr std::size_t kMaxParticles = 6000;

    // Starts a burst of the effect at `position` (`scale` grows it with the object's size).
    void Burst(EffectKind kind, glm::vec3 position, float scale);
    // Where a new effect bursts: its object's position, or what `place` makes of it.
    using Placement = std::function<glm::vec3(const EffectEntry& effect)>;
    // Bursts for the effect objects seen for the first time this frame.
    void StartNewEffects(const std::vector<EffectEntry>& effects, const Placement& place = {});
    void Update(float seconds);
    void AddQuads(std::vector<OverlayQuad>& out) const;

    std::size_t count() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

private:
    float Random();  // 0..1, a fixed sequence: the same frames make the same bursts
    glm::vec3 RandomDirection();
    void Add(const Particle& particle);

    std::vector<Particle> particles_;
    std::unordered_set<const void*> seen_, seenNow_;
    std::uint32_t state_ = 0x9E3779B9u;
    float clock_ = 0.0f;                                 // seconds of updates
    std::array<float, kEffectKindCount> sharedUntil_{};  // per kind: no new shared glow before
};

}  // namespace client
