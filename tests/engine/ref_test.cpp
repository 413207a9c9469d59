// Ref: weak references, conversions and equality.
#include "engine/ref.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "tests/engine/recorder.h"

namespace {

using engine::Ref;
using enginetest::Recorder;

// Checks that a weak reference converts to its target's base types, compares by target, and reads
// as empty once it is reset or the scene destroys the target.
class Marker : public engine::ComponentOf<Marker, Recorder> {
public:
    static constexpr std::string_view kTypeName = "Marker";
};

TEST(Ref, EmptyAndLiveAndConvertedToABase) {
    engine::Scene scene;
    Ref<Marker> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), nullptr);
    auto& marker = scene.CreateGameObject("m").AddComponent<Marker>();
    Ref<Marker> ref(&marker);
    Ref<Recorder> base = ref;
    Ref<engine::Component> any = ref;
    EXPECT_EQ(base.Get(), &marker);
    EXPECT_EQ(any.Get(), &marker);
    EXPECT_TRUE(ref == &marker);
    EXPECT_TRUE(ref == Ref<Marker>(&marker));
    EXPECT_FALSE(ref == none);
    ref.Reset();
    EXPECT_FALSE(ref);
    // No frame runs before the checks below, so `base` has to empty as soon as Destroy is called.
    scene.Destroy(marker);
    EXPECT_FALSE(base);
    EXPECT_FALSE(Ref<Marker>(&marker));  // a Ref made from a removed target is empty
}

}  // namespace
