// tag_index: a scene's live, active objects by tag, so finding by tag is a lookup, and the
// nearest object of a tag is found from packed positions (a grid once the tag is searched
// more than once between moves). It owns the moved flags that transforms raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/nearest_grid.h"
#include "engine/tag_positions.h"

namespace engine {

class GameObject;

class TagIndex {
public:
    TagIndex() = default;
    TagIndex(const TagIndex&) = delete;
    TagIndex& operator=(const TagIndex&) = delete;

    // Puts a live, active object that is not a template under its tag (once).
    void Add(GameObject& object);
    // Takes an object out of its tag (nothing when it is not in).
    void Remove(GameObject& object);
    // After the object's parent changed: a root's transform writes its entry from now on, an
    // object under a parent is composed afresh before each search.
    void Retrack(GameObject& object);

    const std::vector<GameObject*>& Objects(std::string_view tag) const;
    // The object of `tag` nearest to `origin` (the lowest index on a tie), or null.
    GameObject* Nearest(std::string_view tag, Vec3 origin) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The objects of one tag, with each one's world position beside it. A root's entry is
    // written by its transform on every move; an object under a parent has a `composed` entry.
    // `id` names the tag's moved flag, which every move and every change of members raises.
    struct Bucket {
        Bucket();
        ~Bucket();
        Bucket(const Bucket&) = delete;
        Bucket& operator=(const Bucket&) = delete;
        std::vector<GameObject*> objects;
        std::vector<detail::TaggedPosition> positions;
        std::vector<std::uint8_t> composed;
        std::size_t composedCount = 0;
        std::uint32_t id;
        std::uint32_t searchesSinceMove = 0;
        NearestGrid grid;
    };
    // Points a root's transform at its entry (with its position), or marks the entry composed.
    static void Track(Bucket& bucket, std::size_t pos);

    std::unordered_map<std::string, Bucket, Hash, std::equal_to<>> buckets_;
};

}  // namespace engine
