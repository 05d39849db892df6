// The camera and view built-ins. Camera built-ins answer -1 unless stated (also for an id that names
// no camera, which then does nothing); view numbers outside 0..7 address view 0, and the view
// built-ins act on the running room's view records.
#include "Function/Function_Camera.h"

#include <cmath>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

namespace
{
// Reference type for a view's surface: view_get_surface_id wraps the id with it and
// view_set_surface_id reads its argument as that type, so a fetched value can be passed back.
constexpr int32_t kCameraRefSurface = 0x08000004;
// Reference type for the instance a camera follows, used by camera_get_view_target when the target
// is not negative.
constexpr int32_t kCameraRefInstance = 0x04000001;

// -1 stored first; a count other than `want` raises "<name>() - wrong number of arguments".
bool CameraCount(RValue* result, int32_t argc, int32_t want, const char* name)
{
    // Stored before the count is tested, so a handler can simply return, for a bad count or a
    // missing camera, and the script sees -1.
    result->SetReal(-1);
    if (argc == want) return true;
    KQError("%s() - wrong number of arguments", name);
    return false;
}

// Null when argument 0 names no camera. Callers must test for it; they then return quietly with
// the -1 from CameraCount.
CCamera* CameraArg(RValue* args)
{
    return CCameraManager::GetCamera(KQGetInt32(args, 0));
}

// Builds a fresh script array with m[0] to m[15] in index order, the same order in which
// CameraMatrixFrom reads them back.
RValue CameraMatrixArray(const Matrix& m)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (int32_t i = 0; i < 16; ++i)
    {
        const RValue element = RValue::MakeReal(m[i]);
        Array_SetElement(&array, &element, nullptr, i);
    }
    return array;
}

// The 16 floats of an array argument; false (raised) when it is no 16-element array.
bool CameraMatrixFrom(RValue* args, const char* name, Matrix* out)
{
    // The matrix is expected as the second argument. Kind and pointer are tested before the
    // length, since GetLength needs a real array.
    if (args[1].Kind() != VALUE_ARRAY || args[1].pArray == nullptr)
    {
        KQError("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    if (args[1].pArray->GetLength() != 16)
    {
        KQError("%s() - must be 16 entries in array", name);
        return false;
    }
    // Reads an element as if it were argument 0 of a list starting there, which gives it the same
    // number conversion as ordinary arguments. Out is written only after both array checks have
    // passed.
    for (int32_t i = 0; i < 16; ++i)
        (*out)[i] = KQGetFloat(args[1].pArray->GetElement(i), 0);
    return true;
}

// Tests the count itself because its message differs from the one CameraCount raises. The answer
// is the id of the new camera.
void F_CameraCreate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    result->SetReal(-1);
    if (argc != 0)
    {
        KQError("camera_create() - doesn't take any arguments");
        return;
    }
    result->SetReal(CCameraManager::CreateCamera());
}

// Accepts 4 to 10 arguments, a range CameraCount cannot express as it compares with one exact
// number. Position and size are required and the rest have defaults: with 5 arguments the angle is
// args[4], the target and both speeds are -1 and both borders 0.
void F_CameraCreateView(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc < 4)
    {
        KQError("camera_create_view() - must have at least 4 arguments");
        return;
    }
    if (argc > 10)
    {
        KQError("camera_create_view() - wrong number of arguments");
        return;
    }
    CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    camera->viewX = KQGetFloat(args, 0);
    camera->viewY = KQGetFloat(args, 1);
    camera->viewWidth = KQGetFloat(args, 2);
    camera->viewHeight = KQGetFloat(args, 3);
    camera->angle = argc > 4 ? KQGetFloat(args, 4) : 0.0f;
    camera->target = argc > 5 ? KQGetInt32(args, 5) : -1;
    camera->speedX = argc > 6 ? KQGetFloat(args, 6) : -1.0f;
    camera->speedY = argc > 7 ? KQGetFloat(args, 7) : -1.0f;
    camera->borderX = argc > 8 ? KQGetFloat(args, 8) : 0.0f;
    camera->borderY = argc > 9 ? KQGetFloat(args, 9) : 0.0f;
    // Has to follow the assignments above, because the matrices are computed from the fields as
    // they stand at this call.
    camera->Rebuild();
    result->SetReal(camera->id);
}

// The id goes straight to the manager without a lookup here, and the answer is -1 in either case.
void F_CameraDestroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (CameraCount(result, argc, 1, "camera_destroy")) CCameraManager::DestroyCamera(KQGetInt32(args, 0));
}

void F_CameraApply(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "camera_apply")) return;
    if (CCamera* camera = CameraArg(args)) camera->Apply();
}

// The destination comes first and the source second. Only one error is raised per call: if neither
// camera exists, the destination is the one reported.
void F_CameraCopyTransforms(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 2, "camera_copy_transforms")) return;
    CCamera* to = CCameraManager::GetCamera(KQGetInt32(args, 0));
    CCamera* from = CCameraManager::GetCamera(KQGetInt32(args, 1));
    if (to == nullptr)
        KQError("camera_copy_transforms() - camera to copy to doesn't exist");
    else if (from == nullptr)
        KQError("camera_copy_transforms() - camera to copy from doesn't exist");
    else if (to == from)
        KQError("camera_copy_transforms() - source and destination cameras are the same");
    else
        to->CopyTransforms(*from);
}

// With no active camera the -1 from CameraCount stands.
void F_CameraGetActive(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!CameraCount(result, argc, 0, "camera_get_active")) return;
    if (const CCamera* camera = CCameraManager::GetActiveCamera()) result->SetReal(camera->id);
}

// Looks the stored default up again instead of returning the number, so a default whose camera is
// gone answers -1 and not a dead id.
void F_CameraGetDefault(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!CameraCount(result, argc, 0, "camera_get_default")) return;
    if (const CCamera* camera = CCameraManager::GetCamera(Camera_GetScriptDefault())) result->SetReal(camera->id);
}

// With the right count the answer is undefined, whether or not the default changed. An id that
// names no camera leaves the previous default in place.
void F_CameraSetDefault(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "camera_set_default")) return;
    result->SetUndefined();
    const int32_t id = KQGetInt32(args, 0);
    if (CCameraManager::GetCamera(id) != nullptr) Camera_SetScriptDefault(id);
}

// Shared body of the view and projection matrix setters; the template flag picks the matrix that
// is replaced.
template <bool View> void CameraSetMatrix(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (!CameraCount(result, argc, 2, name)) return;
    CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    // Settles a pending rebuild before the script's matrix is stored. If camera_set_view_pos had
    // left the flag up, a later rebuild would compute the matrices from the fields and overwrite
    // the one stored here.
    camera->RebuildIfFlagged();
    Matrix m;
    if (!CameraMatrixFrom(args, name, &m)) return;
    if (View)
        camera->SetViewMat(m);
    else
        camera->SetProjMat(m);
}

void F_CameraSetViewMat(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    CameraSetMatrix<true>(result, argc, args, "camera_set_view_mat");
}

void F_CameraSetProjMat(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    CameraSetMatrix<false>(result, argc, args, "camera_set_proj_mat");
}

// Rebuilds first if a setter has flagged the matrices, so a position changed just before this call
// already shows in the array.
void F_CameraGetViewMat(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "camera_get_view_mat")) return;
    CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    camera->RebuildIfFlagged();
    *result = CameraMatrixArray(camera->GetViewMat());
}

void F_CameraGetProjMat(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "camera_get_proj_mat")) return;
    CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    camera->RebuildIfFlagged();
    // A copy, so the sign changes below do not reach the camera's own matrix. The loop negates
    // elements 1, 5, 9 and 13 and leaves the other twelve alone.
    Matrix m = camera->GetProjMat();
    // As Apply sends it: y flipped unless a surface is the target.
    if (GR_GetRenderTargetFlip() != -1)
        for (int32_t i = 1; i < 16; i += 4)
            m[i] = -m[i];
    *result = CameraMatrixArray(m);
}

// Selects one of a camera's three script slots at compile time, letting one setter and one getter
// template serve all three.
enum class CameraScript
{
    Begin,
    End,
    Update
};

// Which is a constant, so exactly one of the three tests holds in an instance. The script argument
// is passed on as a raw value together with the built-in's name.
template <CameraScript Which> void CameraSetScript(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (!CameraCount(result, argc, 2, name)) return;
    CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    if (Which == CameraScript::Begin) camera->SetBeginScript(args[1], name);
    if (Which == CameraScript::End) camera->SetEndScript(args[1], name);
    if (Which == CameraScript::Update) camera->SetUpdateScript(args[1], name);
}

// Answers with what the camera holds in the chosen slot, or -1 when the id names no camera.
template <CameraScript Which> void CameraGetScript(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (!CameraCount(result, argc, 1, name)) return;
    const CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    *result = Which == CameraScript::Begin ? camera->GetBeginScript()
              : Which == CameraScript::End ? camera->GetEndScript()
                                           : camera->GetUpdateScript();
}

// The six handlers from here on give the templates their slot and script name; they exist because
// registration needs plain functions.
void F_CameraSetUpdateScript(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetScript<CameraScript::Update>(r, argc, a, "camera_set_update_script");
}
void F_CameraSetBeginScript(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetScript<CameraScript::Begin>(r, argc, a, "camera_set_begin_script");
}
void F_CameraSetEndScript(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetScript<CameraScript::End>(r, argc, a, "camera_set_end_script");
}
void F_CameraGetUpdateScript(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraGetScript<CameraScript::Update>(r, argc, a, "camera_get_update_script");
}
void F_CameraGetBeginScript(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraGetScript<CameraScript::Begin>(r, argc, a, "camera_get_begin_script");
}
void F_CameraGetEndScript(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraGetScript<CameraScript::End>(r, argc, a, "camera_get_end_script");
}

// Setters of two floats (or one) on a camera; `rebuild` flags the matrices stale.
template <int N> void CameraSetPair(RValue* result, int32_t argc, RValue* args, const char* name, float CCamera::*a,
                                    float CCamera::*b, bool rebuild)
{
    // N counts the values after the camera id, so a pair needs 3 arguments and a single value 2.
    if (!CameraCount(result, argc, N + 1, name)) return;
    CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    camera->*a = KQGetFloat(args, 1);
    // With N = 1 the second member pointer is ignored; the angle setter passes the same field
    // twice just to fill the parameter.
    if (N > 1) camera->*b = KQGetFloat(args, 2);
    // Only marks the matrices; the work waits for a call such as RebuildIfFlagged. Setting
    // position, size and angle in a row therefore costs no rebuild per call.
    if (rebuild) camera->SetRebuild();
}

void F_CameraSetViewPos(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetPair<2>(r, argc, a, "camera_set_view_pos", &CCamera::viewX, &CCamera::viewY, true);
}
void F_CameraSetViewSize(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetPair<2>(r, argc, a, "camera_set_view_size", &CCamera::viewWidth, &CCamera::viewHeight, true);
}
// Passes false, as does the border setter: speed and border do not make the present matrices
// stale, while position, size and angle do.
void F_CameraSetViewSpeed(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetPair<2>(r, argc, a, "camera_set_view_speed", &CCamera::speedX, &CCamera::speedY, false);
}
void F_CameraSetViewBorder(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetPair<2>(r, argc, a, "camera_set_view_border", &CCamera::borderX, &CCamera::borderY, false);
}
void F_CameraSetViewAngle(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)
{
    CameraSetPair<1>(r, argc, a, "camera_set_view_angle", &CCamera::angle, &CCamera::angle, true);
}

// Stores the number as given and flags no rebuild. A negative target is handed back as a plain
// number by camera_get_view_target.
void F_CameraSetViewTarget(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 2, "camera_set_view_target")) return;
    if (CCamera* camera = CameraArg(args)) camera->target = KQGetInt32(args, 1);
}

// The field is a template argument, so one body serves the float getters. It reads the field and
// not a matrix, so a pending rebuild makes no difference to the answer.
template <float CCamera::*Field> void CameraGetField(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (!CameraCount(result, argc, 1, name)) return;
    if (const CCamera* camera = CameraArg(args)) result->SetReal(camera->*Field);
}

// Produces one handler per field with the signature registration expects. The macro is undefined
// after its last use to keep the name out of the rest of the code.
#define QF_CAMERA_GETTER(fn, field, name)                                                                            \
    void fn(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)                                              \
    {                                                                                                                \
        CameraGetField<&CCamera::field>(r, argc, a, name);                                                           \
    }
QF_CAMERA_GETTER(F_CameraGetViewX, viewX, "camera_get_view_x")
QF_CAMERA_GETTER(F_CameraGetViewY, viewY, "camera_get_view_y")
QF_CAMERA_GETTER(F_CameraGetViewWidth, viewWidth, "camera_get_view_width")
QF_CAMERA_GETTER(F_CameraGetViewHeight, viewHeight, "camera_get_view_height")
QF_CAMERA_GETTER(F_CameraGetViewSpeedX, speedX, "camera_get_view_speed_x")
QF_CAMERA_GETTER(F_CameraGetViewSpeedY, speedY, "camera_get_view_speed_y")
QF_CAMERA_GETTER(F_CameraGetViewBorderX, borderX, "camera_get_view_border_x")
QF_CAMERA_GETTER(F_CameraGetViewBorderY, borderY, "camera_get_view_border_y")
QF_CAMERA_GETTER(F_CameraGetViewAngle, angle, "camera_get_view_angle")
#undef QF_CAMERA_GETTER

void F_CameraGetViewTarget(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "camera_get_view_target")) return;
    const CCamera* camera = CameraArg(args);
    if (camera == nullptr) return;
    // A target of -1 comes back as the real -1, while one such as 100005 comes back as an instance
    // reference.
    if (camera->target < 0)
        result->SetReal(camera->target);
    else
        *result = RValue::MakeRef(kCameraRefInstance, camera->target);
}

// --- views ----------------------------------------------------------------------------------------

CRoomView* ViewArg(RValue* args)
{
    // With no room running there are no view records, so callers get null and must test it before
    // using the view.
    if (Run_Room == nullptr) return nullptr;
    int32_t v = KQGetInt32(args, 0);
    // Out-of-range numbers are redirected rather than refused: -1 and 8 both end up at view 0, so
    // the index below stays inside m_views.
    if (v < 0 || v >= ROOM_VIEW_COUNT) v = 0;
    return &Run_Room->m_views[v];
}

// Rounds by the current floating-point mode, by default to nearest with halves going to the even
// number: 639.5 and 640.5 both give 640, and -0.6 gives -1.
int32_t ViewRounded(RValue* args, int32_t i)
{
    return static_cast<int32_t>(std::lrint(KQGetReal(args, i)));
}

// Visible is 1 and hidden is 0; -1 means that no room is running or the count was wrong.
void F_ViewGetVisible(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "view_get_visible")) return;
    if (const CRoomView* view = ViewArg(args)) result->SetReal(view->visible ? 1 : 0);
}

// Shared getter for the four port fields, which are whole numbers in the view record.
template <int32_t CRoomView::*Field> void ViewGetPort(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (!CameraCount(result, argc, 1, name)) return;
    if (const CRoomView* view = ViewArg(args)) result->SetReal(view->*Field);
}

// Fractions are rounded and not cut off, so a width of 99.7 is stored as 100. The script gets -1
// even when the value was stored.
template <int32_t CRoomView::*Field> void ViewSetPort(RValue* result, int32_t argc, RValue* args, const char* name)
{
    if (!CameraCount(result, argc, 2, name)) return;
    if (CRoomView* view = ViewArg(args)) view->*Field = ViewRounded(args, 1);
}

// Makes a getter and a setter from the same field name, so the two halves of a pair cannot end up
// on different fields.
#define QF_VIEW_PORT(getter, setter, field, gname, sname)                                                            \
    void getter(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)                                          \
    {                                                                                                                \
        ViewGetPort<&CRoomView::field>(r, argc, a, gname);                                                           \
    }                                                                                                                \
    void setter(RValue* r, QFLObject*, QFLObject*, int32_t argc, RValue* a)                                          \
    {                                                                                                                \
        ViewSetPort<&CRoomView::field>(r, argc, a, sname);                                                           \
    }
QF_VIEW_PORT(F_ViewGetXPort, F_ViewSetXPort, xport, "view_get_xport", "view_set_xport")
QF_VIEW_PORT(F_ViewGetYPort, F_ViewSetYPort, yport, "view_get_yport", "view_set_yport")
QF_VIEW_PORT(F_ViewGetWPort, F_ViewSetWPort, wport, "view_get_wport", "view_set_wport")
QF_VIEW_PORT(F_ViewGetHPort, F_ViewSetHPort, hport, "view_get_hport", "view_set_hport")
#undef QF_VIEW_PORT

void F_ViewGetSurfaceId(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "view_get_surface_id")) return;
    // The id is wrapped as a surface reference whatever its value, so the script gets a reference
    // and not a plain number; with no room the answer is -1.
    if (const CRoomView* view = ViewArg(args)) *result = RValue::MakeRef(kCameraRefSurface, view->surfaceId);
}

// Differs from the other view getters when no room is running: it answers 0, not -1. A wrong count
// still gives -1.
void F_ViewGetCamera(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 1, "view_get_camera")) return;
    const CRoomView* view = ViewArg(args);
    result->SetReal(view != nullptr ? view->cameraID : 0);
}

// The value is rounded before the comparison, so 0.6 shows the view, while 0.5 (rounded to 0) and
// negative numbers hide it.
void F_ViewSetVisible(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 2, "view_set_visible")) return;
    if (CRoomView* view = ViewArg(args)) view->visible = ViewRounded(args, 1) > 0;
}

void F_ViewSetSurfaceId(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 2, "view_set_surface_id")) return;
    CRoomView* view = ViewArg(args);
    // Without a room the handler stops before argument 1 is read, so a bad surface argument goes
    // unreported then.
    if (view == nullptr) return;
    view->surfaceId = KQGetRefValidated(args, 1, kCameraRefSurface, nullptr, false, false);
}

// Stores the rounded number as the view's camera id; the camera is not looked up at this point.
void F_ViewSetCamera(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!CameraCount(result, argc, 2, "view_set_camera")) return;
    if (CRoomView* view = ViewArg(args)) view->cameraID = ViewRounded(args, 1);
}
} // namespace

// The last number counts the arguments including the camera or view id. It must agree with the
// count the handler itself tests: camera_set_view_pos is 3 here and N + 1 = 3 in CameraSetPair.
// For camera_create_view the 4 is the handler's minimum, as it accepts up to 10.
void InitCameraFunctions()
{
    Code_Function_Add("camera_create", F_CameraCreate, 0);
    Code_Function_Add("camera_create_view", F_CameraCreateView, 4);
    Code_Function_Add("camera_destroy", F_CameraDestroy, 1);
    Code_Function_Add("camera_apply", F_CameraApply, 1);
    Code_Function_Add("camera_copy_transforms", F_CameraCopyTransforms, 2);
    Code_Function_Add("camera_get_active", F_CameraGetActive, 0);
    Code_Function_Add("camera_get_default", F_CameraGetDefault, 0);
    Code_Function_Add("camera_set_default", F_CameraSetDefault, 1);
    Code_Function_Add("camera_set_view_mat", F_CameraSetViewMat, 2);
    Code_Function_Add("camera_set_proj_mat", F_CameraSetProjMat, 2);
    Code_Function_Add("camera_set_update_script", F_CameraSetUpdateScript, 2);
    Code_Function_Add("camera_set_begin_script", F_CameraSetBeginScript, 2);
    Code_Function_Add("camera_set_end_script", F_CameraSetEndScript, 2);
    Code_Function_Add("camera_set_view_pos", F_CameraSetViewPos, 3);
    Code_Function_Add("camera_set_view_size", F_CameraSetViewSize, 3);
    Code_Function_Add("camera_set_view_speed", F_CameraSetViewSpeed, 3);
    Code_Function_Add("camera_set_view_border", F_CameraSetViewBorder, 3);
    Code_Function_Add("camera_set_view_angle", F_CameraSetViewAngle, 2);
    Code_Function_Add("camera_set_view_target", F_CameraSetViewTarget, 2);
    Code_Function_Add("camera_get_view_mat", F_CameraGetViewMat, 1);
    Code_Function_Add("camera_get_proj_mat", F_CameraGetProjMat, 1);
    Code_Function_Add("camera_get_update_script", F_CameraGetUpdateScript, 1);
    Code_Function_Add("camera_get_begin_script", F_CameraGetBeginScript, 1);
    Code_Function_Add("camera_get_end_script", F_CameraGetEndScript, 1);
    Code_Function_Add("camera_get_view_x", F_CameraGetViewX, 1);
    Code_Function_Add("camera_get_view_y", F_CameraGetViewY, 1);
    Code_Function_Add("camera_get_view_width", F_CameraGetViewWidth, 1);
    Code_Function_Add("camera_get_view_height", F_CameraGetViewHeight, 1);
    Code_Function_Add("camera_get_view_speed_x", F_CameraGetViewSpeedX, 1);
    Code_Function_Add("camera_get_view_speed_y", F_CameraGetViewSpeedY, 1);
    Code_Function_Add("camera_get_view_border_x", F_CameraGetViewBorderX, 1);
    Code_Function_Add("camera_get_view_border_y", F_CameraGetViewBorderY, 1);
    Code_Function_Add("camera_get_view_angle", F_CameraGetViewAngle, 1);
    Code_Function_Add("camera_get_view_target", F_CameraGetViewTarget, 1);
    Code_Function_Add("view_get_visible", F_ViewGetVisible, 1);
    Code_Function_Add("view_get_xport", F_ViewGetXPort, 1);
    Code_Function_Add("view_get_yport", F_ViewGetYPort, 1);
    Code_Function_Add("view_get_wport", F_ViewGetWPort, 1);
    Code_Function_Add("view_get_hport", F_ViewGetHPort, 1);
    Code_Function_Add("view_get_surface_id", F_ViewGetSurfaceId, 1);
    Code_Function_Add("view_get_camera", F_ViewGetCamera, 1);
    Code_Function_Add("view_set_visible", F_ViewSetVisible, 2);
    Code_Function_Add("view_set_xport", F_ViewSetXPort, 2);
    Code_Function_Add("view_set_yport", F_ViewSetYPort, 2);
    Code_Function_Add("view_set_wport", F_ViewSetWPort, 2);
    Code_Function_Add("view_set_hport", F_ViewSetHPort, 2);
    Code_Function_Add("view_set_surface_id", F_ViewSetSurfaceId, 2);
    Code_Function_Add("view_set_camera", F_ViewSetCamera, 2);
}
