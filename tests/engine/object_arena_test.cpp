// Object arena: objects and components keep their alignment, and memory freed by removals is used
// again instead of piling up over a long run.
#include "engine/object_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/scene.h"
#include "tests/engine/recorder.h"

namespace {

using engine::GameObject;
using engine::Scene;

bool LineAligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

TEST(ObjectArena, ManyShortLivesReuseTheSameMemory) {
    Scene scene;
    GameObject& original = scene.CreateTemplate("zombie");
    original.AddComponent<enginetest::Recorder>();
    scene.CreateGameObject("mesh", &original).AddComponent<enginetest::Recorder>();
    const engine::detail::ArenaStats before = engine::detail::ArenaStatistics();

    std::size_t chunksAfterFirstWave = 0;
    for (int wave = 0; wave < 40; ++wave) {
        for (int i = 0; i < 2000; ++i) {
            GameObject& copy = scene.Instantiate(original);
            ASSERT_TRUE(LineAligned(&copy));
            ASSERT_TRUE(LineAligned(copy.GetComponent<enginetest::Recorder>()));
            scene.Destroy(copy, 0.05f);
        }
        scene.Frame(0.1f);  // the wave's removals fall due and are freed
        if (wave == 0) chunksAfterFirstWave = engine::detail::ArenaStatistics().chunks;
    }
    const engine::detail::ArenaStats after = engine::detail::ArenaStatistics();
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    // Without reuse every wave would take about one more chunk.
    EXPECT_LE(after.chunks, chunksAfterFirstWave + 3);
}

TEST(ObjectArena, LargeAndOverAlignedRequestsStillWork) {
    for (std::size_t size : {std::size_t{1}, std::size_t{200}, std::size_t{1} << 19}) {
        void* p = engine::detail::ArenaAllocate(size, 64);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(LineAligned(p)) << size;
        static_cast<char*>(p)[size - 1] = 1;
        engine::detail::ArenaFree(p, size, 64);
    }
    void* wide = engine::detail::ArenaAllocate(100, 256);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 256, 0u);
    engine::detail::ArenaFree(wide, 100, 256);
}

}  // namespace
