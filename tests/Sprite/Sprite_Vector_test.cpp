// Vector sprite payloads read into sprites: the version word and the mesh headers it selects, the
// geometry from bounds and masks, run-length masks, gradients, ".kqs" files, SPRT entries, and
// payloads that are cut short or whose indices leave their data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/DataFileSamples.h"
#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "DataFile/VectorPayload.h"
#include "Graphics/Graphics_TexturePage.h"
#include "SaveArea.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"
#include "TestGame.h"

namespace
{
using datafile::SVGPayload;
using datafile::SWFPayload;
using datafile::VectorFill;
using datafile::VectorGroup;

// One shape (id 7): a solid red rectangle of 200 x 100 twips with its fringe, and a line of one
// triangle with a line fringe; one frame showing it.
SWFPayload VectorOneShape(uint32_t version, bool versionWord = true)
{
    SWFPayload p;
    p.versionWord = versionWord;
    p.version = version;
    datafile::VectorMeshData mesh = datafile::VectorRectangleMesh(0, 0, 200, 100);
    mesh.lineStyle = 0;
    mesh.lineVertices = {0, 0, 10, 0, 0, 10};
    mesh.lineTriangles = {0, 1, 2};
    mesh.lineFringeEdges = {0, 1};
    mesh.lineFringeOffsets = {0, -1, 0, -1, -1, 0};
    datafile::SWFItemData shape;
    shape.id = 7;
    shape.groups = {VectorGroup{{datafile::VectorSolidFill(0xFF0000FF)}, {0xFF00FF00}, {mesh}}};
    p.items = {shape};
    p.bounds = {0, 200, 0, 100};
    datafile::SWFFrameData frame;
    frame.bounds = {20, 200, 40, 100};
    frame.objects = {datafile::SWFObjectData{}};
    frame.objects[0].depth = 3;
    frame.objects[0].add = {5, 6, 7, 8};
    p.frames = {frame};
    return p;
}

SVGPayload VectorOneSVG()
{
    SVGPayload p;
    p.bounds = {2, 12.5f, 3, 8};
    p.groups = {VectorGroup{{datafile::VectorSolidFill(0xFF0000FF)}, {}, {datafile::VectorRectangleMesh(2, 3, 12, 8)}}};
    return p;
}

class VectorLoad : public testing::Test
{
  protected:
    void SetUp() override { Sprite_Init(); }
    void TearDown() override
    {
        testgame::Remove();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
    }
    static CSprite* NewSprite(const char* name)
    {
        CSprite* s = Sprite_Data(Sprite_CreateNew());
        s->name = name;
        return s;
    }
    static bool LoadSWF(CSprite* s, const std::vector<uint8_t>& bytes, int32_t xo = 0, int32_t yo = 0)
    {
        return s->LoadSWF(bytes.data(), static_cast<uint32_t>(bytes.size()), xo, yo);
    }
    static bool LoadSVG(CSprite* s, const std::vector<uint8_t>& bytes, int32_t xo = 0, int32_t yo = 0)
    {
        return s->LoadSVG(bytes.data(), static_cast<uint32_t>(bytes.size()), xo, yo);
    }
    static const VectorMesh& FirstMesh(const CSprite* s)
    {
        return s->vectorData->swfItems.at(0)->groups.at(0).meshes.at(0);
    }
};

// The first word's top bit says a version word follows; without it the payload is version 4,
// whose mesh headers have eight words; version 5 adds the fill fringe counts, 6 the line ones.
TEST_F(VectorLoad, TheVersionWordSelectsTheMeshHeader)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        bool versionWord;
        uint32_t fillFringeEdges, lineFringeEdges;
    };
    const Case cases[] = {
        {"no version word", 4, false, 0, 0},
        {"version 4 in its word", 4, true, 0, 0},
        {"version 5: ten header words", 5, true, 4, 0},
        {"version 6: twelve header words", 6, true, 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWFPayload p = VectorOneShape(c.version, c.versionWord);
        p.jpegTables = {1, 2, 3, 4, 5}; // padded to 8
        CSprite* s = NewSprite("spr_swf");
        ASSERT_TRUE(LoadSWF(s, datafile::SWFPayloadBytes(p)));
        const VectorMesh& m = FirstMesh(s);
        EXPECT_EQ(m.FillVertices(), 4u);
        EXPECT_EQ(m.fillTriangleCount, 2u);
        EXPECT_EQ(m.lineVertexCount, 3u);
        EXPECT_EQ(m.fillFringeEdgeCount, c.fillFringeEdges);
        EXPECT_EQ(m.fillFringeOffsetCount, c.fillFringeEdges);
        EXPECT_EQ(m.lineFringeEdgeCount, c.lineFringeEdges);
        EXPECT_EQ(m.lineTriangles, (std::vector<uint16_t>{0, 1, 2}));
        // The timeline after the shape is where it belongs.
        ASSERT_NE(s->vectorData->swfTimeline, nullptr);
        ASSERT_EQ(s->vectorData->swfTimeline->frames.size(), 1u);
        const SWFDisplayObject& o = s->vectorData->swfTimeline->frames[0].objects.at(0);
        EXPECT_EQ(o.depth, 3);
        EXPECT_EQ(o.item, 0);
        // The fringe takes the body's additions but for red.
        EXPECT_EQ(std::vector<int32_t>(o.fringeAdd, o.fringeAdd + 4), (std::vector<int32_t>{0, 6, 7, 8}));
    }
}

// Without masks the size comes from the bounds (twips for SWF), with masks from the mask words; a
// sprite not from the data file takes the bounds as its box and the given origin; the masks are run
// lengths whose runs go on across row ends (the padding bits of a row included).
TEST_F(VectorLoad, GeometryFromBoundsAndMasks)
{
    CSprite* swf = NewSprite("spr_swf");
    swf->type = SPRITE_TYPE_VECTOR;
    ASSERT_TRUE(LoadSWF(swf, datafile::SWFPayloadBytes(VectorOneShape(6)), 3, 4));
    EXPECT_EQ(swf->width, 10);
    EXPECT_EQ(swf->height, 5);
    EXPECT_EQ(swf->frameCount, 1);
    EXPECT_EQ(swf->collisionKind, 0);
    EXPECT_EQ(swf->xOrigin, 3);
    EXPECT_EQ(swf->yOrigin, 4);
    EXPECT_FLOAT_EQ(swf->bboxRight, 10);
    EXPECT_FLOAT_EQ(swf->bboxBottom, 5);
    // Largest corner distance from (3, 4): (10, 0) gives sqrt(49 + 16) = 8.06, truncated.
    EXPECT_EQ(swf->boundingRadius, 8);
    float frame[4];
    swf->GetFrameBounds(0, frame);
    EXPECT_EQ(std::vector<float>(frame, frame + 4), (std::vector<float>{1, 2, 10, 5}));

    CSprite* svg = NewSprite("spr_svg");
    ASSERT_TRUE(LoadSVG(svg, datafile::SVGPayloadBytes(VectorOneSVG()), 2, 3));
    EXPECT_EQ(svg->width, 10);  // trunc(12.5 - 2)
    EXPECT_EQ(svg->height, 5);
    EXPECT_EQ(svg->frameCount, 1);
    // From (2, 3) to (12.5, 8): 11.6, rounded up.
    EXPECT_EQ(svg->boundingRadius, 12);

    // A 10 x 3 box: rows of 2 bytes. One run of 20 set bits fills row 0 with its padding and the
    // first four bits of row 1; a run of 12 clear bits, then 3 set ones start row 2.
    SWFPayload masked = VectorOneShape(6);
    masked.bounds = {0, 180, 0, 40};
    masked.maskWidth = 17;
    masked.maskHeight = 9;
    std::vector<bool> bits(20, true);
    bits.insert(bits.end(), 12, false);
    bits.insert(bits.end(), 3, true);
    masked.masks = {datafile::VectorMaskRuns(bits), {0x80}};
    CSprite* m = NewSprite("spr_masked");
    ASSERT_TRUE(LoadSWF(m, datafile::SWFPayloadBytes(masked)));
    EXPECT_EQ(m->width, 17);
    EXPECT_EQ(m->height, 9);
    EXPECT_EQ(m->collisionKind, SPRITE_COLLISION_PRECISE);
    ASSERT_EQ(m->runtimeMasks.size(), 2u);
    EXPECT_EQ(m->runtimeMasks[0], (std::vector<uint8_t>{0xFF, 0xFF, 0xF0, 0x00, 0xE0, 0x00}));
    EXPECT_EQ(m->runtimeMasks[1], (std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(m->MaskBit(0, 2, m->GetMaskData(1)));
    EXPECT_TRUE(m->MaskBit(2, 2, m->GetMaskData(0)));
}

TEST_F(VectorLoad, GradientColoursBetweenAndOnTheirStops)
{
    struct Case
    {
        const char* what;
        std::vector<VectorGradientStop> stops;
        int32_t position;
        uint32_t colour;
    };
    const std::vector<VectorGradientStop> three = {{0, 0xFF0000FF}, {128, 0xFF00FF00}, {255, 0x80FF0000}};
    const Case cases[] = {
        {"no stops", {}, 100, 0},
        {"one stop, before it", {{50, 0x11223344}}, 0, 0x11223344},
        {"one stop, after it", {{50, 0x11223344}}, 200, 0x11223344},
        {"first stop", three, 0, 0xFF0000FF},
        {"on the middle stop", three, 128, 0xFF00FF00},
        {"half way: each channel c0 x 128 / 256 + c1 x 128 / 256", three, 64, 0xFE007F7F},
        {"last stop", three, 255, 0x80FF0000},
        {"past 255 is 255", three, 1000, 0x80FF0000},
        {"before the first stop", {{10, 0xFF0000FF}, {20, 0xFFFFFFFF}}, 5, 0xFF0000FF},
        {"equal ratios take the earlier colour", {{10, 0xFF0000FF}, {10, 0xFFFFFFFF}}, 10, 0xFF0000FF},
    };
    for (const Case& c : cases)
    {
        VectorFillStyle g;
        g.kind = VECTOR_FILL_GRADIENT;
        g.stops = c.stops;
        EXPECT_EQ(VectorGradient_Colour(&g, c.position), c.colour) << c.what;
    }
    // Linear ramps are 256 x 1, radial 64 x 64; other types get no texture.
    for (int32_t type : {0, 1, 2})
    {
        VectorFillStyle g;
        g.gradientType = type;
        g.stops = three;
        VectorGradient_CreateTexture(&g);
        const CTexturePage* page = GR_Texture_Find(g.texture);
        if (type == 2)
        {
            EXPECT_EQ(g.texture, -1);
            continue;
        }
        ASSERT_NE(page, nullptr) << type;
        EXPECT_EQ(page->width, type == 0 ? 256 : 64);
        EXPECT_EQ(page->height, type == 0 ? 1 : 64);
        VectorTexture_Free(&g.texture, &g.glTexture);
    }
}

// sprite_add and sprite_add_ext of a ".kqs" file: an SWF payload, type 1, collision kind 1 with
// masks and 0 without; a file that is no payload gives -1.
TEST_F(VectorLoad, KqsFilesBecomeSWFSpritesWithTheirCollisionKind)
{
    SaveArea area;
    SWFPayload masked = VectorOneShape(6);
    masked.maskWidth = 10;
    masked.maskHeight = 5;
    masked.masks = {{0xFF}};
    const std::vector<uint8_t> plain = datafile::SWFPayloadBytes(VectorOneShape(6));
    const std::vector<uint8_t> withMasks = datafile::SWFPayloadBytes(masked);
    SaveArea::Put(area.SavePath("plain.kqs"), std::string(plain.begin(), plain.end()));
    SaveArea::Put(area.Bundle() + "/masked.kqs", std::string(withMasks.begin(), withMasks.end()));
    SaveArea::Put(area.SavePath("broken.kqs"), "abc");
    for (bool ext : {false, true})
    {
        SCOPED_TRACE(ext ? "sprite_add_ext" : "sprite_add");
        const auto add = [ext](const char* name)
        { return ext ? Sprite_AddExt(name, 1, 2, 3, false) : Sprite_Add(name, 1, false, false, false, 2, 3, false); };
        const int32_t a = add("plain.kqs");
        const int32_t b = add("masked.KQS");
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        for (int32_t i : {a, b})
        {
            EXPECT_EQ(Sprite_Data(i)->type, SPRITE_TYPE_VECTOR);
            EXPECT_EQ(Sprite_Data(i)->xOrigin, 2);
            EXPECT_EQ(Sprite_Find(Sprite_GetName(i)), i);
        }
        EXPECT_EQ(Sprite_Data(a)->collisionKind, 0);
        EXPECT_EQ(Sprite_Data(b)->collisionKind, SPRITE_COLLISION_PRECISE);
        EXPECT_EQ(Sprite_Data(b)->runtimeMasks.size(), 1u);
        ConsoleCapture console;
        const int32_t count = g_NumberOfSprites;
        EXPECT_EQ(add("broken.kqs"), -1);
        EXPECT_EQ(add("missing.kqs"), -1);
        EXPECT_EQ(g_NumberOfSprites, count);
        EXPECT_NE(console.Text().find("the vector data is cut short"), std::string::npos) << console.Text();
    }
}

// SPRT entries of both vector types: the frame list from version 8 (type 1) or 1 (type 3), the
// entry's box, origin and collision kind kept, a bitmap naming a frame entry; a payload that does
// not read skips the entry with a line.
TEST_F(VectorLoad, DataFileEntriesKeepTheirBoxAndOrigin)
{
    datafile::Writer w;
    w.GEN8({});
    w.TPAG(std::vector<datafile::TexturePageItem>(2));
    SWFPayload swf = VectorOneShape(8);
    datafile::SWFItemData bitmap;
    bitmap.type = 2;
    bitmap.id = 9;
    bitmap.frameIndex = 1;
    swf.items.insert(swf.items.begin(), bitmap);
    swf.frames[0].objects[0].item = 1;
    datafile::SpriteEntry a;
    a.name = "spr_swf";
    a.type = 1;
    a.vectorVersion = 8;
    a.frames = {w.ItemRef(0), w.ItemRef(1)};
    a.bboxRight = 3;
    a.bboxBottom = 4;
    a.xOrigin = 1;
    a.collisionKind = 2;
    a.vectorPayload = datafile::SWFPayloadBytes(swf);
    datafile::SpriteEntry b = a;
    b.name = "spr_svg";
    b.type = 3;
    b.vectorVersion = 1;
    b.frames = {w.ItemRef(0)};
    b.vectorPayload = datafile::SVGPayloadBytes(VectorOneSVG());
    datafile::SpriteEntry broken = b;
    broken.name = "spr_broken";
    broken.vectorVersion = 0;
    broken.frames = {};
    broken.vectorPayload = {1, 0, 0, 0};
    w.SPRT({a, b, broken});
    const std::vector<uint8_t> file = w.Finish();
    ConsoleCapture console;
    ASSERT_TRUE(testgame::Load(file, testgame::Sprites));
    const CSprite* s = Sprite_Data(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, SPRITE_TYPE_VECTOR);
    EXPECT_EQ(s->frameItems.size(), 2u);
    EXPECT_EQ(s->vectorData->swfItems.at(0)->type, SWF_ITEM_BITMAP);
    EXPECT_EQ(s->vectorData->swfItems.at(0)->frameIndex, 1);
    EXPECT_FLOAT_EQ(s->bboxRight, 3);
    EXPECT_EQ(s->xOrigin, 1);
    EXPECT_EQ(s->collisionKind, 2);
    EXPECT_EQ(s->width, 10);
    const CSprite* v = Sprite_Data(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, SPRITE_TYPE_SVG);
    EXPECT_NE(v->vectorData->svgShape, nullptr);
    EXPECT_EQ(Sprite_Data(2), nullptr);
    EXPECT_NE(console.Text().find("SPRT: sprite 2 is skipped: its vector data does not read"), std::string::npos)
        << console.Text();
    EXPECT_NE(console.Text().find("Vector sprite spr_broken: the vector data is cut short"), std::string::npos)
        << console.Text();
}

// The data-file sample the fuzz target starts from loads whole, without a line.
TEST_F(VectorLoad, TheVectorSampleLoadsWhole)
{
    std::vector<uint8_t> file;
    for (const datafile::SampleFile& sample : datafile::SampleFiles())
        if (sample.name == "vector_sprites") file = sample.bytes;
    ASSERT_FALSE(file.empty());
    ConsoleCapture console;
    ASSERT_TRUE(testgame::Load(file, testgame::Sprites));
    EXPECT_EQ(console.Text(), "");
    ASSERT_EQ(g_NumberOfSprites, 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(Sprite_Data(i), nullptr) << i;
        EXPECT_NE(Sprite_Data(i)->vectorData, nullptr) << i;
    }
    const SpriteVectorData& swf = *Sprite_Data(0)->vectorData;
    EXPECT_EQ(swf.swfTimeline->frames.size(), 2u);
    EXPECT_EQ(swf.swfItems.at(1)->groups.at(0).fillStyles.at(2)->bitmapItem, 0);
    // The entry's box (20 x 10: rows of 3 bytes) sizes the masks.
    ASSERT_EQ(Sprite_Data(0)->runtimeMasks.size(), 2u);
    EXPECT_EQ(Sprite_Data(0)->runtimeMasks[0], std::vector<uint8_t>(30, 0xFF));
    const SpriteVectorData& old = *Sprite_Data(1)->vectorData;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(old.swfItems.at(i)->type, SWF_ITEM_BITMAP) << i;
}

// A payload cut anywhere fails and leaves the sprite without vector data; so do counts that run
// past the payload (checked before anything is allocated for them).
TEST_F(VectorLoad, PayloadsCutShortOrCountingPastTheirBytesFail)
{
    SWFPayload swf = VectorOneShape(6);
    datafile::SWFItemData raw;
    raw.type = 2;
    raw.id = 3;
    raw.bitmapKind = 6;
    raw.width = raw.height = 1;
    raw.dataA = {1, 2, 3, 4};
    swf.items.insert(swf.items.begin(), raw);
    swf.items.back().groups[0].fills.push_back(datafile::VectorGradientFill(0, -1, {{0, 1}}));
    swf.frames[0].objects[0].item = 1;
    swf.maskWidth = swf.maskHeight = 4;
    swf.masks = {{0x83, 0x05}};
    const std::vector<uint8_t> full = datafile::SWFPayloadBytes(swf);
    const std::vector<uint8_t> svg = datafile::SVGPayloadBytes(VectorOneSVG());
    ConsoleCapture console;
    {
        CSprite* s = NewSprite("spr_full");
        ASSERT_TRUE(LoadSWF(s, full));
        ASSERT_TRUE(LoadSVG(NewSprite("spr_full_svg"), svg));
    }
    for (size_t cut = 0; cut + 4 <= full.size(); cut += 4)
    {
        CSprite* s = NewSprite("spr_cut");
        // Copied so that the sanitizers see the end of the bytes.
        const std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(LoadSWF(s, part)) << "cut at " << cut;
        EXPECT_EQ(s->vectorData, nullptr);
    }
    for (size_t cut = 0; cut + 4 <= svg.size(); cut += 4)
    {
        const std::vector<uint8_t> part(svg.begin(), svg.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(LoadSVG(NewSprite("spr_cut_svg"), part)) << "cut at " << cut;
    }
    // Every count word of the first mesh made huge.
    SWFPayload one = VectorOneShape(6);
    std::vector<uint8_t> bytes = datafile::SWFPayloadBytes(one);
    // Words: flag, version, item count, type, id, 4 kept, group count, 3 group counts, fill kind and
    // colour, line colour, then the mesh header (unused, fill, line, then the counts).
    const size_t meshCounts = 4 * (2 + 1 + 2 + 4 + 1 + 3 + 2 + 1 + 3);
    for (size_t k = 0; k < 9; ++k)
    {
        std::vector<uint8_t> patched = bytes;
        const uint32_t huge = 0x7FFFFFF0u;
        std::memcpy(&patched[meshCounts + 4 * k], &huge, 4);
        EXPECT_FALSE(LoadSWF(NewSprite("spr_huge"), patched)) << "count " << k;
    }
    EXPECT_EQ(console.Text().find("spr_full"), std::string::npos) << console.Text();
}

// Indices and bitmap data are checked against what they refer to: the item fails with a line and
// the rest of the payload still loads.
TEST_F(VectorLoad, IndicesPalettesAndBitmapLengthsAreChecked)
{
    struct Case
    {
        const char* what;
        void (*edit)(SWFPayload& p);
        const char* line;
    };
    const Case cases[] = {
        {"a fill triangle past the vertices",
         [](SWFPayload& p) { p.items[0].groups[0].meshes[0].fillTriangles[4] = 4; }, "shape 0 has triangle"},
        {"a fill fringe edge past the offsets",
         [](SWFPayload& p)
         {
             auto& m = p.items[0].groups[0].meshes[0];
             m.fillFringeOffsets.resize(4);
             m.fillFringeEdges = {0, 3};
         },
         "shape 0 has triangle"},
        {"a line triangle past the line vertices",
         [](SWFPayload& p) { p.items[0].groups[0].meshes[0].lineTriangles = {0, 1, 3}; }, "shape 0 has triangle"},
        {"an edge past the vertices", [](SWFPayload& p) { p.items[0].groups[0].meshes[0].edges = {0, 9}; },
         "shape 0 has triangle"},
        {"a palette index past the palette",
         [](SWFPayload& p)
         {
             datafile::SWFItemData b;
             b.type = 2;
             b.bitmapKind = 5;
             b.width = 2;
             b.height = 1;
             b.dataA = {0, 2, 0, 0};
             b.palette = {1, 2, 3, 4, 5, 6, 7, 8};
             p.items.push_back(b);
         },
         "bitmap 0 (kind 5) does not decode"},
        {"raw pixels shorter than the size",
         [](SWFPayload& p)
         {
             datafile::SWFItemData b;
             b.type = 2;
             b.bitmapKind = 7;
             b.width = 2;
             b.height = 2;
             b.dataA = std::vector<uint8_t>(12, 0xFF);
             p.items.push_back(b);
         },
         "bitmap 0 (kind 7) does not decode"},
        {"an inflated alpha plane shorter than the pixels",
         [](SWFPayload& p)
         {
             datafile::SWFItemData b;
             b.type = 2;
             b.bitmapKind = 2;
             b.dataA = datafile::EncodeJPEG(std::vector<uint8_t>(16, 0x40), 2, 2, 3);
             b.dataB = datafile::VectorDeflate({1, 2, 3});
             p.items.push_back(b);
         },
         "bitmap 0 (kind 2) does not decode"},
        {"a frame index past the frames",
         [](SWFPayload& p)
         {
             p.version = 8;
             datafile::SWFItemData b;
             b.type = 2;
             b.id = 4;
             b.frameIndex = 0;
             p.items.push_back(b);
         },
         "bitmap 4 names frame 0 of 0"},
        {"a gradient frame index past the frames",
         [](SWFPayload& p)
         {
             p.version = 8;
             p.items[0].groups[0].fills.push_back(datafile::VectorGradientFill(0, 3, {{0, 1}}));
         },
         "a gradient names frame 3 of 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWFPayload p = VectorOneShape(6);
        c.edit(p);
        ConsoleCapture console;
        CSprite* s = NewSprite("spr_checked");
        ASSERT_TRUE(LoadSWF(s, datafile::SWFPayloadBytes(p)));
        EXPECT_NE(console.Text().find(std::string("Vector sprite spr_checked: ") + c.line), std::string::npos)
            << console.Text();
        EXPECT_EQ(s->vectorData->swfTimeline->frames.size(), 1u);
    }
    // What fits decodes: a palette, a JPEG with its alpha plane, and a JPEG split into the shared
    // tables and the image (the end and start markers between them fall away).
    const std::vector<uint8_t> jpeg = datafile::EncodeJPEG(std::vector<uint8_t>(4 * 3 * 2, 0x40), 3, 2, 3);
    size_t scan = 2;
    while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA))
        scan += 2 + (static_cast<size_t>(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
    ASSERT_LT(scan, jpeg.size());
    SWFPayload p = VectorOneShape(6);
    p.jpegTables.assign(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan));
    p.jpegTables.insert(p.jpegTables.end(), {0xFF, 0xD9});
    datafile::SWFItemData b;
    b.type = 2;
    b.bitmapKind = 8;
    b.width = 2;
    b.height = 2;
    b.dataA = {1, 0, 0, 0, 0, 1, 0, 0};
    b.palette = {1, 2, 3, 4, 5, 6, 7, 8};
    datafile::SWFItemData alpha = b;
    alpha.bitmapKind = 2;
    alpha.dataA = datafile::EncodeJPEG(std::vector<uint8_t>(16, 0x40), 2, 2, 3);
    alpha.dataB = datafile::VectorDeflate({0, 64, 128, 255});
    datafile::SWFItemData split = b;
    split.bitmapKind = 0;
    split.dataA = {0xFF, 0xD8};
    split.dataA.insert(split.dataA.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan), jpeg.end());
    p.items.insert(p.items.end(), {b, alpha, split});
    ConsoleCapture console;
    CSprite* s = NewSprite("spr_bitmaps");
    ASSERT_TRUE(LoadSWF(s, datafile::SWFPayloadBytes(p)));
    EXPECT_EQ(console.Text(), "");
    const int32_t widths[] = {2, 2, 3};
    for (size_t i = 1; i <= 3; ++i)
    {
        const SWFItem* item = s->vectorData->swfItems.at(i);
        EXPECT_EQ(item->type, SWF_ITEM_BITMAP) << i;
        EXPECT_EQ(item->width, widths[i - 1]) << i;
        EXPECT_GE(item->texture, 0) << i;
    }
}
} // namespace
