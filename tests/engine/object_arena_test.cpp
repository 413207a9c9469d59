// Object arena: objects and components keep their alignment, and memory freed by removals is used
// again instead of piling up over a long run.
#include "engine/object_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// A crowd whose members die here and there (no chunk ever empties) and is made up again takes
// the freed places, not fresh chunks; once all are gone the chunks go too.
TEST(ObjectArena, ACrowdThinnedAtRandomAndRefilledKeepsItsChunks) {
    Scene scene;
    GameObject& original = scene.CreateTemplate("zombie");
    original.AddComponent<enginetest::Recorder>();
    scene.CreateGameObject("mesh", &original).AddComponent<enginetest::Recorder>();
    const engine::detail::ArenaStats before = engine::detail::ArenaStatistics();

    std::vector<GameObject*> crowd;
    for (int i = 0; i < 20000; ++i) crowd.push_back(&scene.Instantiate(original));
    const std::size_t chunksFull = engine::detail::ArenaStatistics().chunks;
    ASSERT_GT(chunksFull, before.chunks + 2);
    for (int round = 0; round < 4; ++round) {
        // Every other member dies, then as many are made again.
        for (std::size_t i = round % 2; i < crowd.size(); i += 2) scene.Destroy(*crowd[i]);
        scene.Frame(0.02f);
        for (std::size_t i = round % 2; i < crowd.size(); i += 2) {
            crowd[i] = &scene.Instantiate(original);
            ASSERT_TRUE(LineAligned(crowd[i]));
            ASSERT_TRUE(LineAligned(crowd[i]->GetComponent<enginetest::Recorder>()));
        }
    }
    EXPECT_LE(engine::detail::ArenaStatistics().chunks, chunksFull);
    for (GameObject* member : crowd) scene.Destroy(*member);
    scene.Frame(0.02f);
    const engine::detail::ArenaStats after = engine::detail::ArenaStatistics();
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    EXPECT_LE(after.chunks, before.chunks + 4);  // at most each lane's current chunk stays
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
