// object_arena: where scene objects and components live in memory.
//
// They are taken from large chunks, one run of chunks per size, so objects of a kind made one
// after another (every zombie's object, its chase component, its collider) sit evenly spaced:
// the frame, which walks thousands of them in the order they started, reads a few chunks
// instead of jumping over the whole heap. A slot freed by a removal is handed out again to the
// next object of its size, so a crowd that dies at random and is made again keeps to the chunks
// it has; a chunk goes back to the system once everything in it is gone. Frame thread only,
// like the objects themselves.
#pragma once

#include <cstddef>
#include <new>

namespace engine::detail {

void* ArenaAllocate(std::size_t size, std::size_t alignment);
void ArenaFree(void* pointer, std::size_t size, std::size_t alignment);

// Memory for a table the frame reads all over: `bytes` (a multiple of kLargePage) aligned to a
// large page and asked for as large pages where the system offers them, so scattered reads cost
// few address translations. Freed with std::free.
inline constexpr std::size_t kLargePage = std::size_t{1} << 21;
void* AllocateLargePages(std::size_t bytes);

// Chunks held (in use or kept for reuse) and the bytes still in use, for tests and benchmarks.
struct ArenaStats {
    std::size_t chunks = 0;
    std::size_t liveBytes = 0;
};
ArenaStats ArenaStatistics();

}  // namespace engine::detail

namespace engine {

// Base of what the arena holds: `new` and `delete` of any derived class go through it.
struct ArenaAllocated {
    static void* operator new(std::size_t size) {
        return detail::ArenaAllocate(size, alignof(std::max_align_t));
    }
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return detail::ArenaAllocate(size, static_cast<std::size_t>(alignment));
    }
    static void operator delete(void* pointer, std::size_t size) {
        detail::ArenaFree(pointer, size, alignof(std::max_align_t));
    }
    static void operator delete(void* pointer, std::size_t size, std::align_val_t alignment) {
        detail::ArenaFree(pointer, size, static_cast<std::size_t>(alignment));
    }
};

}  // namespace engine
