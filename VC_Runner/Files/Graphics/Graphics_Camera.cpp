#include "Graphics/Graphics_Camera.h"

#include <memory>
#include <vector>

#include "Room/Room.h"

namespace
{
struct CameraSlots
{
    std::vector<std::unique_ptr<CCamera>> slots;
    int32_t firstUserSlot = 0;
    int32_t lastFoundSlot = -1;
};
CameraSlots g_cameraSlots;

int32_t StoreCamera(std::unique_ptr<CCamera> camera)
{
    CameraSlots& c = g_cameraSlots;
    int32_t slot = c.firstUserSlot;
    while (slot < static_cast<int32_t>(c.slots.size()) && c.slots[slot] != nullptr)
        ++slot;
    if (slot >= static_cast<int32_t>(c.slots.size())) c.slots.resize(static_cast<size_t>(slot) + 1);
    camera->id = slot;
    c.slots[slot] = std::move(camera);
    c.lastFoundSlot = slot;
    return slot;
}
} // namespace

int32_t CCameraManager::CreateCamera()
{
    return StoreCamera(std::make_unique<CCamera>());
}

int32_t CCameraManager::CreateFromRoomView(const CRoomView& view)
{
    auto camera = std::make_unique<CCamera>();
    camera->viewX = view.xview;
    camera->viewY = view.yview;
    camera->viewWidth = view.wview;
    camera->viewHeight = view.hview;
    camera->angle = view.angle;
    camera->borderX = view.hborder;
    camera->borderY = view.vborder;
    camera->speedX = static_cast<float>(view.hspeed);
    camera->speedY = static_cast<float>(view.vspeed);
    camera->targetObject = view.object;
    return StoreCamera(std::move(camera));
}

int32_t CCameraManager::CloneCamera(int32_t id)
{
    const CCamera* source = GetCamera(id);
    if (source == nullptr) return -1;
    return StoreCamera(std::make_unique<CCamera>(*source));
}

CCamera* CCameraManager::GetCamera(int32_t id)
{
    const CameraSlots& c = g_cameraSlots;
    return id >= 0 && id < static_cast<int32_t>(c.slots.size()) ? c.slots[id].get() : nullptr;
}

void CCameraManager::SetFirstUserSlotToLastFound()
{
    if (g_cameraSlots.lastFoundSlot >= 0) g_cameraSlots.firstUserSlot = g_cameraSlots.lastFoundSlot;
}

void CCameraManager::FreeAll()
{
    g_cameraSlots = CameraSlots{};
}

int32_t CCameraManager::Count()
{
    int32_t n = 0;
    for (const auto& camera : g_cameraSlots.slots)
        n += camera != nullptr ? 1 : 0;
    return n;
}

void CCameraManager::StartRoom(CRoom* room)
{
    (void)room;
}

void CCameraManager::EndRoom(CRoom* room, bool persistent)
{
    if (room == nullptr || persistent) return;
    CameraSlots& c = g_cameraSlots;
    for (CRoomView& view : room->m_views)
    {
        if (view.cameraID >= 0 && view.cameraID < static_cast<int32_t>(c.slots.size())) c.slots[view.cameraID].reset();
        view.cameraID = -1;
    }
}

int32_t CCameraManager::SlotCount()
{
    return static_cast<int32_t>(g_cameraSlots.slots.size());
}

void CCameraManager::SetSlot(int32_t id, const CCamera* camera)
{
    CameraSlots& c = g_cameraSlots;
    if (id < 0) return;
    if (id >= static_cast<int32_t>(c.slots.size())) c.slots.resize(static_cast<size_t>(id) + 1);
    c.slots[id] = camera != nullptr ? std::make_unique<CCamera>(*camera) : nullptr;
    if (camera != nullptr) c.slots[id]->id = id;
}

void CCameraManager::SetSlotCount(int32_t count)
{
    g_cameraSlots.slots.resize(static_cast<size_t>(count < 0 ? 0 : count));
}
