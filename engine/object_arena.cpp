// object_arena: chunks of 1 MiB, each aligned to its size so a pointer finds its chunk's header by
// masking. Allocation bumps through the current chunk; every chunk counts what it still holds
// and goes back to the spare list (or to the system) when that reaches zero.
#include "engine/object_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Freed and not yet handed out memory is poisoned, so a stale pointer still trips the checker.
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {
namespace {

constexpr std::size_t kChunkSize = kLargePage;
// Larger objects (none of the engine's are near this) come from the system allocator.
constexpr std::size_t kLargest = kChunkSize / 8;
constexpr std::size_t kLargeAlignment = 64;
constexpr std::size_t kSpareChunks = 4;

struct ChunkHeader {
    std::size_t live = 0;  // objects still in the chunk
    std::size_t used = 0;  // bytes handed out from the chunk's start, header included
    std::size_t lane = 0;
};
// Objects of one size (in cache lines) share a lane of chunks: a kind made by the thousand
// (every zombie's chase component, every object) then lies evenly spaced in memory.
constexpr std::size_t kLanes = 8;
std::size_t LaneOf(std::size_t size) {
    return std::min<std::size_t>((size + 63) / 64, kLanes) - 1;
}
constexpr std::size_t kHeaderSize = 64;  // the header's own line: objects start on a fresh one
static_assert(sizeof(ChunkHeader) <= kHeaderSize);

struct Arena {
    ChunkHeader* current[kLanes] = {};
    std::vector<ChunkHeader*> spare;
    std::size_t chunks = 0;
    std::size_t liveBytes = 0;
};

// Never destroyed: objects may be freed from static destructors after everything else.
Arena& TheArena() {
    static Arena* arena = new Arena();
    return *arena;
}

char* Bytes(ChunkHeader* chunk) {
    return reinterpret_cast<char*>(chunk);
}

ChunkHeader* ChunkOf(void* pointer) {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(pointer) & ~(kChunkSize - 1));
}

ChunkHeader* FreshChunk(Arena& arena) {
    ChunkHeader* chunk;
    if (!arena.spare.empty()) {
        chunk = arena.spare.back();
        arena.spare.pop_back();
    } else {
        // One large page per chunk: thousands of objects walked every frame then cost a handful
        // of address translations instead of one per object.
        chunk = new (AllocateLargePages(kChunkSize)) ChunkHeader();
        ++arena.chunks;
        ARENA_POISON(Bytes(chunk) + kHeaderSize, kChunkSize - kHeaderSize);
    }
    chunk->live = 0;
    chunk->used = kHeaderSize;
    return chunk;
}

void Retire(Arena& arena, ChunkHeader* chunk) {
    if (arena.spare.size() < kSpareChunks) {
        arena.spare.push_back(chunk);
    } else {
        std::free(chunk);
        --arena.chunks;
    }
}

}  // namespace

namespace {
bool FromSystem(std::size_t size, std::size_t alignment) {
    return size > kLargest || alignment > kLargeAlignment;
}
std::align_val_t SystemAlignment(std::size_t alignment) {
    return std::align_val_t{alignment > kLargeAlignment ? alignment : kLargeAlignment};
}
}  // namespace

void* ArenaAllocate(std::size_t size, std::size_t alignment) {
    if (FromSystem(size, alignment)) return ::operator new(size, SystemAlignment(alignment));
    Arena& arena = TheArena();
    if (size == 0) size = 1;
    ChunkHeader*& current = arena.current[LaneOf(size)];
    for (;;) {
        if (current != nullptr) {
            const std::size_t start = (current->used + alignment - 1) & ~(alignment - 1);
            if (start + size <= kChunkSize) {
                current->used = start + size;
                ++current->live;
                arena.liveBytes += size;
                char* pointer = Bytes(current) + start;
                ARENA_UNPOISON(pointer, size);
                return pointer;
            }
            // Full: it stays until its last object goes (or is reused at once if already empty).
            if (current->live == 0) Retire(arena, current);
        }
        current = FreshChunk(arena);
        current->lane = LaneOf(size);
    }
}

void ArenaFree(void* pointer, std::size_t size, std::size_t alignment) {
    if (pointer == nullptr) return;
    if (FromSystem(size, alignment)) {
        ::operator delete(pointer, SystemAlignment(alignment));
        return;
    }
    if (size == 0) size = 1;
    Arena& arena = TheArena();
    ChunkHeader* chunk = ChunkOf(pointer);
    ARENA_POISON(pointer, size);
    arena.liveBytes -= size;
    if (--chunk->live != 0) return;
    if (chunk == arena.current[chunk->lane]) {
        chunk->used = kHeaderSize;  // empty again: start over from its beginning
        return;
    }
    Retire(arena, chunk);
}

void* AllocateLargePages(std::size_t bytes) {
    void* memory = std::aligned_alloc(kLargePage, bytes);
    if (memory == nullptr) throw std::bad_alloc();
    madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

ArenaStats ArenaStatistics() {
    const Arena& arena = TheArena();
    return ArenaStats{arena.chunks, arena.liveBytes};
}

}  // namespace engine::detail
