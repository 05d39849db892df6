// Writes game data files: the FORM container, chunks written in the order they are asked for, a
// string pool, and references (u32 file offsets) resolved when the file is finished.
//
// Typed builders lay out the records of the chunks the engine reads (GEN8, STRG, VARI, CODE, FUNC,
// SCPT, GLOB, QFEN, FEAT, OPTN, LANG, OBJT, TMLN, ROOM) from plain structs; the raw chunk interface
// writes anything else, including malformed data on purpose (a wrong FORM size, a declared chunk
// size that differs from the body, any tag, patched words), so that readers' error paths can be
// tested. Misuse of the writer itself (an unplaced label, a tag that is not 4 bytes, a chunk left
// open) throws std::logic_error.
//
// Strings: the pool holds records {u32 length, bytes, NUL}; a string reference is the offset of the
// first byte of text, so the length word is the 4 bytes before it; 0 is no string. The STRG chunk
// holds the pool: u32 count, count references to the string records (their length words), then
// the records.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datafile
{
// A place in the file, known once it is placed (Writer::Place); references to it are resolved
// when the file is finished.
struct Label
{
    int32_t id = -1;
    bool Valid() const { return id >= 0; }
};

// A u32 reference field: none (0), a label plus a byte distance, a pooled string (the offset of
// its first character), or a raw value written as given.
struct Ref
{
    enum class Kind
    {
        None,
        Label,
        String,
        Raw,
    };
    Kind kind = Kind::None;
    Label label;
    int64_t addend = 0;
    uint32_t index = 0; // String: the pool index
    uint32_t raw = 0;

    static Ref None() { return {}; }
    static Ref To(Label l, int64_t addend = 0)
    {
        Ref r;
        r.kind = Kind::Label;
        r.label = l;
        r.addend = addend;
        return r;
    }
    static Ref ToString(uint32_t poolIndex)
    {
        Ref r;
        r.kind = Kind::String;
        r.index = poolIndex;
        return r;
    }
    static Ref Raw(uint32_t value)
    {
        Ref r;
        r.kind = Kind::Raw;
        r.raw = value;
        return r;
    }
};

// Where a chunk ended up in the file.
struct ChunkInfo
{
    std::string tag;
    uint32_t headerOffset = 0; // offset of the tag
    uint32_t bodyOffset = 0;   // offset of the body
    uint32_t size = 0;         // bytes of body written
    uint32_t declaredSize = 0; // the size word written
};

// GEN8: fields are written as the writer's format version V has them.
struct Gen8Header
{
    uint8_t noDebug = 0;
    std::optional<std::string> configName;
    uint32_t firstInstanceId = 100000;
    uint32_t secondIdCounter = 0;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> guid{};
    std::optional<std::string> projectName;
    uint32_t windowWidth = 800;             // V >= 8
    uint32_t windowHeight = 480;            // V >= 8
    uint32_t optionFlags = 2;               // V >= 8
    uint64_t buildTimestamp = 0;            // V >= 8
    std::optional<std::string> displayName; // V >= 10
    uint64_t featureMask = 0;               // V >= 12
    uint32_t debuggerPort = 6502;           // V >= 14
    std::vector<uint32_t> roomOrder;
    float gameSpeed = 60.0f; // V >= 14
    // Fields the engine reads but does not use.
    uint32_t field72 = 0;                 // V >= 8
    std::array<uint8_t, 16> field76{};    // V >= 8
    uint64_t field104 = 0;                // V >= 11
    uint32_t field120 = 0;                // V >= 13
    std::array<uint64_t, 5> afterRooms{}; // V >= 14
};

// A reference site: the instruction word `offset` bytes into the byte code placed at `code`
// (CodeEntry::at); the operand word that names the variable or function is the word after it.
struct Site
{
    Label code;
    uint32_t offset = 0;
};

// VARI. The new format (V > 14) writes the three counts and 20-byte records; the old format
// 12-byte records {name, site count, first site}.
struct VariableRecord
{
    std::optional<std::string> name;
    int32_t instanceKind = -1;
    int32_t variableId = 0;
    uint32_t siteCount = 0;
    Ref firstSite; // file offset of the first site's instruction word
    // When given, these replace siteCount and firstSite, and each site's operand word gets the link
    // to the next site in its low bits (new format 28, old format 29, as a signed byte distance
    // between the instruction words; 0 for the last site); the operand's other bits stay.
    std::vector<Site> sites;
};
struct VariableChunk
{
    uint32_t globalCount = 0;
    uint32_t instanceCount = 0;
    uint32_t localCount = 0;
    std::vector<VariableRecord> records;
    // New format: a record with name 0 after the last one (ends the list).
    bool endRecord = false;
};

// CODE. The byte code of every entry that owns it follows the entry records in the chunk body.
struct CodeEntry
{
    std::string name;
    std::vector<uint8_t> bytecode;
    Label at;            // when valid, placed at the first byte of the byte code
    uint32_t field8 = 0; // new format: the word at entry offset 8 (not read by the engine)
    // New format: the byte code lies inside entry `sharesCodeOf`'s, `sharedOffset` bytes in; the
    // entry's own bytes are then not written.
    std::optional<size_t> sharesCodeOf;
    uint32_t sharedOffset = 0;
};

// FUNC. New format: u32 count, then 12-byte records; old format: the records alone.
struct FunctionRecord
{
    std::optional<std::string> name;
    uint32_t siteCount = 0;
    Ref firstSite; // new format: the first site's operand word; old: its instruction word
    // When given, these replace siteCount and firstSite, and each site's whole operand word becomes
    // the signed byte distance to the next site (0 for the last).
    std::vector<Site> sites;
};

// SCPT: an empty slot is nullopt.
struct ScriptRecord
{
    std::optional<std::string> name;
    uint32_t codeIndex = 0;
};

// OPTN.
struct OptionsChunk
{
    bool oldFormat = false;
    int32_t oldMarker = 0;        // old format: the first word (0 or more)
    std::vector<uint8_t> oldBody; // old format: what follows it
    int32_t marker = INT32_MIN;   // new format: the first word, negative
    uint32_t version = 2;
    uint64_t flags = 0;
    uint32_t windowColour = 0xFFFFFF;
    std::vector<std::pair<std::string, std::string>> constants; // name, value
};

// LANG: every language has one text per entry name.
struct Language
{
    std::string name;
    std::string region;
    std::vector<std::string> texts;
};
struct LanguageChunk
{
    uint32_t field0 = 0;
    std::vector<std::string> entryNames;
    std::vector<Language> languages;
};

// An action of an object event or a timeline moment: a record of nine words, the last (offset 32)
// the code index.
struct Action
{
    std::array<int32_t, 8> words{};
    int32_t codeIndex = -1;
};
struct EventEntry
{
    int32_t subtype = 0;
    std::vector<Action> actions;
};
// An event whose single action runs code `codeIndex` (-1: an action without code).
inline EventEntry SingleActionEvent(int32_t subtype, int32_t codeIndex)
{
    EventEntry e;
    e.subtype = subtype;
    Action a;
    a.codeIndex = codeIndex;
    e.actions.push_back(a);
    return e;
}

// OBJT: the physics block is written from format 6 on, friction, awake and kinematic from 9 on
// (the format is the writer's version).
struct ObjectEntry
{
    std::optional<std::string> name;
    int32_t sprite = -1;
    int32_t visible = 1;
    int32_t managed = 0;
    int32_t solid = 0;
    int32_t depth = 0;
    int32_t persistent = 0;
    int32_t parent = -1;
    int32_t mask = -1;
    int32_t usesPhysics = 0;
    int32_t isSensor = 0;
    int32_t collisionShape = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t physicsGroup = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    int32_t awake = 1;
    int32_t kinematic = 0;
    std::vector<std::pair<float, float>> vertices;
    // events[t]: the events of type t; the table has events.size() types.
    std::vector<std::vector<EventEntry>> events;
};

// TMLN.
struct Moment
{
    int32_t time = 0;
    std::vector<Action> actions;
};
struct TimelineEntry
{
    std::optional<std::string> name;
    std::vector<Moment> moments;
};

// ROOM. The physics words are always written (the engine reads them from format 6 on); the layers
// list when the flags word is at least 0x20000, the sequences list from 0x30000.
struct RoomView
{
    int32_t enabled = 0;
    int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    int32_t borderH = 32, borderV = 32;
    int32_t speedH = -1, speedV = -1;
    int32_t object = -1;
};
struct RoomInstance
{
    int32_t x = 0, y = 0;
    int32_t objectIndex = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1, yscale = 1, imageSpeed = 1;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
    int32_t preCreationCode = -1;
};
// Layers of a room entry. `type` picks the block written after the effect rows: 1 background,
// 2 instances, 3 assets, 4 tilemap, 6 effect (no block); any other type writes no block.
struct RoomLayerParam
{
    int32_t kind = 0; // 0 real, 1 colour, 2 sampler
    std::optional<std::string> name;
    std::optional<std::string> value; // none: offset 0
};
struct RoomBackground
{
    int32_t visible = 1, foreground = 0, spriteIndex = -1, htiled = 0, vtiled = 0, stretch = 0;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0, imageSpeed = 1;
    int32_t speedType = 0;
};
struct RoomLegacyTile
{
    int32_t x = 0, y = 0, tileset = 0, sourceX = 0, sourceY = 0, width = 16, height = 16, depth = 0, id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
};
struct RoomSprite
{
    std::optional<std::string> name;
    int32_t spriteIndex = 0, x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float imageIndex = 0, angle = 0;
};
struct RoomSequence
{
    std::optional<std::string> name;
    int32_t sequenceIndex = 0, x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float headPosition = 0, angle = 0;
};
struct RoomParticle
{
    std::optional<std::string> name;
    int32_t systemIndex = 0, x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
};
struct RoomText
{
    std::optional<std::string> name;
    int32_t x = 0, y = 0, fontIndex = 0;
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t colour = 0xFFFFFFFF;
    float originX = 0, originY = 0;
    std::optional<std::string> text;
    int32_t alignment = 0;
    float charSpacing = 0, lineSpacing = 0, frameWidth = -1, frameHeight = -1;
    int32_t wrap = 0;
};
// Each list is written when present (none: offset 0).
struct RoomAssets
{
    std::optional<std::vector<RoomLegacyTile>> tiles;
    std::optional<std::vector<RoomSprite>> sprites;
    std::optional<std::vector<RoomSequence>> sequences;
    std::optional<std::vector<RoomParticle>> particles;
    std::optional<std::vector<RoomText>> texts;
};
struct RoomTilemap
{
    int32_t tileset = 0, width = 0, height = 0;
    std::vector<uint8_t> packed; // the packed tile words (see PackTiles)
};
struct RoomLayer
{
    std::optional<std::string> name;
    int32_t id = 0;
    int32_t type = 1;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
    int32_t visible = 1;
    int32_t effectEnabled = 1;
    std::optional<std::string> effectType; // none: no effect
    std::vector<RoomLayerParam> params;
    RoomBackground background;
    std::vector<int32_t> instances;
    RoomAssets assets;
    RoomTilemap tilemap;
};
// Packs tile words into groups: a run of 2 to 128 equal words as {0x80 | (n - 1), word}, other
// words as {n, n literal words} with n up to 127.
std::vector<uint8_t> PackTiles(const std::vector<uint32_t>& words);

struct RoomEntry
{
    std::optional<std::string> name;
    std::optional<std::string> caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    int32_t persistent = 0;
    uint32_t colour = 0xC0C0C0;
    int32_t showColour = 1;
    int32_t creationCode = -1;
    uint32_t flags = 0x20000;
    std::vector<RoomView> views;
    std::vector<RoomInstance> instances;
    int32_t physicsWorld = 0;
    float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
    // Raw words for the legacy background and tile lists (the engine refuses any).
    std::vector<uint32_t> legacyBackgrounds;
    std::vector<uint32_t> legacyTiles;
    std::vector<RoomLayer> layers;
    std::vector<int32_t> sequences; // sequence indices
};

// TPAG: a texture page item (all fields signed 16-bit); `page` is the TXTR entry index.
struct TexturePageItem
{
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 1, sourceHeight = 1;
    int16_t targetX = 0, targetY = 0, targetWidth = 1, targetHeight = 1;
    int16_t boundingWidth = 1, boundingHeight = 1;
    int16_t page = 0;
};
// TXTR: one texture page. The image bytes follow the entries in the chunk; an external entry (an
// image kept in a separate file) has data offset 0 and the width and height given.
struct TextureEntry
{
    uint32_t flags = 0; // bit 0: scalable
    uint32_t mipCount = 0;
    std::vector<uint8_t> image;
    bool external = false;
    uint32_t width = 0, height = 0;
    uint32_t fileNumber = 0;
    std::optional<uint32_t> byteCount; // written instead of the image's size
    std::optional<uint32_t> dataOffset; // written instead of the image's place
};

// TGIN: one texture group. Page values are TXTR entry indices; the others asset indices.
struct TextureGroupEntry
{
    std::optional<std::string> name;
    std::optional<std::string> directory;
    std::optional<std::string> extension;
    uint32_t loadType = 0; // 0 default, 1 dynamic
    std::vector<uint32_t> pages, sprites, fonts, tilesets;
};
// EMBI: one embedded image: its name and its texture page item (Writer::ItemRef), or none.
struct EmbeddedImageEntry
{
    std::optional<std::string> name;
    Ref item;
};

// SHDR: one shader entry; an empty slot is nullopt. Texts go into the string pool (a missing text
// is offset 0). With `extended` the entry ends with the block version and, from version 1, four
// precompiled blocks (an empty block is offset 0), written after the entries.
struct ShaderEntry
{
    std::string name;
    uint32_t type = 1;
    std::optional<std::string> vertex;
    std::optional<std::string> fragment;
    std::array<std::optional<std::string>, 6> otherSources{};
    std::vector<std::string> attributes;
    std::optional<int32_t> attributeCount; // written instead of the list's size
    bool extended = false;
    int32_t blockVersion = 1;
    std::array<std::vector<uint8_t>, 4> blocks{};
};

// FEDS: one filter or effect definition: its name and its JSON description, both in the string
// pool (none: offset 0). An empty slot is nullopt (entry offset 0).
struct EffectDefinitionEntry
{
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// SOND: one sound entry; an empty slot is nullopt. The file name is written only when given.
struct SoundEntry
{
    std::optional<std::string> name;
    uint32_t kind = 101;
    std::optional<std::string> fileName;
    float volume = 1.0f;
    int32_t group = 0;
    int32_t audioIndex = 0;
    float duration = 0.0f;
};

// AGRP: one audio group entry; an empty slot is nullopt, a group without a name has no `name`.
struct AudioGroupEntry
{
    std::optional<std::string> name;
};

// AUDO: one audio entry's sound file image; an empty slot is nullopt.
using AudioDataEntry = std::optional<std::vector<uint8_t>>;

// ACRV: animation curves. A curve record is its name and the curve body: an unread word, the
// channel count, then the channels back to back, each {name, type, iterations, point count, points
// of six floats}. The declared* fields, when set, replace the counts written before a list
// (damaged chunks); an empty curve slot is nullopt (entry offset 0).
struct CurvePointEntry
{
    float posx = 0, value = 0;
    float bezierInX = 0, bezierInY = 0, bezierOutX = 0, bezierOutY = 0;
};
struct CurveChannelEntry
{
    std::optional<std::string> name;
    int32_t curveType = 0; // 0 linear, 1 Catmull-Rom, 2 Bézier
    int32_t iterations = 16;
    std::vector<CurvePointEntry> points;
    std::optional<int32_t> declaredPointCount = std::nullopt;
};
struct CurveEntry
{
    std::optional<std::string> name;
    std::vector<CurveChannelEntry> channels;
    std::optional<int32_t> declaredChannelCount = std::nullopt;
    uint32_t bodyWord = 0; // the curve body's unread first word
};

// SEQN: sequences. A sequence record is its header, the message-event keyframe list, the track
// entries, the event-function table and the moment keyframe list; a track entry is its header
// (model name, name, subType, traits, exclusive flag, the three counts), the attribute entries, the
// owned resources, the child entries and, for the track types with keyframes, the keyframe list at
// the next multiple of 4 from the file's start. A channel entry is the channel number and its fields
// (words or string offsets), then the embedded curve body when one is given. The declared* fields,
// when set, replace the counts written before a list (damaged records).
struct SequenceField
{
    uint32_t word = 0;
    bool isText = false;
    std::optional<std::string> text; // a string offset (none: 0)

    static SequenceField Int(int32_t v) { return {static_cast<uint32_t>(v), false, std::nullopt}; }
    static SequenceField Word(uint32_t v) { return {v, false, std::nullopt}; }
    static SequenceField Float(float v);
    static SequenceField Text(std::optional<std::string> t) { return {0, true, std::move(t)}; }
};
struct SequenceChannelEntry
{
    int32_t channel = 0;
    std::vector<SequenceField> fields;
    std::optional<CurveEntry> curve; // written after the fields
};
struct SequenceKeyframeEntry
{
    float key = 0, length = 1;
    int32_t stretch = 0, disabled = 0;
    std::vector<SequenceChannelEntry> channels;
    std::optional<int32_t> declaredChannelCount = std::nullopt;
};
struct SequenceResourceEntry
{
    std::optional<std::string> typeName = std::string("QFAnimCurve");
    std::optional<CurveEntry> curve; // written after the type name
};
struct SequenceAttributeEntry
{
    int32_t code = 0;
    std::optional<int32_t> linkedTrackId; // written after the code (code 0)
};
struct SequenceTrackEntry
{
    std::optional<std::string> modelName = std::string("QFGroupTrack"); // as stored, prefix included
    std::optional<std::string> name;
    int32_t subType = 0, traits = 0, exclusiveParameter = 0;
    std::vector<SequenceAttributeEntry> attributes;
    std::vector<SequenceResourceEntry> resources;
    std::vector<SequenceTrackEntry> children;
    bool withKeyframes = false; // the keyframe list (after aligning to 4)
    std::vector<SequenceKeyframeEntry> keyframes;
    std::optional<int32_t> declaredChildCount = std::nullopt;
    std::optional<int32_t> declaredKeyframeCount = std::nullopt;
};
struct SequenceEventFunctionEntry
{
    int32_t event = 0;
    std::optional<std::string> function;
};
struct SequenceEntry
{
    std::optional<std::string> name;
    int32_t loopmode = 0;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0;
    float length = 60;
    int32_t xorigin = 0, yorigin = 0;
    float volume = 1;
    std::vector<SequenceKeyframeEntry> messageEvents;
    std::vector<SequenceTrackEntry> tracks;
    std::vector<SequenceEventFunctionEntry> eventFunctions;
    std::vector<SequenceKeyframeEntry> moments;
    std::optional<int32_t> declaredTrackCount = std::nullopt;
};
// Channel entries of the common kinds.
SequenceChannelEntry SequenceIntChannel(int32_t channel, std::vector<int32_t> values);
SequenceChannelEntry SequenceMessageChannel(int32_t channel,
                                            const std::vector<std::optional<std::string>>& names);
SequenceChannelEntry SequenceMomentChannel(int32_t channel,
                                           const std::vector<std::optional<std::string>>& names);
// A real or audio-effect channel: value, embedded-curve flag (set when a curve is given), curve
// index, then the curve body.
SequenceChannelEntry SequenceRealChannel(int32_t channel, float value, int32_t curveIndex = -1,
                                         std::optional<CurveEntry> curve = std::nullopt);
// A track of `modelName` (the prefix "QF" is added) with a keyframe list.
SequenceTrackEntry SequenceTrackOf(const std::string& modelName, std::optional<std::string> name,
                                   std::vector<SequenceKeyframeEntry> keyframes = {});

// SPRT: one sprite entry. The extended form (word 56 = -1) writes `version` and the fields it has
// (the sequence offset from version 2, the nine-slice offset from version 3); the legacy form
// writes the frame count at 56, or 0 there and the count at 60 with `legacyCountAt60`.
struct SpriteEntry
{
    std::optional<std::string> name;
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0; // the file's order
    uint32_t transparent = 1, smooth = 0, preload = 1;
    int32_t bboxMode = 0, collisionKind = 1, xOrigin = 0, yOrigin = 0;
    bool legacy = false;
    bool legacyCountAt60 = false;
    uint32_t version = 3;
    int32_t type = 0; // 0 bitmap, 1 vector, 2 skeleton, 3 vector (second form)
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    std::vector<Ref> frames;                 // TPAG references (Ref::None: a null frame)
    std::optional<uint32_t> frameCount;      // written instead of the list's size
    std::vector<std::vector<uint8_t>> masks; // each the bounding box's rows
    std::optional<uint32_t> maskCount;       // written instead of the number of masks
    // The sequence (the bytes after the skipped word) and the ten nine-slice words, or none.
    std::optional<std::vector<uint8_t>> sequence;
    // A sequence record written after the skipped word (in place of `sequence`).
    std::optional<SequenceEntry> sequenceRecord;
    std::optional<std::array<int32_t, 10>> nineSlice;
    // Type 2: the skeleton block. Versions 0 and 1 write the three texture words, 2 and 3 the page
    // count; the texts are scrambled with the engine's seed.
    uint32_t skeletonVersion = 2;
    std::string skeletonJson, skeletonAtlas;
    std::array<uint32_t, 3> skeletonTexture{};
    uint32_t skeletonPages = 0;
    std::optional<uint32_t> skeletonJsonLength; // written instead of the text's length
    // Versions 2 and 3: the page records after the texts, {width, height, unused} each.
    std::vector<std::array<uint32_t, 3>> skeletonPageRecords;
    // Types 1 and 3: the format version and the payload after the frame list.
    uint32_t vectorVersion = 0;
    std::vector<uint8_t> vectorPayload;
};

// BGND: one tileset entry; an empty slot is nullopt. Version 1 writes the first six words only;
// above 1 the tile fields follow, then `tiles` as given (tile t's frames one after another, tile
// count x frame count words for a well-formed entry).
struct TilesetEntry
{
    std::optional<std::string> name;
    uint32_t transparent = 0, smooth = 0, preload = 1;
    Ref textureItem; // Writer::ItemRef, or none
    uint32_t version = 2;
    int32_t tileWidth = 16, tileHeight = 16, separatorX = 0, separatorY = 0;
    int32_t columns = 1, frameCount = 1, tileCount = 1, collisionSprite = -1;
    uint64_t frameLength = 0; // microseconds
    std::vector<uint32_t> tiles;
};

// FONT: one font entry; an empty slot is nullopt. The writer's format version picks the layout:
// up to 16 the legacy entry (integer size, no ascender, spread or line height), above 16 the newer
// one. Glyph records follow the entries, 4-aligned, sorted by character, each with its kerning.
struct FontGlyphEntry
{
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, shift = 0, offset = 0, yOffset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning; // {preceding character, amount}
    std::optional<uint16_t> kerningCount;             // written instead of the list's size
};
struct FontEntry
{
    std::optional<std::string> name;
    std::optional<std::string> fontName;
    float size = 12.0f; // legacy: written as an integer
    uint32_t bold = 0, italic = 0;
    uint32_t range = 32;  // bits 0-15 first character, bits 24-31 anti-aliasing plus 1
    uint32_t last = 127;
    Ref textureItem;      // Writer::ItemRef, or none
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascenderOffset = 0, ascender = 0, sdfSpread = 0, lineHeight = 0; // newer layout
    std::vector<FontGlyphEntry> glyphs;
    // Written instead of the glyph records' offsets (the records are still written).
    std::optional<std::vector<Ref>> glyphRefs;
};

// TAGS: the tag names, then each tagged asset's key ((type << 24) | index) and tag names. Names
// are pooled strings (one offset per name); `separateNames` writes an asset's names as copies
// of their own inside the chunk instead, at other offsets than the tag list's.
struct TaggedAsset
{
    uint32_t key = 0;
    std::vector<std::string> tags;
    bool separateNames = false;
};
struct TagsChunk
{
    uint32_t version = 1;
    std::vector<std::string> tags;
    std::vector<TaggedAsset> assets;
};

// The stored form of a skeleton text: each byte plus a key byte that starts at the seed and
// becomes k + k * k after each byte (the reader subtracts the same keys).
std::vector<uint8_t> ScrambleSkeletonText(std::string_view text, uint8_t seed);

// EXTN: packages of files (with their functions) and options. Texts are pooled strings; a
// nullopt text is written as 0. The declared* fields, when set, replace the counts written before
// a list (damaged chunks: a count that does not match what follows); rawFileList, when set, is
// written in place of the file list's offset.
struct ExtensionFunctionEntry
{
    std::optional<std::string> name;
    int32_t id = 0;
    int32_t kind = 11;
    int32_t returnType = 2; // 1 string, 2 real
    std::optional<std::string> externalName;
    std::vector<int32_t> argTypes; // 1 string, 2 real
    std::optional<uint32_t> declaredArgCount;
};
struct ExtensionFileEntry
{
    std::optional<std::string> fileName;
    std::optional<std::string> finalFunction;
    std::optional<std::string> initFunction;
    int32_t kind = 2;
    std::vector<std::optional<ExtensionFunctionEntry>> functions; // nullopt: a 0 offset
    std::optional<uint32_t> declaredFunctionCount;
};
struct ExtensionOptionEntry
{
    std::optional<std::string> name;
    std::optional<std::string> value; // written as given (the engine reads it as base64)
    int32_t type = 2;                 // 0 bool, 1 real, 2 string
};
struct ExtensionPackageEntry
{
    std::optional<std::string> makerTag;
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> className;
    std::vector<std::optional<ExtensionFileEntry>> files;
    std::vector<std::optional<ExtensionOptionEntry>> options;
    std::optional<uint32_t> declaredFileCount;
    std::optional<uint32_t> declaredOptionCount;
    std::optional<uint32_t> rawFileList;
};

// PSEM: one asset emitter with its particle type (a 236-byte entry); the name goes into the string
// pool (none: offset 0). Colours carry the alpha in their top byte.
struct ParticleEmitterEntry
{
    std::optional<std::string> name;
    int32_t enabled = 1, mode = 0;
    float number = 1;
    int32_t relative = 0;
    float delayMin = 0, delayMax = 0;
    int32_t delayUnit = 1;
    float intervalMin = 0, intervalMax = 0;
    int32_t intervalUnit = 1;
    int32_t distribution = 0, shape = 0;
    float regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
    uint32_t unused68 = 0;
    int32_t sprite = -1, shapeTexture = 1;
    float frame = 0;
    int32_t animate = 1, stretch = 0, random = 0;
    uint32_t colours[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int32_t additive = 0;
    float lifeMin = 100, lifeMax = 100;
    float xScale = 1, yScale = 1;
    float sizeXMin = 1, sizeXMax = 1, sizeYMin = 1, sizeYMax = 1;
    float sizeXIncr = 0, sizeYIncr = 0, sizeXWiggle = 0, sizeYWiggle = 0;
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float gravityAmount = 0, gravityDirection = 270;
    float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;
    float angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
    int32_t angRelative = 0;
    int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};

// PSYS: one particle-system asset; its emitters are indices of PSEM entries.
struct ParticleSystemEntry
{
    std::optional<std::string> name;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t drawOrder = 0; // 0 old to new
    int32_t globalSpace = 0;
    std::vector<int32_t> emitters;
    std::optional<int32_t> declaredEmitterCount; // written instead of the list's size
};

// PATH: one path record: its name (none: offset 0), kind (0 straight, 1 smooth), closed flag,
// precision and points. `declaredPointCount`, when set, is written instead of the list's size.
struct PathPointEntry
{
    float x = 0, y = 0, speed = 100;
};
struct PathEntry
{
    std::optional<std::string> name;
    int32_t kind = 0;
    int32_t closed = 1;
    int32_t precision = 4;
    std::vector<PathPointEntry> points;
    std::optional<int32_t> declaredPointCount = std::nullopt;
};

class Writer
{
  public:
    // `version` is the format version V: written into GEN8 and selecting the formats of VARI, FUNC,
    // CODE (new when V > 14) and OBJT.
    explicit Writer(uint8_t version = 17);

    uint8_t Version() const { return m_version; }
    bool NewCodeFormats() const { return m_version > 14; }

    // --- strings -------------------------------------------------------------------------
    // The pool index of the text (equal texts share one record).
    uint32_t AddString(std::string_view text);
    // A reference to the text (added to the pool), or none.
    Ref String(std::string_view text);
    Ref StringOrNone(const std::optional<std::string>& text);

    // --- labels and raw chunks -----------------------------------------------------------
    Label NewLabel();
    // Places the label at the current end of the file.
    void Place(Label label);
    // The current end of the file (the offset the next byte gets).
    uint32_t Position() const { return static_cast<uint32_t>(m_out.size()); }

    // Starts a chunk; `tag` must be 4 bytes (any bytes).
    void BeginChunk(std::string_view tag);
    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v);
    void U64(uint64_t v);
    void F32(float v);
    void Bytes(std::span<const uint8_t> bytes);
    void Zeros(size_t n);
    void Align(size_t alignment);
    // A u32 reference field.
    void RefField(const Ref& ref);
    // Ends the chunk; its size word is the body written, or `declaredSize` when given.
    ChunkInfo EndChunk(std::optional<uint32_t> declaredSize = std::nullopt);
    // A whole chunk from bytes.
    ChunkInfo RawChunk(std::string_view tag, std::span<const uint8_t> body,
                       std::optional<uint32_t> declaredSize = std::nullopt);

    // --- typed chunks ---------------------------------------------------------------------
    // The string pool with every string added so far; strings added later are an error.
    ChunkInfo STRG();
    ChunkInfo GEN8(const Gen8Header& header);
    ChunkInfo VARI(const VariableChunk& chunk);
    ChunkInfo CODE(const std::vector<CodeEntry>& entries);
    ChunkInfo FUNC(const std::vector<FunctionRecord>& functions);
    ChunkInfo SCPT(const std::vector<std::optional<ScriptRecord>>& scripts);
    ChunkInfo GLOB(const std::vector<uint32_t>& codeIds);
    ChunkInfo QFEN(const std::vector<int32_t>& codeIds);
    ChunkInfo FEAT(const std::vector<std::string>& features);
    ChunkInfo OPTN(const OptionsChunk& options);
    ChunkInfo LANG(const LanguageChunk& languages);
    ChunkInfo OBJT(const std::vector<std::optional<ObjectEntry>>& objects);
    ChunkInfo TMLN(const std::vector<std::optional<TimelineEntry>>& timelines);
    ChunkInfo ROOM(const std::vector<std::optional<RoomEntry>>& rooms);
    // TPAG must come before TXTR: the TXTR reader points the items at their pages.
    ChunkInfo TPAG(const std::vector<TexturePageItem>& items);
    ChunkInfo TXTR(const std::vector<TextureEntry>& entries);
    // TGIN comes before TXTR: the TXTR reader turns the page lists into page ids.
    ChunkInfo TGIN(const std::vector<TextureGroupEntry>& groups, uint32_t version = 1);
    ChunkInfo EMBI(const std::vector<EmbeddedImageEntry>& images, uint32_t version = 1);
    // A reference to TPAG record `index` (written by TPAG, before or after the reference).
    Ref ItemRef(size_t index);
    ChunkInfo SHDR(const std::vector<std::optional<ShaderEntry>>& shaders);
    ChunkInfo FEDS(const std::vector<std::optional<EffectDefinitionEntry>>& entries, uint32_t version = 1);
    ChunkInfo SOND(const std::vector<std::optional<SoundEntry>>& sounds);
    ChunkInfo AGRP(const std::vector<std::optional<AudioGroupEntry>>& groups);
    // Entry offsets count from the file's first byte (in a game data file and in a group file).
    ChunkInfo AUDO(const std::vector<AudioDataEntry>& entries);
    // SPRT: an empty slot is nullopt (entry offset 0). Entries, then their sequence and nine-slice
    // blocks, follow the offset table.
    ChunkInfo SPRT(const std::vector<std::optional<SpriteEntry>>& sprites);
    // BGND: an empty slot is nullopt (entry offset 0); the entries follow the offset table.
    ChunkInfo BGND(const std::vector<std::optional<TilesetEntry>>& tilesets);
    ChunkInfo FONT(const std::vector<std::optional<FontEntry>>& fonts);
    ChunkInfo TAGS(const TagsChunk& tags);
    // PSEM and PSYS: an empty slot is nullopt (entry offset 0); the entries follow the offset table.
    ChunkInfo PSEM(const std::vector<std::optional<ParticleEmitterEntry>>& emitters);
    ChunkInfo PSYS(const std::vector<std::optional<ParticleSystemEntry>>& systems);
    // PATH: the slot count, the record offsets (an empty slot is nullopt, offset 0), the records.
    ChunkInfo PATH(const std::vector<std::optional<PathEntry>>& paths);
    // EXTN: an empty package slot is nullopt (offset 0). `declaredPackageCount` replaces the count.
    ChunkInfo EXTN(const std::vector<std::optional<ExtensionPackageEntry>>& packages,
                   std::optional<uint32_t> declaredPackageCount = std::nullopt);

    // ACRV: the unread word `version`, then the curve entries.
    ChunkInfo ACRV(const std::vector<std::optional<CurveEntry>>& curves, uint32_t version = 1);
    // A curve body (without the name) at the current place, as sequences embed it.
    void CurveBody(const CurveEntry& curve);

    // SEQN: the unread word `firstWord`, then the sequence entries (nullopt: offset 0).
    ChunkInfo SEQN(const std::vector<std::optional<SequenceEntry>>& sequences, uint32_t firstWord = 0);
    // A sequence record at the current place (the SEQN entries and the sprites' own sequences).
    void SequenceRecord(const SequenceEntry& sequence);
    void SequenceTrackRecord(const SequenceTrackEntry& track);
    void SequenceKeyframes(const std::vector<SequenceKeyframeEntry>& keyframes,
                           std::optional<int32_t> declaredCount = std::nullopt);

    // --- malformed output -----------------------------------------------------------------
    // Writes `size` as the FORM size instead of the file size minus 8.
    void SetFormSize(uint32_t size) { m_formSize = size; }
    // Overwrites the word at the file offset once references are resolved.
    void PatchU32(uint32_t offset, uint32_t value) { m_patches.push_back({offset, value}); }

    // Writes the pool (as a last STRG chunk) when strings were added and STRG was not written,
    // resolves every reference and returns the file. The writer is spent afterwards.
    std::vector<uint8_t> Finish();

  private:
    struct Fixup
    {
        uint32_t at;
        bool string;   // true: string `id`; false: label `id`
        bool relative; // the distance from the field to the place, as a signed word
        int32_t id;
        int64_t addend;
    };
    struct Patch
    {
        uint32_t at;
        uint32_t value;
    };
    // The link from one reference site to the next, written into the site's operand word.
    struct SiteLink
    {
        Site site;
        std::optional<Site> next; // none: the last site (link 0)
        uint32_t linkBits;        // the low bits that hold the link
    };

    void RequireOpen(const char* what) const;
    void RelativeField(Label target, int64_t addend);
    // A list of records: the count, one offset per record (0 where `present(i)` is false), then each
    // present record, aligned to `alignment`, at its offset, written by `write(i)`.
    template <class Present, class WriteEntry>
    void OffsetList(size_t count, Present&& present, WriteEntry&& write, size_t alignment = 1);
    // The same with every record present.
    template <class WriteEntry> void OffsetList(size_t count, WriteEntry&& write);
    // The same over optional entries (nullopt: offset 0); `write` gets the entry.
    template <class T, class WriteEntry>
    void OptionalList(const std::vector<std::optional<T>>& entries, WriteEntry&& write, size_t alignment = 1);
    void RoomLayers(Label at, const std::vector<RoomLayer>& layers);
    void WriteActionList(const std::vector<Action>& actions);
    void WriteAction(const Action& action);
    void StoreU32(uint32_t at, uint32_t v);
    // Writes the site count and first-site fields of a chain of sites and queues its links.
    void SiteChain(const std::vector<Site>& sites, uint32_t firstAddend, uint32_t linkBits);
    void ResolveSiteLinks();

    uint8_t m_version;
    std::vector<uint8_t> m_out;
    bool m_open = false;
    ChunkInfo m_chunk;
    bool m_finished = false;
    std::vector<std::string> m_strings;
    std::map<std::string, uint32_t, std::less<>> m_stringIndex;
    std::vector<uint32_t> m_stringOffsets; // offset of each string's first character, once placed
    bool m_poolWritten = false;
    std::vector<std::optional<uint32_t>> m_labels;
    std::vector<Fixup> m_fixups;
    std::vector<Patch> m_patches;
    std::vector<SiteLink> m_siteLinks;
    std::optional<uint32_t> m_formSize;
    std::vector<Label> m_itemLabels; // TPAG records, by index
};

// The chunks of a whole game data file, written by WriteGame in the default order: GEN8, OPTN,
// LANG, FEAT, EXTN, CODE, VARI, SCPT, FUNC, GLOB, OBJT, TMLN, ROOM, QFEN, then STRG. GEN8 comes before VARI
// (whose format the header's version selects) and SCPT before FUNC (whose names include the
// scripts).
struct GameFile
{
    std::optional<Gen8Header> header;
    std::optional<OptionsChunk> options;
    std::optional<LanguageChunk> languages;
    std::optional<std::vector<std::string>> features;
    std::optional<std::vector<std::optional<ExtensionPackageEntry>>> extensions;
    std::optional<std::vector<CodeEntry>> code;
    std::optional<VariableChunk> variables;
    std::optional<std::vector<std::optional<ScriptRecord>>> scripts;
    std::optional<std::vector<FunctionRecord>> functions;
    std::optional<std::vector<uint32_t>> globalInit;
    std::optional<std::vector<std::optional<ObjectEntry>>> objects;
    std::optional<std::vector<std::optional<TimelineEntry>>> timelines;
    std::optional<std::vector<int32_t>> gameEnd;
    std::optional<std::vector<std::optional<RoomEntry>>> rooms;
};
// An audio group file ("audiogroup%d.dat"): the FORM header and one AUDO chunk of the entries.
std::vector<uint8_t> AudioGroupFile(const std::vector<AudioDataEntry>& entries);

// Writes the game's chunks into the writer (labels in the records must be the writer's).
void WriteGame(Writer& writer, const GameFile& game);
// A new writer of format version `version`, the game's chunks, and the finished file.
std::vector<uint8_t> Build(const GameFile& game, uint8_t version = 17);
} // namespace datafile
