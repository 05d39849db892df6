/*
 * Builds view and projection matrices for cameras, moves the view rectangle after a target, and
 * keeps the table through which the rest of the runner finds cameras by id. One global state holds
 * the slots, the pointers into them and the instance that camera scripts run on. Cameras enter
 * through CameraPlace or AddCamera, which set the id to the slot index, and every lookup goes
 * through GetCamera. Update runs a script or follows the target and may rebuild the matrices;
 * Apply then hands them to the device. A camera must be dropped from the shared pointers before it
 * is deleted, and StartRoom must run before camera scripts can do anything.
 */
#include "Graphics/Graphics_Camera.h"

#include <cmath>
#include <vector>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/JS_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

namespace
{
constexpr float kCameraDegToRad = 0.017453292f;
// An instance with any of these flags is not followed.
constexpr uint32_t kCameraTargetSkip = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_DEFERRED_DESTROY;

// The slots own the cameras; active, defaultCamera and cache only borrow them. CameraForget
// therefore has to clear those three before a single camera is deleted.
struct CameraManagerState
{
    CCamera* active = nullptr;
    Instance* scriptInstance = nullptr;
    // Starts with one empty slot and never becomes empty, so doubling the size in CameraPlace
    // always gains room.
    std::vector<CCamera*> slots = std::vector<CCamera*>(1, nullptr);
    CCamera* cache[CAMERA_CACHE_SIZE] = {};
    // Free-slot searches and the clean-up in EndRoom both begin here, so cameras in lower slots
    // outlive a room even when they are marked as made for it.
    int32_t firstUserSlot = 0;
    // Slot of the last camera placed by CameraPlace or found by the scan in GetCamera, -1 for
    // none. Cache hits leave it unchanged.
    int32_t lastFound = -1;
    CCamera* defaultCamera = nullptr;
    // An id rather than a pointer, looked up again at each RefreshCache.
    int32_t scriptDefault = -1;

    // Program exit frees the cameras that are left.
    ~CameraManagerState()
    {
        for (CCamera* camera : slots)
            delete camera;
    }
};
CameraManagerState g_cameraManager;

// A method value keeps its object alive while a camera holds it.
bool CameraIsMethod(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->IsMethod();
}

// Compares exactly with 0: even a tiny tilt or skew makes the camera count as not 2-D. Projection
// element 11 is the one Rebuild uses to tell perspective from orthographic.
bool CameraIs2D(const Matrix& projection, const Matrix& view)
{
    return projection[1] == 0 && projection[2] == 0 && projection[4] == 0 && projection[6] == 0 &&
           projection[8] == 0 && projection[9] == 0 && projection[11] == 0 && view[2] == 0 && view[6] == 0;
}

// The inverse of `m`, or the identity and false when it has none.
bool CameraInverse(const Matrix& m, Matrix* out)
{
    *out = m;
    if (Matrix_Inverse(out)) return true;
    *out = Matrix_Identity();
    return false;
}

// Takes ownership of the camera and gives it the first empty slot from firstUserSlot on. With
// slots 0 to 3 all taken, the array grows from 4 to 8 and the camera gets id 4. Growing moves the
// array but not the cameras, so CCamera pointers stay valid while references to slots do not.
int32_t CameraPlace(CCamera* camera)
{
    CameraManagerState& c = g_cameraManager;
    const int32_t capacity = static_cast<int32_t>(c.slots.size());
    int32_t slot = c.firstUserSlot < 0 ? 0 : c.firstUserSlot;
    while (slot < capacity && c.slots[slot] != nullptr)
        ++slot;
    if (slot >= capacity)
    {
        slot = capacity;
        c.slots.resize(static_cast<size_t>(capacity) * 2, nullptr);
    }
    c.slots[slot] = camera;
    camera->id = slot;
    c.lastFound = slot;
    return slot;
}

// Clears the borrowed pointers only; the slot, lastFound and the deletion are left to the caller.
void CameraForget(CCamera* camera)
{
    CameraManagerState& c = g_cameraManager;
    if (c.active == camera) c.active = nullptr;
    if (c.defaultCamera == camera) c.defaultCamera = nullptr;
    for (CCamera*& entry : c.cache)
        if (entry == camera) entry = nullptr;
}

// Not a real instance: it stays out of the id map, and the collector keeps it while it serves.
void CameraMakeScriptInstance()
{
    CameraManagerState& c = g_cameraManager;
    if (c.scriptInstance != nullptr) return;
    c.scriptInstance = new Instance(0, Object_Count, false, 0, 0);
    c.scriptInstance->LeaveIdMap();
    if (g_GCEnabled) GC_AddRoot(c.scriptInstance);
}

// The shared pointer is cleared before the instance goes, so nothing reached from here can find it
// through the manager. With the collector on, dropping the root is enough; otherwise the object is
// freed directly.
void CameraFreeScriptInstance()
{
    CameraManagerState& c = g_cameraManager;
    Instance* instance = c.scriptInstance;
    if (instance == nullptr) return;
    c.scriptInstance = nullptr;
    if (g_GCEnabled)
        GC_RemoveRoot(instance);
    else
        QFLObject::Free(instance, false);
}
} // namespace

// --- camera ---------------------------------------------------------------------------------------

CCamera::CCamera()
    : m_projection(Matrix_Identity()), m_view(Matrix_Identity()), m_viewProjection(Matrix_Identity()),
      m_inverseProjection(Matrix_Identity()), m_inverseView(Matrix_Identity()),
      m_inverseViewProjection(Matrix_Identity()), m_beginScript(RValue::MakeReal(-1)),
      m_endScript(RValue::MakeReal(-1)), m_updateScript(RValue::MakeReal(-1))
{
}

CCamera::~CCamera()
{
    Release();
}

// The root is removed while the slot still holds the object pointer. A second call is harmless,
// because the slots are then undefined and no longer count as methods.
void CCamera::Release()
{
    for (RValue* slot : {&m_beginScript, &m_endScript, &m_updateScript})
    {
        if (CameraIsMethod(*slot) && g_GCEnabled) GC_RemoveRoot(slot->pObj);
        slot->Release();
        slot->SetUndefined();
    }
}

// Must follow every change of view or projection. The product comes first because its own inverse
// is taken from it. Validity is recorded for the view and the product, the two inverses that Apply
// passes on.
void CCamera::Recompute()
{
    Matrix_MultiplyInto(&m_viewProjection, m_view, m_projection);
    CameraInverse(m_projection, &m_inverseProjection);
    m_inverseViewValid = CameraInverse(m_view, &m_inverseView);
    m_inverseViewProjectionValid = CameraInverse(m_viewProjection, &m_inverseViewProjection);
    m_is2D = CameraIs2D(m_projection, m_view);
}

void CCamera::SetViewMat(const Matrix& view)
{
    m_view = view;
    Recompute();
}

void CCamera::SetProjMat(const Matrix& projection)
{
    m_projection = projection;
    Recompute();
}

// The eye sits at z -16000 looking towards z 0 with a depth range of 32000, so z from -16000 to
// 16000 is visible. The angle turns the up vector: 0 degrees gives (0, 1), 90 degrees gives about
// (-1, 0).
void CCamera::BuildOrtho(float cx, float cy)
{
    const float a = -angle * kCameraDegToRad;
    const float eye[3] = {cx, cy, -16000.0f};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix_BuildLookAt(&m_view, eye, at, up);
    Matrix_BuildOrtho(&m_projection, viewWidth, viewHeight, 0.0f, 32000.0f);
    Recompute();
    m_rebuild = false;
}

void CCamera::BuildPerspective(float cx, float cy)
{
    const float a = -angle * kCameraDegToRad;
    // The eye's distance from the plane z = 0 equals the view width, so changing the width also
    // moves the eye.
    const float eye[3] = {cx, cy, -viewWidth};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix_BuildLookAt(&m_view, eye, at, up);
    // The height is passed as a ratio to a width of 1: a 640 by 480 view gives -0.75. A width of 0
    // gives 0 instead of dividing by zero.
    Matrix_BuildPerspective(&m_projection, 1.0f, viewWidth != 0 ? -viewHeight / viewWidth : 0.0f, 1.0f, 32000.0f);
    Recompute();
    m_rebuild = false;
}

// The kind of projection is read from the current matrix, so a perspective matrix stored with
// SetProjMat keeps later rebuilds perspective. Everything else in matrices set by hand is replaced
// by values from the view rectangle and angle.
void CCamera::Rebuild()
{
    const float cx = viewX + viewWidth * 0.5f;
    const float cy = viewY + viewHeight * 0.5f;
    if (m_projection[11] != 0)
        BuildPerspective(cx, cy);
    else
        BuildOrtho(cx, cy);
}

void CCamera::Apply()
{
    RebuildIfFlagged();
    GR_View_SetFromMatrices(m_view, m_projection, m_inverseViewValid ? &m_inverseView : nullptr,
                            m_inverseViewProjectionValid ? &m_inverseViewProjection : nullptr);
    // The flip is done on a copy, so the stored projection and the inverses derived from it stay
    // unflipped.
    Matrix projection = m_projection;
    if (GR_GetRenderTargetFlip() != -1)
        for (int32_t i = 1; i < 16; i += 4)
            projection[i] = -projection[i];
    GR_Transform_SetMatrices(nullptr, &m_view, &projection);
}

// Accepts a method, a number or a script reference. Undefined values and other kinds become index
// -1, which means no script. The result says whether a script is set, not whether it succeeded,
// and Update relies on that to choose between script and following.
bool CCamera::CallScript(const RValue& value)
{
    CameraManagerState& c = g_cameraManager;
    const int32_t savedObject = g_RunningEvent.object;
    // While the script runs, the running event's object holds the camera id; the old value is
    // restored afterwards, so nested calls unwind correctly.
    g_RunningEvent.object = id;
    bool ran = true;
    if (value.Kind() == VALUE_OBJECT)
    {
        if (value.pObj != nullptr && c.scriptInstance != nullptr)
        {
            RValue result;
            JS_CallMethod(c.scriptInstance, &result, &value, 0, nullptr);
        }
    }
    else
    {
        // A reference carries its index in the low 32 bits.
        const int32_t index = value.IsNumber()                ? RValue_ToInt32(&value)
                              : value.Kind() == VALUE_REF ? static_cast<int32_t>(value.v64 & 0xFFFFFFFF)
                                                          : -1;
        if (index == -1)
            ran = false;
        else if (c.scriptInstance != nullptr)
        {
            RValue result;
            // Plain script indices are shifted into the script range of function ids; values
            // already at or above FUNCTION_ID_SCRIPT pass unchanged.
            Script_Perform(index < FUNCTION_ID_SCRIPT ? index + FUNCTION_ID_SCRIPT : index, c.scriptInstance,
                           c.scriptInstance, 0, &result, nullptr);
        }
    }
    g_RunningEvent.object = savedObject;
    return ran;
}

// Every write to a script slot that may hold a method goes through here, so that roots stay
// paired. The old root must be removed before the assignment overwrites its pointer.
void CCamera::StoreScript(RValue* slot, const RValue& value)
{
    if (CameraIsMethod(*slot) && g_GCEnabled) GC_RemoveRoot(slot->pObj);
    *slot = value;
    if (CameraIsMethod(*slot) && g_GCEnabled) GC_AddRoot(slot->pObj);
}

bool CCamera::SetBeginScript(const RValue& value, const char* builtinName)
{
    if (!CheckScriptReference(&value, builtinName)) return false;
    StoreScript(&m_beginScript, value);
    return true;
}

bool CCamera::SetEndScript(const RValue& value, const char* builtinName)
{
    if (!CheckScriptReference(&value, builtinName)) return false;
    StoreScript(&m_endScript, value);
    return true;
}

bool CCamera::SetUpdateScript(const RValue& value, const char* builtinName)
{
    if (!CheckScriptReference(&value, builtinName)) return false;
    StoreScript(&m_updateScript, value);
    return true;
}

// An object index yields the first usable instance in that object's own list, so the followed
// instance can change when that one dies or is deactivated.
Instance* CCamera::FindTarget() const
{
    if (target > 99999)
    {
        QFLObject* object = InstanceIdMap_Find(target);
        auto* instance = static_cast<Instance*>(object);
        if (instance == nullptr || (instance->m_instanceFlags & kCameraTargetSkip) != 0) return nullptr;
        return instance;
    }
    CObject* object = Object_Get(target);
    if (object == nullptr) return nullptr;
    for (auto* node = object->m_instances.first; node != nullptr; node = node->next)
        if ((node->item->m_instanceFlags & kCameraTargetSkip) == 0) return node->item;
    return nullptr;
}

void CCamera::Update()
{
    // The script takes priority: following happens only when no script is set. An update script
    // set while there is no script instance still suppresses it.
    if (!CallScript(m_updateScript) && target >= 0)
    {
        if (Instance* instance = FindTarget())
        {
            if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(instance, true);
            // Rounding down makes the view follow whole positions: an instance at 10.7 counts as
            // 10.
            const float fx = std::floor(instance->x);
            const float fy = std::floor(instance->y);
            const float x = viewX, y = viewY, w = viewWidth, h = viewHeight;
            // Works on one axis and moves the view just enough to keep the target `border` away
            // from both edges. With f 700, border 200, start 100 and size 640, 900 passes the
            // right edge at 740, so the result is 260. When the borders fill the view, as 320 does
            // on both sides of 640, the target is centred.
            auto follow = [](float f, float border, float start, float size)
            {
                if (2 * border >= size) return f - size / 2;
                if (f - border < start) return f - border;
                if (f + border > start + size) return f + border - size;
                return start;
            };
            float nx = follow(fx, borderX, x, w);
            float ny = follow(fy, borderY, y, h);
            nx = std::max(nx, 0.0f);
            // The far edge is tested after 0 and wins when the room is smaller than the view: a
            // 500 wide room with a 640 wide view gives -140.
            if (Run_Room != nullptr && nx + w > static_cast<float>(Run_Room->m_width))
                nx = static_cast<float>(Run_Room->m_width) - w;
            ny = std::max(ny, 0.0f);
            if (Run_Room != nullptr && ny + h > static_cast<float>(Run_Room->m_height))
                ny = static_cast<float>(Run_Room->m_height) - h;
            // The limit is per update, applied after the room limits. From x 100 towards 260 with
            // speed 5 the view reaches 105; speed 0 holds it still and a negative speed means no
            // limit.
            if (speedX >= 0)
            {
                if (x - nx > speedX) nx = x - speedX;
                if (nx - x > speedX) nx = x + speedX;
            }
            if (speedY >= 0)
            {
                if (y - ny > speedY) ny = y - speedY;
                if (ny - y > speedY) ny = y + speedY;
            }
            viewX = nx;
            viewY = ny;
            Rebuild();
        }
    }
    // Catches a rebuild requested by the script or earlier; after following, the flag is already
    // cleared.
    RebuildIfFlagged();
}

// Copies the stored inverses with their validity flags, so no Recompute is needed. Id, target,
// scripts, speeds and borders stay as they are.
void CCamera::CopyFrom(const CCamera& other)
{
    m_projection = other.m_projection;
    m_view = other.m_view;
    m_viewProjection = other.m_viewProjection;
    m_inverseProjection = other.m_inverseProjection;
    m_inverseView = other.m_inverseView;
    m_inverseViewProjection = other.m_inverseViewProjection;
    m_inverseViewValid = other.m_inverseViewValid;
    m_inverseViewProjectionValid = other.m_inverseViewProjectionValid;
    m_is2D = other.m_is2D;
    viewX = other.viewX;
    viewY = other.viewY;
    viewWidth = other.viewWidth;
    viewHeight = other.viewHeight;
    angle = other.angle;
}

void CCamera::CopyTransforms(const CCamera& other)
{
    CopyFrom(other);
    speedX = other.speedX;
    speedY = other.speedY;
    borderX = other.borderX;
    borderY = other.borderY;
}

// --- manager --------------------------------------------------------------------------------------

int32_t CCameraManager::CreateCamera()
{
    return CameraPlace(new CCamera());
}

int32_t CCameraManager::CreateFromRoomView(const CRoomView& view)
{
    auto* camera = new CCamera();
    camera->viewX = view.xview;
    camera->viewY = view.yview;
    camera->viewWidth = view.wview;
    camera->viewHeight = view.hview;
    camera->borderX = static_cast<float>(view.hborder);
    camera->borderY = static_cast<float>(view.vborder);
    camera->speedX = static_cast<float>(view.hspeed);
    camera->speedY = static_cast<float>(view.vspeed);
    camera->target = view.object;
    camera->angle = 0;
    camera->BuildOrtho(camera->viewX + camera->viewWidth * 0.5f, camera->viewY + camera->viewHeight * 0.5f);
    return CameraPlace(camera);
}

int32_t CCameraManager::CloneCamera(int32_t id)
{
    const CCamera* source = GetCamera(id);
    if (source == nullptr) return -1;
    auto* camera = new CCamera();
    camera->viewX = source->viewX;
    camera->viewY = source->viewY;
    camera->viewWidth = source->viewWidth;
    camera->viewHeight = source->viewHeight;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->target = source->target;
    // StoreScript rather than plain assignment gives the clone its own root, so either camera can
    // be destroyed without releasing the other's methods.
    camera->StoreScript(&camera->m_beginScript, source->m_beginScript);
    camera->StoreScript(&camera->m_endScript, source->m_endScript);
    camera->StoreScript(&camera->m_updateScript, source->m_updateScript);
    camera->m_view = source->m_view;
    camera->m_projection = source->m_projection;
    camera->Recompute();
    // Makes EndRoom destroy the clone unless keep is set.
    camera->madeForRoom = true;
    camera->keep = source->keep;
    return CameraPlace(camera);
}

// Tries the last-found slot, then the cache, then scans all slots. The returned pointer is
// borrowed and ends with DestroyCamera, so hold the id across calls that may destroy cameras.
CCamera* CCameraManager::GetCamera(int32_t id)
{
    CameraManagerState& c = g_cameraManager;
    const int32_t capacity = static_cast<int32_t>(c.slots.size());
    if (c.lastFound >= 0 && c.lastFound < capacity && c.slots[c.lastFound] != nullptr &&
        c.slots[c.lastFound]->id == id)
        return c.slots[c.lastFound];
    for (CCamera* entry : c.cache)
        if (entry != nullptr && entry->id == id) return entry;
    if (id == -1) return nullptr;
    for (int32_t slot = 0; slot < capacity; ++slot)
        if (c.slots[slot] != nullptr && c.slots[slot]->id == id)
        {
            c.lastFound = slot;
            return c.slots[slot];
        }
    return nullptr;
}

// An unknown id is ignored. All shared pointers and the slot are cleared before the deletion, and
// the cache is refilled last so that its lookups can no longer meet the deleted camera.
void CCameraManager::DestroyCamera(int32_t id)
{
    if (id == -1) return;
    CCamera* camera = GetCamera(id);
    if (camera == nullptr) return;
    CameraManagerState& c = g_cameraManager;
    CameraForget(camera);
    GR_Surface_ForgetCamera(id);
    if (c.lastFound == camera->id) c.lastFound = -1;
    c.slots[camera->id] = nullptr;
    delete camera;
    RefreshCache();
}

CCamera* CCameraManager::GetActiveCamera()
{
    return g_cameraManager.active;
}

// An id that names no camera leaves none active.
void CCameraManager::SetActiveCamera(int32_t id)
{
    g_cameraManager.active = id == -1 ? nullptr : GetCamera(id);
}

CCamera* CCameraManager::GetDefaultCamera()
{
    CameraManagerState& c = g_cameraManager;
    if (c.defaultCamera == nullptr) c.defaultCamera = GetCamera(CreateCamera());
    return c.defaultCamera;
}

// Stores the found slot itself: with 9 last found, the next search starts at 9, sees it taken and
// goes on to 10. Does nothing when no slot has been recorded.
void CCameraManager::SetFirstUserSlotToLastFound()
{
    if (g_cameraManager.lastFound >= 0) g_cameraManager.firstUserSlot = g_cameraManager.lastFound;
}

// Call after the room's view camera ids or the script default change. Without a running room the
// cache keeps its entries.
void CCameraManager::RefreshCache()
{
    CameraManagerState& c = g_cameraManager;
    if (Run_Room == nullptr) return;
    c.cache[0] = c.scriptDefault == -1 ? nullptr : GetCamera(c.scriptDefault);
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
    {
        const int32_t cameraId = Run_Room->m_views[v].cameraID;
        c.cache[1 + v] = cameraId == -1 ? nullptr : GetCamera(cameraId);
    }
}

void CCameraManager::StartRoom(CRoom* room)
{
    (void)room;
    CameraMakeScriptInstance();
    RefreshCache();
}

// The cache is emptied last because each DestroyCamera refills it from the running room.
// Destroying never resizes the slots, so the loop index stays valid.
void CCameraManager::EndRoom()
{
    CameraManagerState& c = g_cameraManager;
    CameraFreeScriptInstance();
    for (int32_t slot = c.firstUserSlot < 0 ? 0 : c.firstUserSlot; slot < static_cast<int32_t>(c.slots.size()); ++slot)
    {
        CCamera* camera = c.slots[slot];
        if (camera != nullptr && camera->madeForRoom && !camera->keep) DestroyCamera(camera->id);
    }
    for (CCamera*& entry : c.cache)
        entry = nullptr;
}

// Cameras are deleted directly, so the borrowed pointers dangle until the resets below; nothing
// may look up a camera in between.
void CCameraManager::FreeAll()
{
    CameraManagerState& c = g_cameraManager;
    for (CCamera*& camera : c.slots)
    {
        delete camera;
        camera = nullptr;
    }
    CameraFreeScriptInstance();
    c.slots.assign(1, nullptr);
    for (CCamera*& entry : c.cache)
        entry = nullptr;
    c.active = nullptr;
    c.defaultCamera = nullptr;
    c.firstUserSlot = 0;
    c.lastFound = -1;
    c.scriptDefault = -1;
}

int32_t CCameraManager::Count()
{
    int32_t n = 0;
    for (const CCamera* camera : g_cameraManager.slots)
        n += camera != nullptr ? 1 : 0;
    return n;
}

int32_t CCameraManager::Capacity()
{
    return static_cast<int32_t>(g_cameraManager.slots.size());
}

// Ownership passes on every call with a camera, including a failed one, so the caller must not
// delete it. A camera already in the slot is destroyed first.
bool CCameraManager::AddCamera(CCamera* camera, int32_t id)
{
    if (camera == nullptr) return false;
    if (id == -1)
    {
        CameraPlace(camera);
        return true;
    }
    CameraManagerState& c = g_cameraManager;
    if (id < 0)
    {
        delete camera;
        return false;
    }
    const int32_t capacity = static_cast<int32_t>(c.slots.size());
    // Doubles when that suffices, otherwise leaves spare room beyond the id: with 4 slots, id 6
    // gives 8 slots and id 20 gives 36.
    if (id >= capacity) c.slots.resize(static_cast<size_t>(id < 2 * capacity ? 2 * capacity : id + 16), nullptr);
    if (c.slots[id] != nullptr) DestroyCamera(id);
    c.slots[id] = camera;
    camera->id = id;
    return true;
}

Instance* CCameraManager::GetScriptInstance()
{
    return g_cameraManager.scriptInstance;
}

int32_t Camera_GetScriptDefault()
{
    return g_cameraManager.scriptDefault;
}

int32_t Camera_GetDefaultSlot()
{
    const CCamera* camera = g_cameraManager.defaultCamera;
    return camera != nullptr ? camera->id : -1;
}

// When the id names no camera, the next GetDefaultCamera creates a new one.
void Camera_SetDefaultSlot(int32_t id)
{
    g_cameraManager.defaultCamera = CCameraManager::GetCamera(id);
}

// An unknown id leaves the previous default in place. The cache entry for it changes only at the
// next RefreshCache.
void Camera_SetScriptDefault(int32_t id)
{
    if (id == -1 || CCameraManager::GetCamera(id) != nullptr) g_cameraManager.scriptDefault = id;
}
