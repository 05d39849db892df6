// The fixture of the skeletal-animation runtime's tests: every block the runtime allocates comes
// from hooks that place it behind a marked header, so a block freed elsewhere than through the
// hooks trips AddressSanitizer, a foreign block reaching the free hook fails the test, and blocks
// still held at the end are counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelJson.h"
#include "Animation/Runtime/SkelMemory.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "SkeletonSamples.h"

struct SkelHookCounts
{
    long live = 0;
    long allocations = 0;
    long foreignFrees = 0;
};
inline SkelHookCounts g_SkelHookCounts;

inline constexpr uint64_t kSkelBlockMark = 0x5345454b4c424bULL;

inline void* SkelTestAllocate(size_t size, const char* file, int line)
{
    EXPECT_NE(file, nullptr);
    EXPECT_GT(line, 0);
    auto* block = static_cast<uint64_t*>(std::malloc(size + 16));
    block[0] = kSkelBlockMark;
    block[1] = size;
    ++g_SkelHookCounts.live;
    ++g_SkelHookCounts.allocations;
    return block + 2;
}

inline void SkelTestFree(void* p)
{
    uint64_t* block = static_cast<uint64_t*>(p) - 2;
    if (block[0] != kSkelBlockMark)
    {
        ++g_SkelHookCounts.foreignFrees;
        return;
    }
    block[0] = 0;
    --g_SkelHookCounts.live;
    std::free(block);
}

inline void* SkelTestReallocate(void* p, size_t size, const char* file, int line)
{
    void* fresh = SkelTestAllocate(size, file, line);
    uint64_t* old = static_cast<uint64_t*>(p) - 2;
    std::memcpy(fresh, p, old[1] < size ? old[1] : size);
    SkelTestFree(p);
    return fresh;
}

class SkelRuntimeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_SkelHookCounts = {};
        Skel_SetAllocator(SkelTestAllocate, SkelTestFree, SkelTestReallocate);
        Skel_SetPageHooks(nullptr, nullptr);
        Skel_SetYDown(false);
        Skel_ClearError();
    }
    void TearDown() override
    {
        SkelJson::Dispose(json_);
        SkelSkeletonData::Dispose(data_);
        SkelAtlas::Dispose(atlas_);
        Skel_SetPageHooks(nullptr, nullptr);
        Skel_SetAllocator(nullptr, nullptr, nullptr);
        EXPECT_EQ(g_SkelHookCounts.live, 0) << "blocks of the runtime still held";
        EXPECT_EQ(g_SkelHookCounts.foreignFrees, 0) << "blocks freed through the hooks that they did not allocate";
    }

    SkelAtlas* ReadAtlas(const char* text = skeleton_samples::kAtlas, const char* directory = "")
    {
        return SkelAtlas::Read(text, std::strlen(text), directory, nullptr);
    }
    // The fixture's atlas, reader and data from `text` (the sample skeleton by default); data is
    // null when the text does not read.
    SkelSkeletonData* ReadData(const std::string& text = skeleton_samples::kSkeleton)
    {
        if (atlas_ == nullptr) atlas_ = ReadAtlas();
        if (json_ == nullptr) json_ = SkelJson::Create(atlas_);
        SkelSkeletonData::Dispose(data_);
        data_ = json_->ReadSkeletonData(text.data(), text.size());
        return data_;
    }

    SkelAtlas* atlas_ = nullptr;
    SkelJson* json_ = nullptr;
    SkelSkeletonData* data_ = nullptr;
};

// The text with the first `from` replaced by `to` (the test fails when `from` is not there).
inline std::string SkelReplaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
