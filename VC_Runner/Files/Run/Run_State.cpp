#include "Run/Run_State.h"

#include "Code/Code_GCPass.h"
#include "Code/Code_String.h"
#include "Code/VM_Exec.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Room/Room_ApplicationSurface.h"
#include "Run/Run_Frame.h"
#include "Run/Run_SaveGame.h"
#include "Variable/Variable_BuiltIn.h"

RunState g_RunState;

namespace
{
// The captions and the working-directory text of the last run.
void FreeRunTexts()
{
    Variable_FreeWorkingDirectory();
    g_RunState.captionScore.Clear();
    g_RunState.captionLives.Clear();
    g_RunState.captionHealth.Clear();
}
} // namespace

void Run_InitState()
{
    FreeRunTexts();
    RunState& s = g_RunState;
    s.score = 0;
    s.showScore = true;
    s.scoreCaptionMark = false;
    s.lives = -1;
    s.showLives = false;
    s.health = 100.0;
    s.showHealth = false;
    s.cursorSprite = -1;
    s.viewCurrent = 0;
    Run_SetCaptionText(&s.captionHealth, "Health: ");
    g_RunTransitionKind = 0;
    g_RunFrame.drawEnabled = true;
    AppSurface_Reset();
}

void Run_ResetGlobals()
{
    FreeRunTexts();
    Run_SetPendingLoadFile(nullptr);
    AppSurface_Reset();
    // The global object goes with the run; a full collection frees what it held, and the objects
    // waiting in the pools are given back.
    JS_SetGlobal(nullptr);
    GC_CollectFull();
    VM_DrainLocals();
    QFLObject::DrainFreeLists();
}

const char* Run_CaptionText(const RValue* caption)
{
    if (caption->Kind() != VALUE_STRING) return "";
    return RValue_StringText(caption);
}

void Run_SetCaption(RValue* caption, const RValue* value)
{
    if (value->Kind() == VALUE_STRING)
        *caption = *value;
    else
        caption->Clear();
}

void Run_SetCaptionText(RValue* caption, const char* text)
{
    caption->Clear();
    RValue_SetString(caption, text);
}
