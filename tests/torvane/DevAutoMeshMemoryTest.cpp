// The mesh build when the copy or the weld of a body mesh cannot allocate (the program's own allocator is
// replaced here, so that allocations of one size fail on demand): the build stops with a fatal message naming the
// mesh instead of writing a car without a specular mesh or with an unwelded one.

#include "torvane/DevAuto.h"

#include "engine/Vertex.h"
#include "foundation/Debug.h"
#include "support/GeneratedCar.h"
#include "support/ProgramRun.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Allocations of exactly failingSize bytes fail, the first `skipped` of them excepted, while failuresLeft lasts.
std::size_t failingSize = 0;
int skipped = 0;
int failuresLeft = 0;

void* Allocate(std::size_t size) noexcept
{
    if (size == failingSize && failuresLeft > 0) {
        if (skipped == 0) {
            --failuresLeft;
            return nullptr;
        }
        --skipped;
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

std::vector<std::string> fatals;

void Capture(int level, const char* text)
{
    if (level == 1)
        fatals.push_back(WithoutSourcePosition(std::string("FATAL ERROR: ") + text));
}

// One body mesh "$paint0", a strip of 3,000 triangles whose 3,002 vertices all stay apart when welded.
constexpr GeneratedCar kCar{"Body", 71, 1, 3000, 1, true, 8};
constexpr std::size_t kVertices = 3002;

TEST(DevAutoMeshMemoryTest, ACopyOrWeldThatCannotAllocateIsFatalNamingTheMesh)
{
    struct Case {
        const char* name;
        std::size_t size;
        // Allocations of that size before the one that fails: the scene loader's positions before the weld's
        // snapped positions; the scene's vertex array and the weld's before the copy's.
        int skip;
        const char* fatal;
    };
    const Case cases[] = {
        {"weld", sizeof(float) * 3 * kVertices, 1,
         "FATAL ERROR: (position) Out of memory welding the vertices of mesh: $paint0"},
        {"specular copy", sizeof(Vertex) * kVertices, 2, "FATAL ERROR: (position) Out of memory copying mesh: $paint0"},
    };
    const TempFolder folder;
    WriteGeneratedCar(folder.Path(), kCar);
    const ScopedWorkingFolder inFolder(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugInit(Capture);
        fatals.clear();
        {
            DevAuto car(kCar.name, DevAuto::NoLoad{});
            car.ParseSpec();
            ASSERT_FALSE(car.Failed());
            failingSize = c.size;
            skipped = c.skip;
            failuresLeft = 1;
            car.LoadMeshes();
            EXPECT_EQ(failuresLeft, 0) << "no allocation of that size failed";
            failuresLeft = 0;
            EXPECT_TRUE(car.Failed());
        }
        DebugShutdown();
        EXPECT_EQ(fatals, std::vector<std::string>{c.fatal});
    }
}

}  // namespace
