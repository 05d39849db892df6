// The cameras' block of a saved game: s32 the slot count, then per slot s32 1 and the camera's
// fields (f32 view x, y, width, height, angle; s32 borders x, y; f32 speeds x, y; s32 followed
// object), or s32 0 for an empty slot.
#include <vector>

#include "Buffer/Buffer_Record.h"
#include "Graphics/Graphics_Camera.h"

void CCameraManager::Serialise(IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    const int32_t count = SlotCount();
    w.S32(count);
    for (int32_t id = 0; id < count; ++id)
    {
        const CCamera* camera = GetCamera(id);
        w.Bool(camera != nullptr);
        if (camera == nullptr) continue;
        for (float v : {camera->viewX, camera->viewY, camera->viewWidth, camera->viewHeight, camera->angle})
            w.F32(v);
        w.S32(camera->borderX);
        w.S32(camera->borderY);
        w.F32(camera->speedX);
        w.F32(camera->speedY);
        w.S32(camera->targetObject);
    }
}

bool CCameraManager::Deserialise(IBuffer* buffer)
{
    constexpr int64_t kCameraRecordBytes = 4 + 10 * 4;
    BufferRecordReader r(buffer);
    const int32_t count = r.S32();
    // Every slot takes at least its presence word.
    if (!r.Fits(count, 4)) return false;
    std::vector<CCamera> cameras;
    std::vector<bool> present;
    for (int32_t id = 0; id < count && r.ok; ++id)
    {
        const bool used = r.Bool();
        present.push_back(used);
        cameras.emplace_back();
        if (!used) continue;
        if (!r.Fits(1, kCameraRecordBytes - 4)) return false;
        CCamera& c = cameras.back();
        for (float* f : {&c.viewX, &c.viewY, &c.viewWidth, &c.viewHeight, &c.angle})
            *f = r.F32();
        c.borderX = r.S32();
        c.borderY = r.S32();
        c.speedX = r.F32();
        c.speedY = r.F32();
        c.targetObject = r.S32();
    }
    if (!r.ok) return false;
    SetSlotCount(0);
    for (int32_t id = 0; id < count; ++id)
        SetSlot(id, present[id] ? &cameras[id] : nullptr);
    SetSlotCount(count);
    return true;
}
