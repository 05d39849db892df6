// The cameras' block of a saved game: the slot count, then per slot a presence word and, for a
// camera, its id, six matrices, the view rectangle with speed, border and angle, the target, the
// three scripts (their index, -1 for a method) and the 2-D and rebuild flags. A block is read
// whole and checked before anything changes, so a damaged one leaves the cameras as they were.
#include <memory>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"
#include "Graphics/Graphics_Camera.h"

namespace
{
// More slots than any game makes; a count beyond it marks the block as damaged.
constexpr int32_t kCameraSaveSlotLimit = 1 << 16;
constexpr int32_t kCameraSaveMatrixCount = 6;
// Bytes of one saved camera after its presence word.
constexpr int32_t kCameraSaveRecordBytes = 4 + kCameraSaveMatrixCount * 16 * 4 + 9 * 4 + 4 + 3 * 4 + 2 * 4;

void CameraSaveS32(IBuffer* buffer, int32_t value)
{
    const RValue v = RValue::MakeReal(value);
    buffer->Write(eBuffer_S32, &v);
}

void CameraSaveF32(IBuffer* buffer, float value)
{
    const RValue v = RValue::MakeReal(value);
    buffer->Write(eBuffer_F32, &v);
}

int32_t CameraSaveScriptIndex(const RValue& script)
{
    if (!script.IsNumber()) return -1;
    return RValue_ToInt32(&script);
}

// Reads typed elements; any failed read marks the block as damaged.
struct CameraSaveReader
{
    IBuffer* buffer;
    bool ok = true;
    double Next(int32_t type)
    {
        RValue v;
        if (buffer->Read(type, &v) != BUFFER_OK || !v.IsNumber())
        {
            ok = false;
            return 0.0;
        }
        return RValue_ToReal(&v);
    }
    int32_t S32() { return static_cast<int32_t>(Next(eBuffer_S32)); }
    float F32() { return static_cast<float>(Next(eBuffer_F32)); }
    int32_t BytesLeft() const { return buffer->m_size - buffer->m_position; }
};

struct CameraSaveRecord
{
    int32_t id = -1;
    Matrix matrices[kCameraSaveMatrixCount];
    float fields[9] = {};
    int32_t target = -1;
    int32_t scripts[3] = {-1, -1, -1};
    bool is2D = true, rebuild = false;
};
} // namespace

void CCameraManager::Serialise(IBuffer* buffer)
{
    if (buffer == nullptr) return;
    const int32_t capacity = Capacity();
    CameraSaveS32(buffer, capacity);
    for (int32_t slot = 0; slot < capacity; ++slot)
    {
        const CCamera* camera = GetCamera(slot);
        if (camera != nullptr && camera->id != slot) camera = nullptr;
        CameraSaveS32(buffer, camera != nullptr ? 1 : 0);
        if (camera == nullptr) continue;
        CameraSaveS32(buffer, camera->id);
        const Matrix matrices[kCameraSaveMatrixCount] = {camera->GetProjMat(),    camera->GetViewMat(),
                                                         camera->GetViewProjMat(), camera->GetInvProjMat(),
                                                         camera->GetInvViewMat(),  camera->GetInvViewProjMat()};
        for (const Matrix& m : matrices)
            for (int32_t i = 0; i < 16; ++i)
                CameraSaveF32(buffer, m[i]);
        for (float f : {camera->viewX, camera->viewY, camera->viewWidth, camera->viewHeight, camera->speedX,
                        camera->speedY, camera->borderX, camera->borderY, camera->angle})
            CameraSaveF32(buffer, f);
        CameraSaveS32(buffer, camera->target);
        CameraSaveS32(buffer, CameraSaveScriptIndex(camera->GetBeginScript()));
        CameraSaveS32(buffer, CameraSaveScriptIndex(camera->GetEndScript()));
        CameraSaveS32(buffer, CameraSaveScriptIndex(camera->GetUpdateScript()));
        CameraSaveS32(buffer, camera->Is2D() ? 1 : 0);
        CameraSaveS32(buffer, camera->NeedsRebuild() ? 1 : 0);
    }
}

bool CCameraManager::Deserialise(IBuffer* buffer)
{
    if (buffer == nullptr) return false;
    const int32_t start = buffer->m_position;
    CameraSaveReader in{buffer};
    const int32_t count = in.S32();
    // Every slot takes at least its presence word.
    if (!in.ok || count < 0 || count > kCameraSaveSlotLimit || count > in.BytesLeft() / 4)
    {
        buffer->m_position = start;
        return false;
    }
    std::vector<CameraSaveRecord> records;
    std::vector<bool> seen(static_cast<size_t>(kCameraSaveSlotLimit), false);
    for (int32_t slot = 0; slot < count && in.ok; ++slot)
    {
        const int32_t present = in.S32();
        if (present != 0 && present != 1) in.ok = false;
        if (present != 1 || !in.ok) continue;
        if (in.BytesLeft() < kCameraSaveRecordBytes)
        {
            in.ok = false;
            break;
        }
        CameraSaveRecord r;
        r.id = in.S32();
        if (r.id < 0 || r.id >= kCameraSaveSlotLimit || seen[static_cast<size_t>(r.id)])
        {
            in.ok = false;
            break;
        }
        seen[static_cast<size_t>(r.id)] = true;
        for (Matrix& m : r.matrices)
            for (int32_t i = 0; i < 16; ++i)
                m[i] = in.F32();
        for (float& f : r.fields)
            f = in.F32();
        r.target = in.S32();
        for (int32_t& s : r.scripts)
            s = in.S32();
        const int32_t is2D = in.S32();
        const int32_t rebuild = in.S32();
        if ((is2D != 0 && is2D != 1) || (rebuild != 0 && rebuild != 1)) in.ok = false;
        r.is2D = is2D == 1;
        r.rebuild = rebuild == 1;
        records.push_back(r);
    }
    if (!in.ok)
    {
        buffer->m_position = start;
        return false;
    }

    // The frame's default camera stays the default when its slot comes back.
    const int32_t defaultSlot = Camera_GetDefaultSlot();
    for (int32_t slot = 0; slot < Capacity(); ++slot)
        DestroyCamera(slot);
    for (const CameraSaveRecord& r : records)
    {
        auto* camera = new CCamera();
        // The view and projection bring their inverses and products with them.
        camera->SetViewMat(r.matrices[1]);
        camera->SetProjMat(r.matrices[0]);
        camera->viewX = r.fields[0];
        camera->viewY = r.fields[1];
        camera->viewWidth = r.fields[2];
        camera->viewHeight = r.fields[3];
        camera->speedX = r.fields[4];
        camera->speedY = r.fields[5];
        camera->borderX = r.fields[6];
        camera->borderY = r.fields[7];
        camera->angle = r.fields[8];
        camera->target = r.target;
        camera->SetBeginScript(RValue::MakeReal(r.scripts[0]));
        camera->SetEndScript(RValue::MakeReal(r.scripts[1]));
        camera->SetUpdateScript(RValue::MakeReal(r.scripts[2]));
        if (r.rebuild) camera->SetRebuild();
        AddCamera(camera, r.id);
    }
    Camera_SetDefaultSlot(defaultSlot);
    return true;
}
