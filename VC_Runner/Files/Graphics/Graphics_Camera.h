// Cameras and the camera manager. A camera turns room coordinates into clip space: a view and a
// projection matrix with their inverses and products, the view rectangle they were built from, an
// optional followed instance or object with border and speed limits, and three optional scripts.
// The manager hands out ids (a camera id is its slot, -1 none), finds cameras by id through a
// last-found slot and a cache of the room's view cameras, tracks the active camera and frees the
// cameras made for a room when the room ends. The default camera and the cameras of the rooms'
// views are made while the game data loads, so they hold the lowest ids; cameras made later are
// searched from the first user slot on.
#pragma once

#include <cstdint>

#include "Code/Code_Value.h"
#include "Graphics/Graphics_Matrix.h"

struct CRoomView;
class CRoom;
class IBuffer;
class Instance;

// Raises "%s :: invalid script reference" with the built-in's name unless the value is a number, a
// method or a reference to a script asset; true when it is one of those.
bool CheckScriptReference(const RValue* value, const char* builtinName);

class CCamera
{
  public:
    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Both matrices rebuilt around the view centre: perspective when projection element 11 is not 0,
    // else orthographic.
    void Rebuild();
    void BuildOrtho(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // The camera's matrices become the device's view and projection (y flipped for the back buffer).
    void Apply();
    // Runs the update script, otherwise follows the target; rebuilds when flagged.
    void Update();
    // False when nothing ran (the value is -1); a script without a script instance counts as run.
    bool CallScript(const RValue& value);
    bool CallBeginScript() { return CallScript(m_beginScript); }
    bool CallEndScript() { return CallScript(m_endScript); }
    // Checked with the built-in's name; false (nothing stored) when the value is no script.
    bool SetBeginScript(const RValue& value, const char* builtinName = "camera_set_begin_script");
    bool SetEndScript(const RValue& value, const char* builtinName = "camera_set_end_script");
    bool SetUpdateScript(const RValue& value, const char* builtinName = "camera_set_update_script");
    const RValue& GetBeginScript() const { return m_beginScript; }
    const RValue& GetEndScript() const { return m_endScript; }
    const RValue& GetUpdateScript() const { return m_updateScript; }

    // Copy the matrix in, recompute its inverse, the products and the 2-D flag.
    void SetViewMat(const Matrix& view);
    void SetProjMat(const Matrix& projection);
    Matrix GetViewMat() const { return m_view; }
    Matrix GetProjMat() const { return m_projection; }
    Matrix GetViewProjMat() const { return m_viewProjection; }
    Matrix GetInvViewProjMat() const { return m_inverseViewProjection; }
    Matrix GetInvViewMat() const { return m_inverseView; }
    Matrix GetInvProjMat() const { return m_inverseProjection; }
    // A singular matrix leaves its inverse invalid (the stored inverse is then the identity).
    bool HasInverseView() const { return m_inverseViewValid; }
    bool HasInverseViewProjection() const { return m_inverseViewProjectionValid; }

    void SetViewX(float v) { viewX = v; }
    void SetViewY(float v) { viewY = v; }
    void SetViewWidth(float v) { viewWidth = v; }
    void SetViewHeight(float v) { viewHeight = v; }
    void SetViewAngle(float v) { angle = v; }
    float GetViewX() const { return viewX; }
    float GetViewY() const { return viewY; }
    float GetViewWidth() const { return viewWidth; }
    float GetViewHeight() const { return viewHeight; }
    float GetViewAngle() const { return angle; }
    int32_t GetID() const { return id; }
    bool Is2D() const { return m_is2D; }
    bool NeedsRebuild() const { return m_rebuild; }
    void SetRebuild() { m_rebuild = true; }
    void RebuildIfFlagged()
    {
        if (m_rebuild) Rebuild();
    }

    // The six matrices, the view rectangle and the angle.
    void CopyFrom(const CCamera& other);
    // The view and projection with inverses and products, the rectangle, speed, border and angle.
    void CopyTransforms(const CCamera& other);
    // Releases the three script values (left undefined).
    void Release();

    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float speedX = 0, speedY = 0;
    float borderX = 0, borderY = 0;
    float angle = 0;
    // -1 none; above 99999 an instance id, 0..99999 an object index.
    int32_t target = -1;
    int32_t id = -1;
    bool madeForRoom = false;
    bool keep = false;

  private:
    friend class CCameraManager;
    void StoreScript(RValue* slot, const RValue& value);
    void Recompute();
    Instance* FindTarget() const;

    Matrix m_projection, m_view, m_viewProjection;
    Matrix m_inverseProjection, m_inverseView, m_inverseViewProjection;
    bool m_inverseViewValid = true;
    bool m_inverseViewProjectionValid = true;
    RValue m_beginScript, m_endScript, m_updateScript;
    bool m_is2D = true;
    bool m_rebuild = false;
};

// Slots of the manager's lookup cache: the script default camera, then views 0..7.
constexpr int32_t CAMERA_CACHE_SIZE = 9;

class CCameraManager
{
  public:
    // A new camera with the initial values in the first free slot from the first user slot on (the
    // slot array doubles when none is free); returns its id.
    static int32_t CreateCamera();
    // A new camera showing a room view's rectangle, following its object with its borders and
    // speeds, with orthographic matrices around the view centre.
    static int32_t CreateFromRoomView(const CRoomView& view);
    // A new camera made for the room with the rectangle, limits, target, scripts and matrices of
    // camera `id`, keep copied; -1 when there is no such camera.
    static int32_t CloneCamera(int32_t id);
    static CCamera* GetCamera(int32_t id);
    static void DestroyCamera(int32_t id);
    static CCamera* GetActiveCamera();
    static void SetActiveCamera(int32_t id);
    // Made on first demand.
    static CCamera* GetDefaultCamera();
    // Later free-slot searches start behind the last camera found.
    static void SetFirstUserSlotToLastFound();
    static void RefreshCache();
    // Once the running room's views have their cameras: the script instance, the cache.
    static void StartRoom(CRoom* room);
    // After the keep flags were set: the script instance goes, the room's cameras that are not kept
    // are destroyed, the cache is emptied.
    static void EndRoom();
    static void FreeAll();
    static int32_t Count();
    static int32_t Capacity();
    // The saved-game block; Deserialise refuses a damaged block (false) and then changes nothing.
    static void Serialise(IBuffer* buffer);
    static bool Deserialise(IBuffer* buffer);
    // Places a camera (taking it over) in slot `id` (-1: as CreateCamera does); false when the id
    // cannot be placed (the camera is then freed).
    static bool AddCamera(CCamera* camera, int32_t id);
    // The instance camera scripts run on while a room runs, null between rooms.
    static Instance* GetScriptInstance();
};

// The script default camera id of camera_set_default (-1 none); only ids that name a camera stick.
int32_t Camera_GetScriptDefault();
void Camera_SetScriptDefault(int32_t id);
// The slot of the frame's default camera, -1 when none is made yet (asking makes none).
int32_t Camera_GetDefaultSlot();
// The default camera becomes the one in the slot (none for a slot that holds none).
void Camera_SetDefaultSlot(int32_t id);
