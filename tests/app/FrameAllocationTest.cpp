// The savings add no heap allocation to a frame: a frame of a drive with every saving allocates
// exactly as often as the same frame the long way.
#include "AppTest.h"

#include "support/AllocationCount.h"

using FrameAllocationTest = AppTest;

TEST_F(FrameAllocationTest, EverySavingOnAllocatesNoMoreThanTheLongWay)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer owns operator new";
#endif
    carInput = glm::vec2(0.3f, 1.0f);
    car.speed = 20.0f;
    for (int frame = 0; frame < 3; ++frame) {  // snow alive, tracks stamped, both paths warmed up
        step(0.1f);
        app->render();
    }

    auto allocationsOfAFrame = [&](bool savings) {
        app->scene->terrainScene.savings = {savings, savings};
        app->scene->snowScene.particleSystem.sortLivingOnly = savings;
        return allocationsDuring([&] {
            step(0.1f);
            app->render();
        });
    };
    const size_t longWay = allocationsOfAFrame(false);
    const size_t saved = allocationsOfAFrame(true);
    EXPECT_LE(saved, longWay) << "the long way allocates " << longWay << " times a frame";
    EXPECT_GT(app->scene->snowScene.particleSystem.positions.size(), 0u) << "the snow pass drew flakes";
}
