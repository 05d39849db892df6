// Feeds arbitrary bytes to the game data file's container reader: the FORM check, the chunk walk,
// the header record, the string, record and list reads, the lister, and both chunk passes with the
// room reader (rooms, their layers and elements), the texture pages' reader (TXTR, TPAG) and the
// texture groups' and embedded images' readers (TGIN, EMBI), the timeline reader (TMLN), the
// shaders' reader (SHDR), the sprites' reader (SPRT), the tilesets' reader (BGND), the fonts' reader
// (FONT), the extension records' reader (EXTN), the asset tags' reader (TAGS), the filter and
// effect definitions' reader (FEDS), the animation curves' reader (ACRV) and the sequences' reader (SEQN).
// Each input is also tried with its FORM size made right, so that the walk goes past the FORM check.
//
// Started with an empty corpus folder, it first writes the data-file writer's sample files into
// it as seeds.
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "Background/Background_Main.h"
#include "DataFile/DataFileSamples.h"
#include "Extension/Extension.h"
#include "Extension/Extension_Package.h"
#include "Font/Font_Main.h"
#include "Tags/TagManager.h"
#include "datafile_list/DataFile_List.h"
#include "Code/Code_Code.h"
#include "Code/Code_GC.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sprite/Sprite_Main.h"
#include "Path/Path_Main.h"
#include "TestGame.h"
#include "TimeLine/TimeLine.h"
#include "host/Log.h"

namespace
{
void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Every resolved text must end inside the image.
void CheckText(const DataFile& file, const char* text)
{
    if (text == nullptr) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    Check(p >= file.Base() && p < file.Base() + file.Size());
    Check(std::memchr(p, 0, file.Base() + file.Size() - p) != nullptr);
}

// A reader for the chunks other modules own: reads the chunk's leading list and resolves each
// item as a string and as a record, as those readers will.
bool ReadLeadingList(const DataChunk& chunk)
{
    DataList list;
    if (!chunk.ReadList(0, &list))
    {
        chunk.file->ClearError();
        return true;
    }
    Check(list.itemsOffset + 4ull * list.count <= chunk.BodyEnd());
    for (uint32_t i = 0; i < list.count && i < 64; ++i)
    {
        const char* text;
        if (list.StringAt(i, &text)) CheckText(*chunk.file, text);
        uint32_t at;
        if (list.RecordAt(i, 8, &at)) Check(at + 8ull <= chunk.file->Size());
        chunk.file->ClearError();
    }
    return true;
}

void InstallReaders()
{
    // The readers of the rooms, the texture pages, the texture groups, the timelines and the
    // shaders with their share of the load; the other chunks are read as plain lists.
    testgame::Install(testgame::Rooms | testgame::Textures | testgame::TextureGroups | testgame::Timelines |
                      testgame::Shaders | testgame::Sprites | testgame::Fonts | testgame::Tags |
                      testgame::Backgrounds | testgame::Effects | testgame::Particles | testgame::Curves |
                      testgame::Paths | testgame::Sequences);
    Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("VARI"), ReadLeadingList);
    Extension_InstallChunkReader();
    for (uint32_t tag : {Runner_Tag("CODE"), Runner_Tag("FUNC"), Runner_Tag("SCPT"), Runner_Tag("OPTN"),
                         Runner_Tag("LANG"), Runner_Tag("OBJT"), Runner_Tag("SOND"),
                         Runner_Tag("AGRP"), Runner_Tag("AUDO")})
        Runner_SetChunkReader(RunnerPass::Chunks, tag, ReadLeadingList);
}

struct NullBuffer : std::streambuf
{
    int overflow(int c) override { return c; }
};

void Exercise(const uint8_t* data, size_t size)
{
    DataFile file(data, size);
    if (Runner_CheckForm(file))
    {
        DataChunkWalk walk(file);
        DataChunk chunk;
        uint64_t last = 0;
        while (walk.Next(&chunk))
        {
            Check(chunk.size > 0 && chunk.BodyEnd() <= file.Size() && chunk.headerOffset >= last);
            last = chunk.BodyEnd();
            GameHeader header;
            for (bool inAWindow : {false, true})
                if (Runner_ParseGameHeader(chunk, inAWindow, &header))
                {
                    CheckText(file,
                              header.configName == std::string_view("Default") ? nullptr : header.configName);
                    CheckText(file, header.projectName);
                    CheckText(file, header.displayName);
                    Check(header.roomOrder.itemsOffset + 4ull * header.roomOrder.count <= chunk.BodyEnd());
                    if (inAWindow) Check((header.optionFlags & 1) == 0 || header.version < 8);
                }
            file.ClearError();
            ReadLeadingList(chunk);
            // Every word of the first bytes read as a string reference.
            for (uint32_t at = 0; at + 4 <= chunk.size && at < 64; at += 4)
            {
                const char* text;
                if (chunk.ReadStringAt(at, &text)) CheckText(file, text);
                file.ClearError();
            }
        }
    }

    NullBuffer sink;
    std::ostream out(&sink);
    DataFile_ListImage(data, size, out);

    if (Runner_ReadGameHeader(data, size))
        for (uint32_t i = 0; i < g_RunnerData.stringTable.count; ++i)
            Check(g_RunnerData.stringTable.itemsOffset + 4ull * i + 4 <= size);
    // The extension records: every defined slot lies inside the tables, which no id can oversize.
    Check(Extension_MaxId() >= 0 && Extension_MaxId() <= EXTENSION_MAX_FUNCTION_ID);
    for (int32_t i = 0; i < Extension_PackageCount(); ++i)
        if (const ExtensionPackage* p = Extension_PackageAt(i))
            for (const ExtensionFile& f : p->files)
                for (const ExtensionFunction& fn : f.functions)
                    if (fn.owner != nullptr && fn.id >= 0 && fn.id <= EXTENSION_MAX_FUNCTION_ID)
                        Check(Extension_SlotFunction(fn.id) != nullptr || Extension_CallKind(fn.id) == EXTENSION_CALL_NONE);
    Extension_ClearPackages();
    Extension_ClearFunctions();
    // The room reader writes a few words of the image in place, as the engine's loaded copy allows.
    std::vector<uint8_t> image(data, data + size);
    if (Runner_LoadChunks(image.data(), image.size()))
    {
        for (const char* f : g_RunnerData.features)
            CheckText(g_RunnerData.data, f);
        for (int32_t t = 0; t < TimeLine_Count(); ++t)
            if (TimeLine_Exists(t) && std::strcmp(TimeLine_GetName(t), "<undefined>") != 0)
                CheckText(g_RunnerData.data, TimeLine_GetName(t));
    }
    // Every text of a loaded shader ends inside the image.
    for (int32_t i = 0; i < Shader_Count(); ++i)
        if (const CShader* shader = Shader_Data(i))
        {
            CheckText(g_RunnerData.data, shader->name);
            CheckText(g_RunnerData.data, shader->vertexSource);
            CheckText(g_RunnerData.data, shader->fragmentSource);
            for (const char* name : shader->attributeNames)
                CheckText(g_RunnerData.data, name);
        }
    Shader_FreeAll();
    // A sprite's stored mask block lies inside the image.
    for (int32_t i = 0; i < g_NumberOfSprites; ++i)
        if (const CSprite* sprite = Sprite_Data(i))
        {
            if (sprite->maskData != nullptr)
                Check(sprite->maskData >= g_RunnerData.data.Base() &&
                      sprite->maskData + static_cast<uint64_t>(sprite->MaskSize()) * sprite->maskCount <=
                          g_RunnerData.data.Base() + g_RunnerData.data.Size());
        }
    Sprite_FreeAll();
    // A tileset's tile table and texture item lie inside the image; every entry of the table reads.
    for (int32_t i = 0; i < Background_Count(); ++i)
        if (const CBackground* tileset = Background_Data(i))
        {
            const uint8_t* begin = image.data();
            const uint8_t* end = begin + image.size();
            if (tileset->frames != nullptr)
            {
                const auto* table = reinterpret_cast<const uint8_t*>(tileset->frames);
                Check(table >= begin && table + 4ull * tileset->tileCount * tileset->framesPerTile <= end);
            }
            if (tileset->textureItem != nullptr)
            {
                const auto* item = reinterpret_cast<const uint8_t*>(tileset->textureItem);
                Check(item >= begin && item + sizeof(TPageEntry) <= end);
            }
            uint32_t sum = 0;
            for (int32_t t = 0; t < tileset->tileCount && t < 64; ++t)
                for (int32_t f = 0; f < tileset->framesPerTile && f < 64; ++f)
                    sum += tileset->FrameEntry(static_cast<uint32_t>(t), f);
            (void)sum;
        }
    Background_Free();
    // Every glyph record of a loaded font, with its kerning pairs, lies inside the image; a line's
    // width reads them all.
    for (int32_t i = 0; i < Font_GetCount(); ++i)
        if (CFont* font = Font_Data(i))
        {
            for (int32_t g = 0; g < font->glyphCount; ++g)
            {
                const uint8_t* at = reinterpret_cast<const uint8_t*>(font->glyphs[g]);
                Check(at >= image.data() && at + sizeof(FontGlyph) + 4ull * font->glyphs[g]->kerningCount <=
                                                image.data() + image.size());
            }
            font->TextWidth(std::array<uint32_t, 3>{'A', 'V', 0}.data(), 1);
        }
    Font_Free();
    TagManager_Free();
    // Every asset emitter made from the image names a type that exists; every asset's emitter list
    // was read whole from inside the image.
    for (int32_t i = 0; i < ParticleAssetEmitter_Count(); ++i)
        if (const ParticleEmitter* e = ParticleAssetEmitter_Get(i)) Check(ParticleType_Exists(e->type));
    for (int32_t i = 0; i < ParticleSystemAsset_Count(); ++i)
        Check(ParticleSystemAsset_Get(i)->emitters.size() * 4 <= image.size());
    Particle_FreeAll();
    // Every loaded path holds points that lay inside the file, and its precision keeps the
    // evaluation within 255 points a segment (plus the ends).
    for (int32_t i = 0; i < Path_Count(); ++i)
        if (const CPath* path = Path_Data(i))
        {
            Check(static_cast<size_t>(path->GetCount()) * 12 <= image.size());
            Check(path->GetPrecision() <= 8);
            Check(path->evalPoints.size() <= static_cast<size_t>(path->GetCount() + 2) * 256);
            for (float t : {-1.0f, 0.0f, 0.5f, 1.0f})
                (void)Path_GetX(path, t);
        }
    Path_FreeAll();
    // Every definition read from the image owns its texts.
    FX_FreeDefinitions();
    // Every loaded curve evaluates inside its samples; its names are its own copies.
    for (int32_t i = 0; i < AnimCurveManager::Capacity(); ++i)
        if (AnimationCurve* curve = AnimCurveManager::GetCurve(i))
            for (AnimationCurveChannel* channel : curve->channels)
            {
                Check(channel->sampleCount <= static_cast<int32_t>(channel->samples.size()) ||
                      channel->sampleCount == 0);
                for (float x : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
                    (void)AnimationCurveChannel::Evaluate(channel, x);
                Check(channel->sampleCount <= ANIMCURVE_MAX_SAMPLES);
            }
    // Every store read from the image is in ascending frame order and every search stays inside it.
    std::vector<int32_t> sequences;
    Sequence_ListIndices(&sequences);
    for (int32_t index : sequences)
    {
        const Sequence* sequence = SequenceManager::GetSequence(index);
        for (const SequenceKeyframeStore* store :
             {sequence->messageEventKeyframes, sequence->momentKeyframes})
        {
            for (size_t k = 1; k < store->keyframes.size(); ++k)
                Check(!(store->keyframes[k - 1]->frame >= store->keyframes[k]->frame));
            int32_t first[2], last[2];
            (void)store->FindKeyframeAt(sequence->length, sequence->length);
            (void)store->GetKeyframesInRange(1, first, last, true, true, 1, sequence->length,
                                             sequence->length, 0, 1);
        }
    }
    SequenceManager::FreeAll();
    AnimCurveManager::FreeAll();
    // The rooms', the timelines' and the shaders' code objects and the code module's view of this
    // image go with it.
    Room_ResetForLoad();
    TimeLine_FreeAll();
    GR_Texture_FreeAll();
    TextureGroup_Clear();
    Code_Free();
    Runner_ClearGameData();
}

void WriteSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    for (const datafile::SampleFile& s : datafile::SampleFiles())
    {
        std::ofstream f(dir / s.name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    host::Log_SetCapture([](std::string_view) {});
    // No collector passes run here: the objects the readers make (nine-slice settings) belong to
    // their records and go when the tables are freed after each input.
    GC_SetEnabled(false);
    InstallReaders();
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSeeds((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Exercise(data, size);
    if (size >= 8)
    {
        std::vector<uint8_t> fixed(data, data + size);
        uint32_t form = static_cast<uint32_t>(size - 8);
        std::memcpy(&fixed[4], &form, 4);
        Exercise(fixed.data(), fixed.size());
    }
    return 0;
}
