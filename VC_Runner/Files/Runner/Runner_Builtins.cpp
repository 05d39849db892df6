/*
 * Runs the start-up registration of the built-in functions from a fixed table of groups. The table
 * is walked top to bottom, and within a group left to right, so its layout alone decides the
 * registration order. Nothing is registered when the hooks are installed: that step only stores
 * the function pointers, and the walk happens when the loader calls its hook. The installer must
 * therefore run before the load.
 */
#include "Runner/Runner_Builtins.h"

#include "App/OS_Functions.h"
#include "Code/Code_Convert.h"
#include "Function/Function_3D.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "Function/Function_Game.h"
#include "Function/Function_Gamepad.h"
#include "Function/Function_Gesture.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Layer.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Function/Function_NotSupported.h"
#include "Function/Function_Particle.h"
#include "Function/Function_Network.h"
#include "Function/Function_Physics.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Rollback.h"
#include "Function/Function_Shader.h"
#include "Function/Function_Sound.h"
#include "Function/Function_Time.h"
#include "Function/Function_VertexBuffer.h"
#include "Function/Function_VertexFormat.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Score.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_JSON.h"

namespace
{
using Registration = void (*)();

// One group: its label and the families it registers, in order. Families that are not part of
// this build are left out of their group (the group then registers nothing).
struct Group
{
    const char* label;
    // Unused places are null through aggregate initialisation: "Game.." has one family and two
    // nulls, while "Kelquo.." fills all three. A fourth family in a group needs a larger array.
    Registration families[3];
};

// Groups whose families are all missing keep their label. The high-score group loads the table
// rather than registering built-ins.
const Group kGroups[] = {
    {"HighScore..", {Score_LoadHighscores}},
    {"Game..", {InitGameFunctions}},
    {"Math..", {InitMathFunctions}},
    {"Graphic..", {InitGraphicFunctions}},
    {"File..", {InitFileFunctions}},
    {"Resource..", {InitResourceFunctions}},
    {"Interaction..", {InitInteractionFunctions}},
    {"3D..", {Init3DFunctions}},
    {"Particle..", {Particle_RegisterFunctions}},
    {"Misc..", {InitMiscFunctions}},
    {"Time..", {InitTimeFunctions}},
    {"DS..", {InitDSFunctions}},
    {"Sound..", {InitSoundFunctions}},
    {"Physics..", {InitPhysicsFunctions}},
    {"Gamepad..", {InitGamepadFunctions}},
    {"Buffers..", {InitBufferFunctions, InitVertexBufferFunctions}},
    {"Networking..", {Network_RegisterFunctions, Wallpaper_RegisterFunctions}},
    {"Shaders..", {InitShaderFunctions, InitVertexFormatFunctions}},
    {"Kelquo..", {InitKelquoFunctions, InitNotSupportedFunctions, Layer_RegisterFunctions}},
    {"Multiplayer..", {Rollback_RegisterFunctions}},
};
} // namespace

void InitQFLFunctions()
{
    for (const Group& group : kGroups)
    {
        // Printed before the families run, so the last label on the log names the group being
        // registered.
        g_NullOutput.Output("%s\n", group.label);
        // The null test skips the unfilled places; a group with no families passes through with
        // just its label.
        for (Registration family : group.families)
            if (family != nullptr) family();
    }
    g_NullOutput.Output("Fini\n");
}

void Runner_InstallBuiltinRegistration()
{
    // The hook is a single pointer, so this assignment replaces an earlier one.
    Runner_LoadHooks().registerBuiltins = InitQFLFunctions;
    // The two lookups run in opposite directions: the code side gets name to asset, the JSON side
    // asset to name.
    Code_SetAssetFinder(Asset_FindByName);
    JSON_SetAssetNamer(Asset_GetName);
}
