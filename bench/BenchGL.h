// The start of a benchmark that draws: the memory manager, the main-thread mark, an offscreen GL
// surface of the given size, the graphics device over it, the collector off. Prints what failed
// under the benchmark's name and gives false.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "App/ES2Renderer.h"
#include "Code/Code_GC.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"

inline bool Bench_StartGL(const char* name, int32_t width, int32_t height)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    std::string error;
    if (!ES2Renderer_CreateSurface(width, height, &error))
    {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    if (!GR_D3D_Init(nullptr, width, height, 0)) return false;
    GC_SetEnabled(false);
    return true;
}
