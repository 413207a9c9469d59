// object_arena: chunks of 2 MiB mapped straight from the system, each aligned to its size so a
// pointer finds its chunk's header by masking. Lanes of one slot size keep the slots freed in
// each chunk and hand them out again before bumping on; every chunk counts what it still holds
// and goes back to the system when that reaches zero.
#include "engine/object_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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
constexpr std::size_t kLine = 64;
constexpr std::size_t kLargeAlignment = kLine;

// Objects of one size (in cache lines) share a lane of chunks: a kind made by the thousand
// (every zombie's chase component, every object) then lies evenly spaced in memory. The last
// lane takes every larger size, a few objects of many sizes, and only bumps.
constexpr std::size_t kLanes = 8;
constexpr std::size_t kMixedLane = kLanes - 1;
std::size_t LaneOf(std::size_t size) {
    return std::min<std::size_t>((size + kLine - 1) / kLine, kLanes) - 1;
}
// What an object of the lane takes: whole lines, so any freed slot fits any later object.
std::size_t SlotSize(std::size_t lane, std::size_t size) {
    return lane == kMixedLane ? size : (lane + 1) * kLine;
}

struct ChunkHeader {
    std::uint32_t live = 0;  // objects still in the chunk
    std::uint32_t used = 0;  // bytes handed out from the chunk's start, header included
    std::uint32_t lane = 0;
    // Slots freed inside the chunk and not yet handed out again (not for the mixed lane): a list
    // through the slots' first bytes.
    void* freed = nullptr;
    // The lane's chunks with freed slots, a list through their headers.
    ChunkHeader* prevWithFreed = nullptr;
    ChunkHeader* nextWithFreed = nullptr;
    bool listed = false;
};
constexpr std::size_t kHeaderSize = kLine;  // the header's own line: objects start on a fresh one
static_assert(sizeof(ChunkHeader) <= kHeaderSize);

struct Lane {
    ChunkHeader* current = nullptr;    // the chunk being bumped through
    ChunkHeader* withFreed = nullptr;  // first chunk holding freed slots
    std::size_t chunks = 0;
};

struct Arena {
    Lane lanes[kLanes];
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

// A chunk's worth of address space aligned to its size, mapped on its own: its pages go back
// to the system the moment it is unmapped, never held by the heap between other allocations.
void* MapAligned() {
    const std::size_t span = 2 * kChunkSize;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (begin + kChunkSize - 1) & ~(kChunkSize - 1);
    if (aligned > begin) munmap(mapped, aligned - begin);
    const std::uintptr_t end = begin + span;
    if (end > aligned + kChunkSize)
        munmap(reinterpret_cast<void*>(aligned + kChunkSize), end - aligned - kChunkSize);
    return reinterpret_cast<void*>(aligned);
}

// A touched large page is resident whole, so only a lane that has filled a chunk asks for them
// (and then for the full one too): thousands of objects walked every frame then cost a handful
// of address translations, while the many lanes that hold a few objects each take only the
// small pages they touch.
void AskLargePages(ChunkHeader* chunk) {
    madvise(chunk, kChunkSize, MADV_HUGEPAGE);
}

// `full`: the lane's chunk that just filled up, if it is still held.
ChunkHeader* FreshChunk(Arena& arena, std::size_t lane, ChunkHeader* full) {
    Lane& owner = arena.lanes[lane];
    auto* chunk = new (MapAligned()) ChunkHeader();
    ARENA_POISON(Bytes(chunk) + kHeaderSize, kChunkSize - kHeaderSize);
    chunk->used = kHeaderSize;
    chunk->lane = static_cast<std::uint32_t>(lane);
    ++arena.chunks;
    if (++owner.chunks > 1) {
        AskLargePages(chunk);
        if (owner.chunks == 2 && full != nullptr) AskLargePages(full);
    }
    return chunk;
}

// The link kept in a freed slot, read and written with the slot still poisoned around it, so a
// stale pointer that touches any of the slot still trips the checker.
void* NextFreed(void* slot) {
    void* next;
    ARENA_UNPOISON(slot, sizeof next);
    std::memcpy(&next, slot, sizeof next);
    ARENA_POISON(slot, sizeof next);
    return next;
}
void SetNextFreed(void* slot, void* next) {
    ARENA_UNPOISON(slot, sizeof next);
    std::memcpy(slot, &next, sizeof next);
    ARENA_POISON(slot, sizeof next);
}

void ListWithFreed(Lane& lane, ChunkHeader* chunk) {
    chunk->listed = true;
    chunk->prevWithFreed = nullptr;
    chunk->nextWithFreed = lane.withFreed;
    if (lane.withFreed != nullptr) lane.withFreed->prevWithFreed = chunk;
    lane.withFreed = chunk;
}

void UnlistWithFreed(Lane& lane, ChunkHeader* chunk) {
    if (!chunk->listed) return;
    if (chunk->prevWithFreed != nullptr)
        chunk->prevWithFreed->nextWithFreed = chunk->nextWithFreed;
    else
        lane.withFreed = chunk->nextWithFreed;
    if (chunk->nextWithFreed != nullptr) chunk->nextWithFreed->prevWithFreed = chunk->prevWithFreed;
    chunk->prevWithFreed = chunk->nextWithFreed = nullptr;
    chunk->listed = false;
}

void Retire(Arena& arena, ChunkHeader* chunk) {
    Lane& lane = arena.lanes[chunk->lane];
    UnlistWithFreed(lane, chunk);
    munmap(chunk, kChunkSize);
    --arena.chunks;
    --lane.chunks;
}

void* HandOut(Arena& arena, ChunkHeader* chunk, char* pointer, std::size_t size) {
    ++chunk->live;
    arena.liveBytes += size;
    ARENA_UNPOISON(pointer, size);
    return pointer;
}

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
    const std::size_t laneIndex = LaneOf(size);
    Lane& lane = arena.lanes[laneIndex];
    // A slot freed earlier first: a crowd that dies at random and is made again then stays in
    // the chunks it already has instead of leaving every chunk a few objects each.
    if (ChunkHeader* chunk = lane.withFreed) {
        char* slot = static_cast<char*>(chunk->freed);
        chunk->freed = NextFreed(slot);
        if (chunk->freed == nullptr) UnlistWithFreed(lane, chunk);
        return HandOut(arena, chunk, slot, size);
    }
    const std::size_t slotSize = SlotSize(laneIndex, size);
    for (;;) {
        ChunkHeader* full = lane.current;
        if (full != nullptr) {
            const std::size_t start = (full->used + alignment - 1) & ~(alignment - 1);
            if (start + slotSize <= kChunkSize) {
                full->used = static_cast<std::uint32_t>(start + slotSize);
                return HandOut(arena, full, Bytes(full) + start, size);
            }
            // Full: it stays until its last object goes (or goes at once if already empty).
            lane.current = nullptr;
            if (full->live == 0) {
                Retire(arena, full);
                full = nullptr;
            }
        }
        lane.current = FreshChunk(arena, laneIndex, full);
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
    Lane& lane = arena.lanes[chunk->lane];
    ARENA_POISON(pointer, SlotSize(chunk->lane, size));
    arena.liveBytes -= size;
    if (--chunk->live != 0) {
        if (chunk->lane != kMixedLane) {
            SetNextFreed(pointer, chunk->freed);
            chunk->freed = pointer;
            if (!chunk->listed) ListWithFreed(lane, chunk);
        }
        return;
    }
    if (chunk == lane.current) {
        // Empty again: start over from its beginning.
        chunk->used = kHeaderSize;
        chunk->freed = nullptr;
        UnlistWithFreed(lane, chunk);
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
