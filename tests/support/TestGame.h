// Loads game data files made by the data-file writer with the load hooks and chunk readers a test
// names: no built-ins are registered, and each named module takes its share of the header and of
// the chunk pass (the objects their table, the rooms their list, order and the default camera).
// The fuzz targets load their files through it too, so it needs nothing of the test framework.
#pragma once

#include <cstdint>
#include <vector>

#include "Background/Background_Main.h"
#include "DataFile/GameLoad.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Load.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Load.h"
#include "Sprite/Sprite_Main.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeLine.h"

namespace testgame
{
// The modules whose chunk readers and load hooks a test takes (combine with |).
enum Reader : unsigned
{
    Objects = 1u << 0, // OBJT
    Rooms = 1u << 1,   // ROOM
    Textures = 1u << 2, // TXTR (over the TPAG records)
    TextureGroups = 1u << 3, // TGIN and EMBI
    Timelines = 1u << 4, // TMLN
    Shaders = 1u << 5,  // SHDR
    Sounds = 1u << 6,   // SOND, AGRP and AUDO
    Sprites = 1u << 7,  // SPRT
    Fonts = 1u << 8,    // FONT
    Tags = 1u << 9,     // TAGS
    Backgrounds = 1u << 10, // BGND
    Effects = 1u << 11,     // FEDS
    Particles = 1u << 12,   // PSEM and PSYS
    Curves = 1u << 13,      // ACRV
    Paths = 1u << 14,       // PATH
    Sequences = 1u << 15,   // SEQN
};

inline unsigned& InstalledReaders()
{
    static unsigned readers = 0;
    return readers;
}

inline bool BeginChunkPass()
{
    const unsigned readers = InstalledReaders();
    if (readers & Objects) Object_Init();
    if (readers & TextureGroups) TextureGroup_Clear();
    if (readers & Rooms)
    {
        Room_ResetForLoad();
        CCameraManager::FreeAll();
        Room_CreateDefaultCamera();
    }
    if (readers & Timelines) TimeLine_Init();
    if (readers & Sprites) Sprite_Init();
    if (readers & Fonts) Font_Init();
    if (readers & Backgrounds) Background_Reset();
    return true;
}

inline void ApplyHeader(const GameHeader& header)
{
    if (InstalledReaders() & Rooms) Room_SetOrder(header.roomOrder);
}

// Clears the loaded game data and installs the hooks and the readers of `readers`; false when a
// reader cannot be installed.
inline bool Install(unsigned readers)
{
    datafile::LoadHooks hooks;
    hooks.beginChunkPass = BeginChunkPass;
    hooks.applyHeader = ApplyHeader;
    datafile::InstallLoadHooks(hooks);
    InstalledReaders() = readers;
    bool installed = true;
    if (readers & Objects) Object_InstallChunkReader();
    if (readers & Rooms) installed = Room_InstallChunkReader() && installed;
    if (readers & Textures) installed = GR_Texture_InstallChunkReader() && installed;
    if (readers & TextureGroups) installed = GR_TextureGroup_InstallChunkReaders() && installed;
    if (readers & Timelines) TimeLine_InstallChunkReader();
    if (readers & Shaders) installed = Shader_InstallChunkReader() && installed;
    if (readers & Sounds) installed = Audio_InstallChunkReaders() && installed;
    if (readers & Sprites) installed = Sprite_InstallChunkReader() && installed;
    if (readers & Fonts) installed = Font_InstallChunkReader() && installed;
    if (readers & Tags) installed = TagManager_InstallChunkReader() && installed;
    if (readers & Backgrounds) installed = Background_InstallChunkReader() && installed;
    if (readers & Effects) installed = FX_InstallChunkReader() && installed;
    if (readers & Particles) installed = Particle_InstallChunkReaders() && installed;
    if (readers & Curves) installed = AnimCurve_InstallChunkReader() && installed;
    if (readers & Paths) installed = Path_InstallChunkReader() && installed;
    if (readers & Sequences) installed = Sequence_InstallChunkReader() && installed;
    return installed;
}

// Installs `readers` and runs both passes over the file; true when the game loaded. The image must
// outlive the use of what was loaded.
inline bool Load(const std::vector<uint8_t>& file, unsigned readers)
{
    return Install(readers) && datafile::LoadGameFile(file);
}
// Takes back what Install put in place: the readers, the hooks and the loaded game data.
inline void Remove()
{
    const unsigned readers = InstalledReaders();
    if (readers & Objects) Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("OBJT"), nullptr);
    if (readers & Rooms)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("ROOM"), nullptr);
        // The rooms go while the image their texts point into is still the loaded one: a room
        // frees the texts that do not lie in the loaded image.
        Room_Shutdown();
    }
    if (readers & Textures) Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TXTR"), nullptr);
    if (readers & TextureGroups)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TGIN"), nullptr);
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("EMBI"), nullptr);
    }
    if (readers & Timelines) Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TMLN"), nullptr);
    if (readers & Shaders)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SHDR"), nullptr);
        Shader_FreeAll();
    }
    if (readers & Sounds)
        for (uint32_t tag : {Runner_Tag("SOND"), Runner_Tag("AGRP"), Runner_Tag("AUDO")})
            Runner_SetChunkReader(RunnerPass::Chunks, tag, nullptr);
    if (readers & Sprites)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SPRT"), nullptr);
        Sprite_FreeAll();
    }
    if (readers & Fonts)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("FONT"), nullptr);
        Font_Free();
    }
    if (readers & Tags)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TAGS"), nullptr);
        TagManager_Free();
    }
    if (readers & Backgrounds)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("BGND"), nullptr);
        Background_Free();
    }
    if (readers & Effects)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("FEDS"), nullptr);
        FX_FreeDefinitions();
    }
    if (readers & Particles)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("PSEM"), nullptr);
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("PSYS"), nullptr);
        Particle_FreeAll();
    }
    if (readers & Curves)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("ACRV"), nullptr);
        AnimCurveManager::FreeAll();
    }
    if (readers & Paths)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("PATH"), nullptr);
        Path_FreeAll();
    }
    if (readers & Sequences)
    {
        Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SEQN"), nullptr);
        SequenceManager::FreeAll();
    }
    InstalledReaders() = 0;
    datafile::RemoveLoadHooks();
}
} // namespace testgame
