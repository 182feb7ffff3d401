// The savings add no heap allocation to a frame: a frame of a drive with every saving allocates
// exactly as often as the same frame the long way.
#include "app/Application.h"

#include "ProgramGlobals.h"

#include "support/GlContext.h"
#include "support/TestPaths.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool countingAllocations = false;
thread_local size_t allocationCount = 0;
} // namespace

#ifndef __SANITIZE_ADDRESS__
// Counts the allocations of this thread while counting is on. The library's operator delete frees
// with std::free, so it pairs with this.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocationCount += countingAllocations ? 1 : 0;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
#endif

using FrameAllocationTest = GlTest;

TEST_F(FrameAllocationTest, EverySavingOnAllocatesNoMoreThanTheLongWay)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer owns operator new";
#endif
    ASSERT_TRUE(enterFolderBesideAssets());
    resetProgramGlobals();
    Application app(window);
    carInput = glm::vec2(0.3f, 1.0f);
    car.speed = 20.0f;
    deltaTime = 0.1f;
    for (int frame = 0; frame < 3; ++frame) {  // snow alive, tracks stamped, both paths warmed up
        app.update();
        app.render();
    }

    auto allocationsOfAFrame = [&](bool savings) {
        app.scene->terrainScene.savings = {savings, savings};
        app.scene->snowScene.particleSystem.sortLivingOnly = savings;
        allocationCount = 0;
        countingAllocations = true;
        app.update();
        app.render();
        countingAllocations = false;
        return allocationCount;
    };
    const size_t longWay = allocationsOfAFrame(false);
    const size_t saved = allocationsOfAFrame(true);
    EXPECT_LE(saved, longWay) << "the long way allocates " << longWay << " times a frame";
    EXPECT_GT(app.scene->snowScene.particleSystem.positions.size(), 0u) << "the snow pass drew flakes";
}
