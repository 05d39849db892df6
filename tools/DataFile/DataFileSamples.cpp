#include "DataFileSamples.h"

#include "DataFileWriter.h"
#include "ImageEncoders.h"
#include "VectorPayload.h"

namespace datafile
{
namespace
{
Gen8Header Header()
{
    Gen8Header h;
    h.configName = "Default";
    h.projectName = "Sample";
    h.displayName = "Sample Game";
    h.gameId = 1234;
    h.roomOrder = {0, 1};
    return h;
}

// A writer of format `version` with the header written.
Writer Headed(uint8_t version)
{
    Writer w(version);
    w.GEN8(Header());
    return w;
}

Action Code(int32_t index)
{
    Action a;
    a.codeIndex = index;
    return a;
}

// Every chunk the writer knows, in the default order, with references between them.
std::vector<uint8_t> Complete(uint8_t version)
{
    Writer w(version);
    Label step = w.NewLabel();
    GameFile g;
    g.header = Header();
    g.options = OptionsChunk{};
    g.options->constants = {{"@@SleepMargin", "4"}, {"@@DrawColour", "0xFF0000"}, {"LEVEL", "3"}};
    g.languages = LanguageChunk{{}, {"title", "start"}, {{"English", "GB", {"Title", "Start"}}}};
    g.features = std::vector<std::string>{"feature_a", "feature_b"};
    g.code = std::vector<CodeEntry>{
        {"qfl_Script_main", {0, 0, 0, 0x14, 0, 0, 0, 0}, step, 0, std::nullopt, 0},
        {"qfl_Object_o_player_Step_0", {0, 0, 0, 0x15}, {}, 0, std::nullopt, 0},
    };
    if (version > 14) g.code->push_back({"qfl_Script_inner", {}, {}, 0, 0, 4});
    g.variables = VariableChunk{1, 2, 3, {{"score", -5, 0, 1, Ref::To(step), {}}}, true};
    g.scripts = std::vector<std::optional<ScriptRecord>>{ScriptRecord{"main", 0}, std::nullopt};
    g.functions = std::vector<FunctionRecord>{{"show_debug_message", 1, Ref::To(step, 4), {}}};
    g.globalInit = std::vector<uint32_t>{0};
    ObjectEntry player;
    player.name = "o_player";
    player.vertices = {{0, 0}, {16, 0}, {16, 16}};
    player.events = {{{0, {Code(1)}}}, {}, {}, {{0, {Code(1)}}}};
    g.objects = std::vector<std::optional<ObjectEntry>>{player, std::nullopt};
    g.timelines = std::vector<std::optional<TimelineEntry>>{TimelineEntry{"tl_intro", {{10, {Code(0)}}}}};
    g.gameEnd = std::vector<int32_t>{0};
    WriteGame(w, g);
    return w.Finish();
}

std::vector<uint8_t> HeaderOnly(uint8_t version)
{
    return Headed(version).Finish();
}

// Two rooms: one with a layer of every type (effect rows, all five asset lists, a packed tilemap),
// an instance and a view; one of an older entry version without layers.
std::vector<uint8_t> Rooms()
{
    Writer w = Headed(17);
    RoomEntry level;
    level.name = "rm_level";
    level.flags = 0x30001;
    level.views = {RoomView{}};
    level.instances = {RoomInstance{}};
    level.sequences = {0};
    RoomLayer background;
    background.name = "Background";
    background.id = 1;
    background.depth = 300;
    background.effectType = "_filter_tint";
    background.params = {{1, "g_Colour", "#FF8000FF"}, {0, "g_Amount", "0.5"}, {2, "g_Tex", "noise.png"}};
    RoomLayer instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.type = 2;
    instances.instances = {0};
    RoomLayer assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.type = 3;
    assets.assets.tiles = std::vector<RoomLegacyTile>{RoomLegacyTile{}};
    assets.assets.sprites = std::vector<RoomSprite>{RoomSprite{"spr", 0}};
    assets.assets.sequences = std::vector<RoomSequence>{RoomSequence{"seq", 0}};
    assets.assets.particles = std::vector<RoomParticle>{RoomParticle{"ps", 0}};
    RoomText text;
    text.name = "txt";
    text.text = "Hello";
    assets.assets.texts = std::vector<RoomText>{text};
    RoomLayer tiles;
    tiles.name = "Tiles";
    tiles.id = 4;
    tiles.type = 4;
    tiles.tilemap = {0, 4, 2, PackTiles({1, 1, 1, 1, 2, 3, 4, 5})};
    RoomLayer effect;
    effect.name = "Effect";
    effect.id = 5;
    effect.type = 6;
    effect.effectType = "_filter_blur";
    level.layers = {background, instances, assets, tiles, effect};
    RoomEntry old;
    old.name = "rm_old";
    old.flags = 0x10000;
    w.ROOM({level, old});
    return w.Finish();
}

std::vector<uint8_t> OddChunks()
{
    Writer w = Headed(17);
    w.RawChunk("DAFL", std::vector<uint8_t>{1, 2, 3, 4});
    w.RawChunk("EMPT", {});
    w.RawChunk("NINE", std::vector<uint8_t>{0, 0, 0, 0});
    w.RawChunk("ZZZZ", std::vector<uint8_t>{9, 9});
    w.GLOB({});
    return w.Finish();
}
// Texture pages of every image kind, an external page and items pointing at them.
std::vector<uint8_t> Textures()
{
    Writer w = Headed(17);
    const std::vector<uint8_t> pixels = GradientRGBA(4, 4);
    std::vector<TextureEntry> pages;
    for (std::vector<uint8_t> image :
         {EncodePNG(pixels, 4, 4), EncodeQOI(pixels, 4, 4), PackQOI(EncodeQOI(pixels, 4, 4)),
          EncodeJPEG(pixels, 4, 4, 3), MakeRawImage(4, 4, 0, pixels), EncodeASTC(pixels, 4, 4, 4, 4)})
    {
        TextureEntry e;
        e.image = image;
        e.flags = 1;
        pages.push_back(e);
    }
    TextureEntry external;
    external.external = true;
    external.width = 64;
    external.height = 32;
    pages.push_back(external);
    std::vector<TexturePageItem> items(3);
    items[1].page = 6;
    items[2].page = 9; // no such entry
    w.TPAG(items);
    w.TXTR(pages);
    return w.Finish();
}

// Texture groups (a default, a dynamic, an internal one) and embedded images over the items.
std::vector<uint8_t> TextureGroups()
{
    Writer w = Headed(17);
    TextureEntry inside;
    inside.image = EncodePNG(GradientRGBA(4, 4), 4, 4);
    TextureEntry external;
    external.external = true;
    external.width = 16;
    external.height = 16;
    external.fileNumber = 3;
    TextureGroupEntry level{"level", "tex", ".png", 1, {1, 7}, {0}, {}, {2}};
    TextureGroupEntry plain{"Default", std::nullopt, std::nullopt, 0, {0}, {}, {1}, {}};
    TextureGroupEntry internal{"__KQ__embedded", "", ".png", 0, {0}, {}, {}, {}};
    w.TGIN({level, plain, internal});
    w.EMBI({{"fallbacktexture", w.ItemRef(0)}, {"pt_shape_disk", w.ItemRef(1)}, {std::nullopt, Ref::None()}});
    std::vector<TexturePageItem> items(2);
    items[1].page = 1;
    w.TPAG(items);
    w.TXTR({inside, external});
    return w.Finish();
}

// Shader slots: a plain entry, an empty slot, an extended entry with precompiled blocks, one of
// block version 0 and one without a fragment source.
std::vector<uint8_t> Shaders()
{
    Writer w = Headed(17);
    ShaderEntry plain;
    plain.name = "sh_plain";
    plain.vertex = "attribute vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
    plain.fragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    plain.attributes = {"in_Position", "in_Colour"};
    ShaderEntry extended = plain;
    extended.name = "sh_extended";
    extended.extended = true;
    extended.blocks[0] = {1, 2, 3, 4};
    extended.blocks[2] = {5, 6};
    ShaderEntry version0 = plain;
    version0.name = "sh_version0";
    version0.extended = true;
    version0.blockVersion = 0;
    ShaderEntry empty = plain;
    empty.name = "sh_empty";
    empty.fragment = "";
    w.SHDR({plain, std::nullopt, extended, version0, empty});
    return w.Finish();
}
// Filter and effect definitions: a filter with parameters of every type, an effect, an empty slot,
// an entry without a description, one whose description is not JSON and a nameless filter.
std::vector<uint8_t> EffectDefinitions()
{
    Writer w = Headed(17);
    const std::string filter =
        R"({"name":"_filter_glow","type":"filter","parameters":[)"
        R"({"name":"g_Strength","type":"float","elements":1,"default":0.5,"convertValueToTimeModulated":1},)"
        R"({"name":"g_Tint","type":"float","elements":2,"arraysize":3,"defaults":[1,2,3,4],"min":0,"max":[9]},)"
        R"({"name":"g_On","type":"bool","elements":1,"default":true},)"
        R"({"name":"g_Noise","type":"sampler","elements":1,"default":"spr_noise","options":"repeat|filter"},)"
        R"(7]})";
    w.FEDS({EffectDefinitionEntry{"_filter_glow", filter},
            EffectDefinitionEntry{"_effect_wave", R"({"name":"_effect_wave","type":"effect"})"}, std::nullopt,
            EffectDefinitionEntry{"no_text", std::nullopt}, EffectDefinitionEntry{"bad_json", "{\"name\":"},
            EffectDefinitionEntry{"nameless", R"({"type":"filter"})"}});
    return w.Finish();
}
// Sounds, audio groups and group 0's audio data: a plain sound, an empty slot, a streamed sound
// with its file name, a nameless one; two groups and an empty group slot; two audio entries and an
// empty one. Its audio chunk laid out alone is also a group file.
std::vector<uint8_t> Sounds()
{
    Writer w = Headed(17);
    w.AGRP({AudioGroupEntry{"audiogroup_default"}, std::nullopt, AudioGroupEntry{"music"}});
    w.SOND({SoundEntry{"snd_hit", 101, std::nullopt, 0.5f, 0, 0, 0.25f}, std::nullopt,
            SoundEntry{"snd_theme", 100, "Music/Theme.ogg", 1.0f, 2, 0, 60.0f},
            SoundEntry{std::nullopt, 102, std::nullopt, 1.0f, 0, 1, 1.0f}});
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    w.AUDO({wave, std::nullopt, std::vector<uint8_t>{1, 2, 3}});
    return w.Finish();
}
// Sprites of every entry form: legacy (both count places), bitmap versions 1 to 3 with masks, a
// sequence and a nine-slice block, an empty slot, a skeleton, a vector entry and an unknown type.
std::vector<uint8_t> Sprites()
{
    Writer w = Headed(17);
    w.TPAG(std::vector<TexturePageItem>(3));
    SpriteEntry legacy;
    legacy.name = "spr_legacy";
    legacy.legacy = true;
    legacy.frames = {w.ItemRef(0), Ref::None()};
    SpriteEntry legacy60 = legacy;
    legacy60.name = "spr_legacy60";
    legacy60.legacyCountAt60 = true;
    SpriteEntry masked;
    masked.name = "spr_masked";
    masked.width = 16;
    masked.height = 8;
    masked.bboxRight = 8;
    masked.bboxBottom = 3;
    masked.frames = {w.ItemRef(0), w.ItemRef(1)};
    masked.masks = {std::vector<uint8_t>(8, 0xF0), std::vector<uint8_t>(8, 0x0F)};
    masked.sequence = std::vector<uint8_t>(16, 0);
    masked.nineSlice = std::array<int32_t, 10>{2, 2, 2, 2, 1, 0, 1, 2, 3, 4};
    SpriteEntry v1 = masked;
    v1.name = "spr_v1";
    v1.version = 1;
    SpriteEntry skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.type = 2;
    skeleton.frames = {w.ItemRef(2)};
    skeleton.skeletonJson = "{}";
    skeleton.skeletonAtlas = "page.png\n";
    skeleton.skeletonPages = 1;
    skeleton.skeletonPageRecords = {{16, 16, 0}};
    SpriteEntry vector;
    vector.name = "spr_vector";
    vector.type = 3;
    vector.vectorVersion = 1;
    vector.frames = {w.ItemRef(1)};
    vector.vectorPayload = {1, 2, 3, 4};
    SpriteEntry unknown;
    unknown.name = "spr_unknown";
    unknown.type = 9;
    w.SPRT({legacy, legacy60, masked, std::nullopt, v1, skeleton, vector, unknown});
    return w.Finish();
}

// Vector sprites: an SWF entry of format 8 (a frame-entry bitmap, raw, palette and PNG bitmaps,
// a shape of solid, gradient and bitmap fills with lines and fringes, two frames with a clip layer,
// masks), a version 4 payload without its version word, and an SVG entry with masks.
std::vector<uint8_t> VectorSprites()
{
    Writer w = Headed(17);
    w.TPAG(std::vector<TexturePageItem>(2));
    SWFPayload swf;
    swf.version = 8;
    swf.jpegTables = {0xFF, 0xD8, 0xFF, 0xD9};
    SWFItemData frameBitmap;
    frameBitmap.type = 2;
    frameBitmap.id = 3;
    frameBitmap.frameIndex = 1;
    VectorMeshData mesh = VectorRectangleMesh(0, 0, 400, 200);
    mesh.lineStyle = 0;
    mesh.lineVertices = {0, 0, 40, 0, 0, 40};
    mesh.lineTriangles = {0, 1, 2};
    mesh.lineFringeEdges = {0, 1};
    mesh.lineFringeOffsets = {0, -1, 0, -1, -1, 0};
    VectorMeshData second = mesh;
    second.fillStyle = 1;
    VectorMeshData third = mesh;
    third.fillStyle = 2;
    third.vertexCountFlag = 0x80000000u;
    SWFItemData shape;
    shape.id = 4;
    shape.groups = {VectorGroup{{VectorSolidFill(0xFF0000FF), VectorGradientFill(1, -1, {{0, 0xFF0000FF}, {255, 0x00FF0000}}),
                                 VectorBitmapFill(3, 1, kVectorIdentity)},
                                {0xFF00FF00},
                                {mesh, second, third}}};
    swf.items = {frameBitmap, shape};
    swf.bounds = {0, 400, 0, 200};
    SWFObjectData clip;
    clip.item = 1;
    clip.depth = 1;
    clip.clipDepth = 3;
    SWFObjectData body;
    body.item = 1;
    body.depth = 2;
    body.add = {1, 2, 3, 4};
    swf.frames = {SWFFrameData{{0, 400, 0, 200}, {clip, body}}, SWFFrameData{{0, 20, 0, 20}, {body}}};
    swf.maskWidth = 20;
    swf.maskHeight = 10;
    swf.masks = {VectorMaskRuns(std::vector<bool>(24 * 10, true)), {0x85, 0x7F, 0x01}};
    SpriteEntry a;
    a.name = "spr_swf";
    a.type = 1;
    a.vectorVersion = 8;
    a.frames = {w.ItemRef(0), w.ItemRef(1)};
    a.bboxRight = 19;
    a.bboxBottom = 9;
    a.vectorPayload = SWFPayloadBytes(swf);

    SWFPayload old;
    old.versionWord = false;
    SWFItemData raw;
    raw.type = 2;
    raw.id = 1;
    raw.bitmapKind = 6;
    raw.width = raw.height = 2;
    raw.dataA.assign(16, 0x80);
    SWFItemData palette = raw;
    palette.id = 2;
    palette.bitmapKind = 5;
    palette.dataA = {0, 1, 0, 0, 1, 0, 0, 0};
    palette.palette = {1, 2, 3, 4, 5, 6, 7, 8};
    SWFItemData png = raw;
    png.id = 5;
    png.bitmapKind = 3;
    png.dataA = EncodePNG(std::vector<uint8_t>(16, 0xFF), 2, 2);
    SWFItemData oldShape;
    oldShape.id = 6;
    oldShape.groups = {VectorGroup{{VectorBitmapFill(1, 0, kVectorIdentity)}, {}, {VectorRectangleMesh(0, 0, 40, 40)}}};
    SWFItemData jpeg = raw;
    jpeg.id = 7;
    jpeg.bitmapKind = 2;
    jpeg.dataA = EncodeJPEG(std::vector<uint8_t>(16, 0x40), 2, 2, 3);
    jpeg.dataB = VectorDeflate({0, 64, 128, 255});
    old.items = {raw, palette, png, jpeg, oldShape};
    old.bounds = {0, 40, 0, 40};
    SWFObjectData shown;
    shown.item = 4;
    old.frames = {SWFFrameData{{0, 40, 0, 40}, {shown}}};
    SpriteEntry b;
    b.name = "spr_swf_old";
    b.type = 1;
    b.vectorPayload = SWFPayloadBytes(old);

    SVGPayload svg;
    svg.bounds = {0, 16, 0, 8};
    svg.groups = {VectorGroup{{VectorSolidFill(0xFFFFFFFF), VectorGradientFill(0, 0, {{0, 0xFF000000}}),
                               VectorBitmapFill(1, 0, kVectorIdentity)},
                              {0xFF0000FF},
                              {VectorRectangleMesh(0, 0, 16, 8), second}}};
    svg.maskWidth = 16;
    svg.maskHeight = 8;
    svg.masks = {{0xFF, 0xFF, 0x80}};
    SpriteEntry c;
    c.name = "spr_svg";
    c.type = 3;
    c.vectorVersion = 1;
    c.frames = {w.ItemRef(0)};
    c.bboxRight = 15;
    c.bboxBottom = 7;
    c.vectorPayload = SVGPayloadBytes(svg);
    w.SPRT({a, b, c});
    return w.Finish();
}
// Tilesets: a version-1 entry without tile data, an empty slot, an animated tileset with its tile
// table and collision sprite, and one whose texture item is missing.
std::vector<uint8_t> Tilesets()
{
    Writer w = Headed(17);
    w.TPAG(std::vector<TexturePageItem>(1));
    TilesetEntry old;
    old.name = "ts_old";
    old.version = 1;
    old.textureItem = w.ItemRef(0);
    TilesetEntry animated;
    animated.name = "ts_animated";
    animated.textureItem = w.ItemRef(0);
    animated.tileWidth = 8;
    animated.tileHeight = 8;
    animated.separatorX = 1;
    animated.columns = 4;
    animated.frameCount = 2;
    animated.tileCount = 4;
    animated.collisionSprite = 0;
    animated.frameLength = 100000;
    animated.tiles = {0, 0, 1, 2, 2, 3, 3, 1};
    TilesetEntry bare;
    bare.name = "ts_bare";
    bare.tiles = {0};
    SpriteEntry sprite;
    sprite.name = "spr_tiles";
    sprite.width = 32;
    sprite.height = 8;
    sprite.bboxRight = 31;
    sprite.bboxBottom = 7;
    sprite.frames = {w.ItemRef(0)};
    sprite.masks = {std::vector<uint8_t>(32, 0xF0)};
    w.SPRT({sprite});
    w.BGND({old, std::nullopt, animated, bare});
    return w.Finish();
}
// Fonts in the layout of format `version` (an empty slot, glyphs with kerning, a texture item) and
// asset tags (names shared, an asset naming its tags at copies of its own).
std::vector<uint8_t> FontsAndTags(uint8_t version)
{
    Writer w = Headed(version);
    w.TPAG(std::vector<TexturePageItem>(1));
    FontEntry font;
    font.name = "fnt_sample";
    font.fontName = "Sample Sans";
    font.size = -11.0f;
    font.range = 32u | (3u << 24);
    font.textureItem = w.ItemRef(0);
    font.sdfSpread = version > 16 ? 4 : 0;
    font.glyphs = {FontGlyphEntry{'A', 0, 0, 7, 9, 8, 0, 0, {}, std::nullopt},
                   FontGlyphEntry{'V', 8, 0, 7, 9, 8, 0, 0, {{'A', -2}}, std::nullopt},
                   FontGlyphEntry{0x25AF, 16, 0, 6, 9, 7, 1, 0, {}, std::nullopt}};
    FontEntry empty;
    empty.name = "fnt_empty";
    w.FONT({font, std::nullopt, empty});
    TagsChunk tags;
    tags.tags = {"enemy", "boss"};
    tags.assets = {TaggedAsset{(1u << 24) | 3u, {"enemy"}, false}, TaggedAsset{(6u << 24) | 0u, {"boss", "enemy"}, true}};
    w.TAGS(tags);
    return w.Finish();
}
// Two packages (one of them the maker's) with a script file and a callable file, and an empty slot.
std::vector<uint8_t> Extensions()
{
    Writer w = Headed(17);
    const auto function = [](const char* name, int32_t id, const char* external, std::vector<int32_t> types)
    {
        ExtensionFunctionEntry f;
        f.name = name;
        f.id = id;
        f.externalName = external;
        f.argTypes = std::move(types);
        return f;
    };
    ExtensionFileEntry callable;
    callable.fileName = "ext.ext";
    callable.initFunction = "ext_init";
    callable.functions = {function("ext_init", 1, "Ext_Init", {}), function("ext_submit", 3, "Ext_Submit", {1, 2}),
                          std::nullopt};
    ExtensionFileEntry script;
    script.fileName = "ext.qfl";
    script.kind = 5;
    script.functions = {function("ext_script", 2, "ext_script", {})};
    ExtensionPackageEntry game;
    game.makerTag = "temp1";
    game.name = "ExtSample";
    game.version = "1.0.0";
    game.className = "ExtSampleClass";
    game.files = {callable, script, std::nullopt};
    ExtensionOptionEntry rate, on;
    rate.name = "rate";
    rate.value = "Mi41";
    rate.type = 1;
    on.name = "on";
    on.value = "VHJ1ZQ==";
    on.type = 0;
    game.options = {rate, on};
    ExtensionFileEntry makerFile;
    makerFile.fileName = "maker.ext";
    makerFile.functions = {function("maker_fn", 9000, "Maker_Fn", {2})};
    ExtensionPackageEntry maker;
    maker.makerTag = "KelquoGames";
    maker.name = "Maker";
    maker.files = {makerFile};
    w.EXTN({game, std::nullopt, maker});
    return w.Finish();
}
// Asset emitters (one slot empty) and particle-system assets (one slot empty, one index out of range).
std::vector<uint8_t> Particles()
{
    Writer w = Headed(17);
    ParticleEmitterEntry stream;
    stream.name = "em_sparks";
    stream.regionWidth = stream.regionHeight = 32;
    stream.colours[0] = 0x800000FFu;
    stream.deathType = 2;
    stream.deathNumber = -3;
    ParticleEmitterEntry burst;
    burst.name = "em_burst";
    burst.mode = 1;
    burst.number = 2.5f;
    burst.delayMin = 2;
    burst.delayMax = 5;
    burst.shape = 1;
    burst.distribution = 2;
    w.PSEM({stream, std::nullopt, burst});
    ParticleSystemEntry system;
    system.name = "ps_sample";
    system.emitters = {0, 2, 7};
    system.globalSpace = 1;
    w.PSYS({system, std::nullopt, ParticleSystemEntry{}});
    return w.Finish();
}
// Animation curves: one channel of each type, a curve with two channels, an empty slot, a curve
// and a channel without names, Bézier handles, and a channel without points.
std::vector<uint8_t> AnimationCurves()
{
    Writer w = Headed(17);
    CurveChannelEntry linear{"x", 0, 16, {{0, 0}, {0.5f, 1}, {1, 0}}};
    CurveChannelEntry smooth{"y", 1, 8, {{0, 0}, {0.25f, -3}, {1, 2}}};
    CurveChannelEntry bezier{std::nullopt, 2, 4, {{0, 0, 0, 0, 0.2f, 0.5f}, {1, 1, -0.2f, -0.5f, 0, 0}}};
    CurveChannelEntry empty{"none", 0, 16, {}};
    w.ACRV({CurveEntry{"ac_ease", {linear, smooth}}, std::nullopt, CurveEntry{std::nullopt, {bezier}},
            CurveEntry{"ac_empty", {empty}}});
    return w.Finish();
}
// Paths: an empty slot, a straight closed path, a smooth open one, a precision beyond the range and
// a path without points or name.
std::vector<uint8_t> Paths()
{
    Writer w = Headed(17);
    PathEntry straight{"pth_line", 0, 1, 4, {{0, 0, 100}, {100, 0, 100}}};
    PathEntry smooth{"pth_curve", 1, 0, 4, {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}}};
    PathEntry deep{"pth_deep", 1, 1, 20, {{0, 0, 100}, {64, 0, 100}, {64, 64, 100}, {0, 64, 100}}};
    w.PATH({std::nullopt, straight, smooth, deep, PathEntry{std::nullopt, 0, 0, 4, {}}});
    return w.Finish();
}

// Sequences: every keyframe kind on its own track, a group with children, a link attribute, the
// hidden and disabled attributes, an owned curve, an embedded curve, message events, an event
// function, a moment, an empty slot, and a sprite whose own sequence names its frames.
std::vector<uint8_t> Sequences()
{
    Writer w = Headed(17);
    CurveEntry curve{"ac_owned", {CurveChannelEntry{"v", 0, 16, {{0, 0}, {1, 1}}}}};
    auto key = [](float at, float length, std::vector<SequenceChannelEntry> channels)
    {
        SequenceKeyframeEntry k;
        k.key = at;
        k.length = length;
        k.channels = std::move(channels);
        return k;
    };
    SequenceEntry s;
    s.name = "seq_sample";
    s.loopmode = 1;
    s.length = 60;
    s.xorigin = 4;
    s.yorigin = -2;
    s.messageEvents = {key(59.9999f, 3, {SequenceMessageChannel(0, {"go", std::nullopt})})};
    SequenceTrackEntry group = SequenceTrackOf("GroupTrack", "group");
    group.attributes = {{1, std::nullopt}, {2, std::nullopt}, {7, std::nullopt}};
    group.children = {
        SequenceTrackOf("GraphicTrack", "sprite", {key(0, 10, {SequenceIntChannel(0, {3})})}),
        SequenceTrackOf("InstanceTrack", "instance", {key(5, 5, {SequenceIntChannel(0, {1})})})};
    SequenceTrackEntry real = SequenceTrackOf(
        "RealTrack", "posx",
        {key(0, 30, {SequenceRealChannel(0, 2.5f, 0)}), key(30, 30, {SequenceRealChannel(0, 1, -1, curve)})});
    real.resources = {SequenceResourceEntry{}, SequenceResourceEntry{"Other", std::nullopt}};
    real.resources[0].curve = curve;
    SequenceTrackEntry linked =
        SequenceTrackOf("RealTrack", "linked", {key(12, 1, {SequenceRealChannel(1, 7)})});
    linked.attributes = {{0, 2}};
    SequenceChannelEntry text{0,
                              {SequenceField::Text("hello"), SequenceField::Int(1),
                               SequenceField::Int(0x0102), SequenceField::Int(-1)},
                              std::nullopt};
    SequenceChannelEntry colour{
        0, {SequenceField::Word(0xFF00FF00u), SequenceField::Int(0), SequenceField::Int(-1)}, std::nullopt};
    s.tracks = {group,
                real,
                linked,
                SequenceTrackOf("ParticleTrack", "ps", {key(1, 2, {SequenceIntChannel(0, {0})})}),
                SequenceTrackOf("SequenceTrack", "nested", {key(0, 5, {SequenceIntChannel(0, {0})})}),
                SequenceTrackOf("AudioTrack", "sound", {key(0, 20, {SequenceIntChannel(0, {0, -1, 1})})}),
                SequenceTrackOf("TextTrack", "text", {key(0, 20, {text})}),
                SequenceTrackOf("ColourTrack", "colour", {key(0, 20, {colour})}),
                SequenceTrackOf("StringTrack", "string",
                                {key(0, 20, {{0, {SequenceField::Text("s")}, std::nullopt}})}),
                SequenceTrackOf("BoolTrack", "flag", {key(0, 20, {SequenceIntChannel(0, {1})})}),
                SequenceTrackOf("SpriteFramesTrack", "frames", {key(0, 1, {SequenceIntChannel(0, {0})})}),
                SequenceTrackOf("ClipMaskTrack", "mask")};
    SequenceTrackEntry audio = SequenceTrackOf("AudioTrack", "bus");
    audio.children = {
        SequenceTrackOf("AudioEffectTrack", "gain", {key(0, 60, {SequenceRealChannel(0, 0.5f)})})};
    s.tracks.push_back(audio);
    s.eventFunctions = {{0, "scr_begin"}, {7, "scr_other"}, {3, std::nullopt}};
    s.moments = {key(10, 1, {SequenceMomentChannel(0, {"scr_moment"})})};
    w.SEQN({s, std::nullopt, SequenceEntry{}});
    SpriteEntry sprite;
    sprite.name = "spr_sequenced";
    SequenceEntry own;
    own.length = 2;
    own.xorigin = 3;
    own.tracks = {
        SequenceTrackOf("SpriteFramesTrack", "frames",
                        {key(0, 1, {SequenceIntChannel(0, {0})}), key(1, 1, {SequenceIntChannel(0, {0})})})};
    sprite.sequenceRecord = own;
    w.SPRT({sprite});
    return w.Finish();
}
} // namespace

std::vector<SampleFile> SampleFiles()
{
    return {
        {"complete_v17", Complete(17)},
        {"complete_v14", Complete(14)},
        {"complete_v8", Complete(8)},
        {"header_v7", HeaderOnly(7)},
        {"header_v10", HeaderOnly(10)},
        {"header_v13", HeaderOnly(13)},
        {"odd_chunks", OddChunks()},
        {"rooms", Rooms()},
        {"textures", Textures()},
        {"texture_groups", TextureGroups()},
        {"shaders", Shaders()},
        {"effect_definitions", EffectDefinitions()},
        {"sounds", Sounds()},
        {"audio_group", AudioGroupFile({std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0}, std::nullopt})},
        {"sprites", Sprites()},
        {"tilesets", Tilesets()},
        {"vector_sprites", VectorSprites()},
        {"fonts_tags_v17", FontsAndTags(17)},
        {"fonts_tags_v16", FontsAndTags(16)},
        {"extensions", Extensions()},
        {"particles", Particles()},
        {"animation_curves", AnimationCurves()},
        {"paths", Paths()},
        {"sequences", Sequences()},
    };
}
} // namespace datafile
