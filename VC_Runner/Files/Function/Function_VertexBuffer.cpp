/*
 * Builds, submits, freezes and copies vertex buffers for scripts. vertex_begin opens a format on a
 * buffer, the writers append elements, and vertex_end turns the format being built into the
 * finished one that freezing and copying rely on. The state lies in the buffer record: building
 * format, used bytes, vertex count, and the mask or counter of the vertex under way. Writers,
 * submission and freezing have a checked and an unchecked form, which one table pairs so that they
 * can be swapped by name. The rest moves raw vertex bytes between vertex buffers and byte buffers.
 */
#include "Function/Function_VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_Vertex.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_VertexFormat.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Platform/ConsoleOutput.h"

namespace
{
// Gives a built-in the signature that the table expects; the maybe_unused marks let a body ignore
// the parameters it has no use for without a compiler warning.
#define VERTEX_BUILTIN(name)                                                                                 \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                             \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                              \
              [[maybe_unused]] RValue* args)

// The vertex-buffer index of argument i (a "vertex_buffer" reference or a number); -1 after the
// getter's type error. The slot is not checked: each built-in reports a missing buffer its own way.
int32_t VertexIndexArg(const RValue* args, int32_t i)
{
    return KQGetRefValidated(args, i, VERTEX_BUFFER_REF_TYPE, nullptr, true, false);
}

// Null when the index names no buffer; the wording of the error is left to the caller.
CVertexBuffer* VertexArg(const RValue* args, int32_t i)
{
    return VertexBuffer_Get(VertexIndexArg(args, i));
}

// Formats are read with the raw reference getter, unlike the buffers, which go through the
// validated one. The caller has to test for null.
const VertexFormat* VertexFormatArg(const RValue* args, int32_t i)
{
    return VertexFormat_Get(static_cast<uint32_t>(KQGetRefRaw(args, i, REF_VERTEX_FORMAT, false)));
}

IBuffer* VertexByteBufferArg(const RValue* args, int32_t i)
{
    return Buffer_Data(KQGetRefValidated(args, i, BUFFER_REF_TYPE, nullptr, true, false));
}

// The source buffer and vertex format of the two from-buffer forms (`name` is the built-in's):
// false after the error naming what is missing.
bool VertexFromBufferArgs(const char* name, const RValue* args, const IBuffer** source, const VertexFormat** format)
{
    *source = VertexByteBufferArg(args, 0);
    if (*source == nullptr)
    {
        KQError("%s: specified buffer doesn't exists", name);
        return false;
    }
    *format = VertexFormatArg(args, 1);
    // A format without bytes has to be refused here, because both callers divide by the byte size
    // to count vertices.
    if (*format == nullptr || (*format)->byteSize <= 0)
    {
        KQError("%s: specified vertex format doesn't exist", name);
        return false;
    }
    return true;
}

// A format of -1 means that neither vertex_end nor a copy has finished the contents yet. The
// format is looked up by id each time and not held by pointer, so null also comes back for an id
// that no longer names a format.
const VertexFormat* VertexFinishedFormat(const CVertexBuffer* buffer)
{
    return buffer->format == -1 ? nullptr : VertexFormat_Get(static_cast<uint32_t>(buffer->format));
}

// The finished format of `buffer` when `count` vertices from `start` can be copied out of it; null
// after the error (`prefix` is the built-in's name) when the count, the start or the format is wrong.
const VertexFormat* VertexRangeFormat(const char* prefix, const CVertexBuffer* buffer, int64_t start, int64_t count)
{
    if (count <= 0)
    {
        KQError("%s: Specified number of verts invalid.", prefix);
        return nullptr;
    }
    // Only the start is held against the vertex count. A count that runs past the end is accepted
    // and cut by the callers: with 10 vertices, start 8 and count 5 pass here and 2 vertices are
    // copied.
    if (start < 0 || start >= buffer->vertexCount)
    {
        KQError("%s: Specified start vertex out of range.", prefix);
        return nullptr;
    }
    const VertexFormat* format = VertexFinishedFormat(buffer);
    if (format == nullptr) KQError("%s: vertex format is invalid.", prefix);
    return format;
}

// The builder's fields after a copy made the contents: finished, no vertex under way.
void VertexSetFinished(CVertexBuffer* buffer, const VertexFormat* format)
{
    // Sets only the format and builder fields; the bytes, the used size and the vertex count are
    // the caller's part.
    buffer->format = static_cast<int32_t>(format->id);
    buffer->buildingFormat = -1;
    buffer->buildingRecord = nullptr;
    buffer->writtenMask = 0;
    buffer->elementCounter = 0;
    buffer->elementCount = format->elementCount;
    buffer->vertexSize = static_cast<uint32_t>(format->byteSize);
}

// ---- creation and the builder ----------------------------------------------------------------

VERTEX_BUILTIN(F_VertexCreateBuffer)
{
    *result = RValue::MakeReal(-1);
    // The -1 written above is the answer to a refused call; a reference replaces it only on
    // success.
    if (argc != 0)
    {
        KQErrorText("vertex_create_buffer: Illegal argument count");
        return;
    }
    *result = RValue::MakeRef(VERTEX_BUFFER_REF_TYPE, VertexBuffer_Create(VERTEX_BUFFER_DEFAULT_CAPACITY));
}

VERTEX_BUILTIN(F_VertexCreateBufferExt)
{
    *result = RValue::MakeReal(-1);
    const int64_t size = KQGetInt64(args, 0);
    // A size of 0 or less would read as about 4 GiB unsigned: refused.
    if (size <= 0 || size > UINT32_MAX)
    {
        KQError("vertex_create_buffer_ext: size must be between 1 and %u", UINT32_MAX);
        return;
    }
    // The range was tested on the 64-bit value, because this cast would silently drop the upper
    // half of a larger one. Small sizes are not refused but raised to VERTEX_BUFFER_MIN_CAPACITY.
    const uint32_t capacity = std::max(static_cast<uint32_t>(size), VERTEX_BUFFER_MIN_CAPACITY);
    *result = RValue::MakeRef(VERTEX_BUFFER_REF_TYPE, VertexBuffer_Create(capacity));
}

VERTEX_BUILTIN(F_VertexDeleteBuffer)
{
    *result = RValue::MakeReal(-1);
    if (argc != 1)
    {
        KQErrorText("vertex_delete_buffer: Illegal argument count");
        return;
    }
    // The result is -1 after a success too, so a failure shows only in the error.
    if (!VertexBuffer_Delete(VertexIndexArg(args, 0)))
        KQErrorText("vertex_delete_buffer: Invalid vertex buffer specified");
}

VERTEX_BUILTIN(F_VertexBegin)
{
    CVertexBuffer* buffer = VertexArg(args, 0);
    // A frozen buffer cannot be rebuilt and is refused just like a missing one.
    if (buffer == nullptr || buffer->frozen)
    {
        KQErrorText("Illegal vertex buffer specified");
        return;
    }
    const VertexFormat* format = VertexFormatArg(args, 1);
    if (format == nullptr)
    {
        KQErrorText("Illegal vertex format specified");
        return;
    }
    buffer->buildingFormat = static_cast<int32_t>(format->id);
    buffer->buildingRecord = format;
    // Building starts over at the first byte: earlier vertices are no longer counted and get
    // overwritten, while the block keeps its size for reuse.
    buffer->usedBytes = 0;
    buffer->elementCounter = 0;
    buffer->writtenMask = 0;
    buffer->vertexCount = 0;
    // Copied from the format because the unchecked writers never look the format up: they take the
    // size to reserve and the number of elements per vertex from these two fields.
    buffer->elementCount = format->elementCount;
    buffer->vertexSize = static_cast<uint32_t>(format->byteSize);
}

VERTEX_BUILTIN(F_VertexEnd)
{
    CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr || buffer->frozen)
    {
        KQErrorText("Illegal vertex buffer specified.");
        return;
    }
    // The checked writers set one bit per element and clear the mask when a vertex is complete, so
    // any bit left means a vertex that lacks elements. Its bytes are not part of usedBytes yet.
    if (buffer->writtenMask != 0)
    {
        KQErrorText("Must finish writing vertex before end.");
        return;
    }
    // The building id has to be moved before it is reset to -1. From here on the buffer counts as
    // finished, and the checked writers refuse it until the next vertex_begin.
    buffer->format = buffer->buildingFormat;
    buffer->buildingFormat = -1;
    buffer->buildingRecord = nullptr;
}

// ---- the writers -----------------------------------------------------------------------------

// What a writer stores: `words` 4-byte components, the element type it fills and the usage it
// looks for (0: any usage).
struct VertexElementValue
{
    // Components are kept as raw bits, so that floats, packed colours and packed bytes all go
    // through the same copy.
    uint32_t words[4];
    int32_t wordCount;
    int32_t type;
    int32_t usage;
};

// The checked writer's target: the argument count, the buffer and the builder are checked and
// the block is enlarged at the start of a vertex. Null after a refusal.
CVertexBuffer* VertexCheckedTarget(int32_t argc, int32_t registered, const RValue* args,
                                   const VertexFormat** format)
{
    // Comes first because the getters that follow read the arguments by position.
    if (argc != registered)
    {
        KQErrorText("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr || buffer->frozen)
    {
        KQErrorText("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (buffer->buildingFormat == -1)
    {
        KQErrorText("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    *format = VertexFormat_Get(static_cast<uint32_t>(buffer->buildingFormat));
    if (*format == nullptr)
    {
        KQErrorText("VERTEX BUILDER: vertex format invalid\n\n");
        return nullptr;
    }
    // An empty mask means that a new vertex starts, and room for all of it is made at once. Its
    // later elements need no test of their own, since usedBytes does not move until the vertex is
    // complete.
    if (buffer->writtenMask == 0 && !VertexBuffer_Reserve(buffer, static_cast<uint32_t>((*format)->byteSize)))
        return nullptr;
    return buffer;
}

// The checked store: the element is the first not yet written of the writer's kind in
// declaration order.
void VertexStoreChecked(CVertexBuffer* buffer, const VertexFormat* format, const VertexElementValue& value)
{
    // `chosen` and `anyOfKind` together tell two failures apart: the format has no such element,
    // or those it has are already written in this vertex. With two matching texcoord elements, the
    // first call fills one, the second the other, and a third within the same vertex is refused.
    int32_t chosen = -1;
    bool anyOfKind = false;
    for (int32_t e = 0; e < format->elementCount; ++e)
    {
        const VertexElement& element = format->elements[e];
        if (element.type != value.type || (value.usage != 0 && element.usage != value.usage)) continue;
        anyOfKind = true;
        if ((buffer->writtenMask & element.slotBit) == 0)
        {
            chosen = e;
            break;
        }
    }
    if (chosen < 0)
    {
        KQErrorText(anyOfKind
                        ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                        : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    }
    // Writers that look for any usage (vertex_float1 to vertex_float4 and vertex_ubyte4) give no
    // warning. For the others, one line is printed for each earlier element still unwritten, and
    // the value is stored all the same.
    if (value.usage != 0)
        for (int32_t e = 0; e < chosen; ++e)
            if ((buffer->writtenMask & format->elements[e].slotBit) == 0)
                g_ConsoleOutput.Output(
                    "warning - %s - vertex buffer is being filled out of order, should be filled in "
                    "same order as format declaration\n",
                    Code_Function_GetName(g_pCurrentBuiltin));
    const VertexElement& element = format->elements[chosen];
    // The offset counts from usedBytes, the start of the vertex under way, which is why elements
    // may come in any order. After two vertices of 24 bytes, an element at offset 12 is written at
    // byte 48 + 12 = 60.
    std::memcpy(buffer->bytes.data() + buffer->usedBytes + element.offset, value.words,
                sizeof(uint32_t) * static_cast<size_t>(value.wordCount));
    buffer->writtenMask |= element.slotBit;
    // Only when the mask equals the format's slot bits do the used size and the vertex count move
    // on, so an incomplete vertex is never counted.
    if (buffer->writtenMask == format->slotBits)
    {
        buffer->usedBytes += static_cast<uint32_t>(format->byteSize);
        buffer->writtenMask = 0;
        ++buffer->vertexCount;
    }
}

// The unchecked write: the values go at the used bytes, which grow by the element. Only the
// buffer index and the room for the element are checked, so a wrong script cannot write outside
// the block.
CVertexBuffer* VertexFastTarget(const RValue* args)
{
    // A "vertex_buffer" reference is taken as it is; anything else goes through the getter.
    const RValue& value = args[0];
    // A reference holds its type in the upper 32 bits and the index in the lower 32, so the common
    // case is read without calling the getter.
    const int32_t index =
        value.kind == VALUE_REF && static_cast<int32_t>(value.v64 >> 32) == VERTEX_BUFFER_REF_TYPE
            ? static_cast<int32_t>(value.v64 & 0xFFFFFFFF)
            : VertexIndexArg(args, 0);
    CVertexBuffer* buffer = VertexBuffer_Get(index);
    if (buffer == nullptr) KQErrorText("VERTEX BUILDER: Illegal vertex buffer specified.");
    return buffer;
}

void VertexWriteFast(CVertexBuffer* buffer, const VertexElementValue& value)
{
    const uint32_t size = sizeof(uint32_t) * static_cast<uint32_t>(value.wordCount);
    // Asks for a whole vertex at least, or for the element if it is larger than the vertex size
    // that vertex_begin recorded. The sum below is made in 64 bits, as a 32-bit one could wrap
    // round near 4 GiB and make the block look large enough.
    const uint32_t need = std::max(size, buffer->vertexSize);
    if (buffer->bytes.size() < static_cast<uint64_t>(buffer->usedBytes) + need &&
        !VertexBuffer_Reserve(buffer, need))
        return;
    std::memcpy(buffer->bytes.data() + buffer->usedBytes, value.words, size);
    // The used size grows with each element here, whereas the checked store moves it by whole
    // vertices.
    buffer->usedBytes += size;
    // Counts calls and compares no type, usage or order with the format. With three elements per
    // vertex, every third write completes one, so the script has to write them in declaration
    // order.
    if (++buffer->elementCounter >= buffer->elementCount)
    {
        buffer->elementCounter = 0;
        ++buffer->vertexCount;
    }
}

// The argument getters of the writers. The unchecked forms take a real as it is (the call block
// always holds the registered count) and leave every other kind to the getters, so both forms
// store the same values.
template <bool Fast> float VertexFloatArg(const RValue* args, int32_t i)
{
    if (Fast && args[i].kind == VALUE_REAL) return static_cast<float>(args[i].val);
    return KQGetFloat(args, i);
}

template <bool Fast> uint32_t VertexUintArg(const RValue* args, int32_t i)
{
    // The range test is needed because converting a real outside the range of uint32_t is
    // undefined in C++. A NaN fails the comparisons and goes to the getter with the other cases.
    if (Fast && args[i].kind == VALUE_REAL && args[i].val >= 0 && args[i].val < 4294967296.0)
        return static_cast<uint32_t>(args[i].val);
    return KQGetUint32(args, i);
}

template <bool Fast> VertexElementValue VertexFloats(const RValue* args, int32_t count, int32_t usage)
{
    // The count is used as the element type too, so the type codes for one to four floats must
    // equal the number of floats. Any usage given narrows the search further.
    VertexElementValue v{{}, count, count, usage};
    for (int32_t i = 0; i < count; ++i)
    {
        // Argument 0 is the buffer, so component i is argument i + 1.
        const float f = VertexFloatArg<Fast>(args, i + 1);
        std::memcpy(&v.words[i], &f, sizeof f);
    }
    return v;
}

template <bool Fast> VertexElementValue VertexColourValue(const RValue* args)
{
    const uint32_t colour = VertexUintArg<Fast>(args, 1);
    // Scales alpha from 0..1 to a byte and drops the fraction: 0.5 gives 127.5, then 127 (0x7F),
    // and with colour 0x0000FF the word becomes 0x7F0000FF. The NaN test and the clamp come before
    // the cast, which is undefined outside the target's range; -1 ends as 0 and 2 as 255.
    const double scaled = std::trunc(static_cast<double>(VertexFloatArg<Fast>(args, 2)) * 255.0);
    const uint32_t alpha = std::isnan(scaled) ? 0 : static_cast<uint32_t>(std::clamp(scaled, 0.0, 255.0));
    return {{(colour & 0xFFFFFFu) | (alpha << 24)}, 1, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR};
}

template <bool Fast> VertexElementValue VertexArgbValue(const RValue* args)
{
    const uint32_t argb = VertexUintArg<Fast>(args, 1);
    // Alpha and green stay in place, while the lowest and the third byte change places: 0x80FF4020
    // becomes 0x802040FF. The stored order is then the same as for vertex_colour.
    const uint32_t abgr = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    return {{abgr}, 1, VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR};
}

template <bool Fast> VertexElementValue VertexUbyte4Value(const RValue* args)
{
    uint32_t word = 0;
    // The first value goes into the lowest byte, so 1, 2, 3, 4 give 0x04030201. Only the low 8
    // bits of each argument are kept: 257 is stored as 1.
    for (int32_t i = 0; i < 4; ++i)
        word |= (VertexUintArg<Fast>(args, i + 1) & 0xFFu) << (8 * i);
    return {{word}, 1, VERTEX_TYPE_UBYTE4, 0};
}

// Each writer once checked and once unchecked, from the value its builder makes of the arguments.
#define VERTEX_WRITER(name, registered, builder, ...)                                                        \
    VERTEX_BUILTIN(F_##name)                                                                                 \
    {                                                                                                        \
        *result = RValue::MakeReal(0);                                                                       \
        const VertexFormat* format = nullptr;                                                                \
        CVertexBuffer* buffer = VertexCheckedTarget(argc, registered, args, &format);                        \
        if (buffer != nullptr)                                                                               \
            VertexStoreChecked(buffer, format, builder<false>(args __VA_OPT__(, ) __VA_ARGS__));             \
    }                                                                                                        \
    VERTEX_BUILTIN(F_##name##Fast)                                                                           \
    {                                                                                                        \
        *result = RValue::MakeReal(0);                                                                       \
        CVertexBuffer* buffer = VertexFastTarget(args);                                                      \
        if (buffer != nullptr) VertexWriteFast(buffer, builder<true>(args __VA_OPT__(, ) __VA_ARGS__));      \
    }

// The second macro argument is the argument count that the checked form insists on: the buffer
// plus the values, so 3 for two floats. It has to agree with the count in kVertexBuiltins. The
// float writers with usage 0 fill the first unwritten element of their type, whatever its usage.
VERTEX_WRITER(VertexPosition, 3, VertexFloats, 2, VERTEX_USAGE_POSITION)
VERTEX_WRITER(VertexPosition3D, 4, VertexFloats, 3, VERTEX_USAGE_POSITION)
VERTEX_WRITER(VertexColour, 3, VertexColourValue)
VERTEX_WRITER(VertexArgb, 2, VertexArgbValue)
VERTEX_WRITER(VertexTexcoord, 3, VertexFloats, 2, VERTEX_USAGE_TEXCOORD)
VERTEX_WRITER(VertexNormal, 4, VertexFloats, 3, VERTEX_USAGE_NORMAL)
VERTEX_WRITER(VertexFloat1, 2, VertexFloats, 1, 0)
VERTEX_WRITER(VertexFloat2, 3, VertexFloats, 2, 0)
VERTEX_WRITER(VertexFloat3, 4, VertexFloats, 3, 0)
VERTEX_WRITER(VertexFloat4, 5, VertexFloats, 4, 0)
VERTEX_WRITER(VertexUbyte4, 5, VertexUbyte4Value)

// ---- submission and freezing -----------------------------------------------------------------

// The texture of a submission: a texture-page item (a pointer value or a number naming a live
// item) gives its page's texture, -1 none, another number a loaded page. False (with the message)
// for anything else.
bool VertexTextureArg(const RValue* args, int32_t i, CGLTexture** texture)
{
    *texture = nullptr;
    const int64_t value = KQGetPtrOrInt(args, i);
    // Only a number can mean "no texture"; a pointer value with the same bits goes on to the item
    // lookup. The texture is null here with a true result, so callers must go by the result and
    // not by the pointer.
    if (args[i].Kind() != VALUE_PTR && value == -1) return true;
    const TPageEntry* item = GR_TPE_FromValue(static_cast<uint64_t>(value));
    int32_t page = -1;
    // A live item wins over a page number. A plain number is tried as a page only when it names no
    // item, and only if it fits a non-negative int32_t and the page passes GR_Texture_CheckLoaded.
    if (item != nullptr)
        page = item->texturePage;
    else if (args[i].Kind() != VALUE_PTR && value >= 0 && value <= INT32_MAX &&
             GR_Texture_CheckLoaded(static_cast<int32_t>(value), 0, 1, 0, 1))
        page = static_cast<int32_t>(value);
    // A page that is still -1 and a page without a record end in the same error.
    const CTexturePage* record = page >= 0 ? GR_Texture_GetPage(page, 0, 1, 0, 1) : nullptr;
    if (record == nullptr)
    {
        KQErrorText("vertex_submit: trying to use a texture that does not exist");
        return false;
    }
    *texture = record->texture;
    return true;
}

// The checks of the checked vertex_submit and vertex_submit_ext, with their message prefix.
bool VertexSubmitChecks(const char* prefix, int32_t argc, int32_t registered, const RValue* args)
{
    if (argc != registered)
    {
        KQError("%s: Illegal argument count", prefix);
        return false;
    }
    // Tests only the vertex buffer and the primitive type. The texture is left to VertexSubmit,
    // through which the unchecked forms pass as well.
    const CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr)
    {
        KQError("%s: Illegal vertex buffer specified.", prefix);
        return false;
    }
    if (buffer->format == -1)
    {
        KQError("%s: Must finish with vertex_end() before submitting.", prefix);
        return false;
    }
    const int32_t type = KQGetInt32(args, 1);
    // Type 6 is accepted only as long as the buffer is not frozen; types 1 to 5 are accepted
    // either way.
    if (type < 1 || type > 6 || (type == 6 && buffer->frozen))
    {
        KQError("%s: Primitive type error.", prefix);
        return false;
    }
    return true;
}

// The common end of the checked and unchecked submissions. The arguments are read again here
// because the checks hand nothing on, and a refused texture returns before anything is submitted.
void VertexSubmit(const RValue* args, int32_t first, int32_t count)
{
    const int32_t index = VertexIndexArg(args, 0);
    const int32_t type = KQGetInt32(args, 1);
    CGLTexture* texture = nullptr;
    if (!VertexTextureArg(args, 2, &texture)) return;
    VertexBuffer_Submit(index, type, texture, first, count);
}

VERTEX_BUILTIN(F_VertexSubmit)
{
    *result = RValue::MakeReal(-1);
    if (!VertexSubmitChecks("vertex_submit", argc, 3, args)) return;
    // There is no range argument in this form, so 0 is passed as the first vertex and -1 in place
    // of a count.
    VertexSubmit(args, 0, -1);
}

VERTEX_BUILTIN(F_VertexSubmitFast)
{
    *result = RValue::MakeReal(-1);
    VertexSubmit(args, 0, -1);
}

// Used by the unchecked form too, so neither form passes a negative first vertex on to the
// submission.
bool VertexSubmitExtFirst(const RValue* args, int32_t* first)
{
    *first = KQGetInt32(args, 3);
    if (*first >= 0) return true;
    KQErrorText("vertex_submit_ext: offset cannot be a negative number!");
    return false;
}

VERTEX_BUILTIN(F_VertexSubmitExt)
{
    *result = RValue::MakeReal(-1);
    if (!VertexSubmitChecks("vertex_submit_ext", argc, 5, args)) return;
    int32_t first = 0;
    // Runs after the shared checks, so a wrong argument count is reported before argument 3 is
    // read.
    if (!VertexSubmitExtFirst(args, &first)) return;
    VertexSubmit(args, first, KQGetInt32(args, 4));
}

VERTEX_BUILTIN(F_VertexSubmitExtFast)
{
    *result = RValue::MakeReal(-1);
    int32_t first = 0;
    if (!VertexSubmitExtFirst(args, &first)) return;
    VertexSubmit(args, first, KQGetInt32(args, 4));
}

VERTEX_BUILTIN(F_VertexFreeze)
{
    *result = RValue::MakeReal(-1);
    if (argc != 1)
    {
        KQErrorText("vertex_freeze: Illegal argument count");
        return;
    }
    CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr || buffer->frozen)
    {
        KQErrorText("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // Tested apart from the finished format because vertex_begin does not clear `format`: a buffer
    // that is being rebuilt can still carry the one from its last vertex_end.
    if (buffer->buildingFormat != -1)
    {
        KQErrorText("vertex_freeze: must end the vertex builder first");
        return;
    }
    // A buffer without a finished format raises no error here and answers with the -1 set above.
    if (VertexFinishedFormat(buffer) == nullptr) return;
    *result = RValue::MakeReal(VertexBuffer_Freeze(buffer));
}

VERTEX_BUILTIN(F_VertexFreezeFast)
{
    *result = RValue::MakeReal(-1);
    CVertexBuffer* buffer = VertexArg(args, 0);
    // The refusals are folded into one silent test: a missing buffer, a frozen one and one without
    // a finished format all answer -1 and raise nothing.
    if (buffer == nullptr || buffer->frozen || VertexFinishedFormat(buffer) == nullptr) return;
    *result = RValue::MakeReal(VertexBuffer_Freeze(buffer));
}

// ---- queries ---------------------------------------------------------------------------------

VERTEX_BUILTIN(F_VertexGetNumber)
{
    *result = RValue::MakeReal(0);
    if (argc != 1)
    {
        KQErrorText("vertex_get_number: Illegal argument count");
        return;
    }
    const CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr)
    {
        KQErrorText("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    *result = RValue::MakeReal(buffer->vertexCount);
}

VERTEX_BUILTIN(F_VertexGetBufferSize)
{
    *result = RValue::MakeReal(-1);
    // The answer is the size of the block, which can be larger than the bytes in use;
    // vertex_get_number tells how many vertices are complete.
    const CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr)
    {
        KQErrorText("Vertex Buffer index is out of range");
        return;
    }
    *result = RValue::MakeReal(static_cast<double>(buffer->bytes.size()));
}

// ---- copies between byte buffers and vertex buffers ------------------------------------------

// A new vertex buffer holding `bytes` bytes of the format, finished, with `vertices` vertices.
int32_t VertexCreateFromBytes(const VertexFormat* format, const uint8_t* bytes, uint64_t byteCount,
                              int32_t vertices)
{
    // Created with capacity 0 because the assignment below sizes the block to fit. `vertices` is
    // stored as given, so the caller has to derive it from the same bytes and format, or supply
    // the bytes afterwards.
    const int32_t index = VertexBuffer_Create(0);
    CVertexBuffer* buffer = VertexBuffer_Get(index);
    buffer->bytes.assign(bytes, bytes + byteCount);
    buffer->usedBytes = static_cast<uint32_t>(byteCount);
    buffer->vertexCount = vertices;
    VertexSetFinished(buffer, format);
    return index;
}

VERTEX_BUILTIN(F_VertexCreateBufferFromBuffer)
{
    *result = RValue::MakeReal(-1);
    if (argc != 2)
    {
        KQErrorText("vertex_create_buffer_from_buffer: Illegal argument count");
        return;
    }
    const IBuffer* source = nullptr;
    const VertexFormat* format = nullptr;
    if (!VertexFromBufferArgs("vertex_create_buffer_from_buffer", args, &source, &format)) return;
    // The vertex count is rounded down, but a partial vertex at the end stays in the bytes: 50
    // used bytes with 24 per vertex give 2 vertices and 50 bytes.
    const uint64_t used = static_cast<uint64_t>(std::max(source->m_usedSize, 0));
    const int32_t index =
        VertexCreateFromBytes(format, source->m_data, used, static_cast<int32_t>(used / format->byteSize));
    *result = RValue::MakeRef(VERTEX_BUFFER_REF_TYPE, index);
}

VERTEX_BUILTIN(F_VertexCreateBufferFromBufferExt)
{
    *result = RValue::MakeReal(-1);
    if (argc != 4)
    {
        KQErrorText("vertex_create_buffer_from_buffer_ext: Illegal argument count");
        return;
    }
    const IBuffer* source = nullptr;
    const VertexFormat* format = nullptr;
    if (!VertexFromBufferArgs("vertex_create_buffer_from_buffer_ext", args, &source, &format)) return;
    // Offsets and counts are widened to 64 bits, so that count * size cannot overflow.
    const int64_t offset = KQGetInt32(args, 2);
    const int64_t count = KQGetInt32(args, 3);
    const int64_t used = std::max(source->m_usedSize, 0);
    const int64_t size = format->byteSize;
    int32_t index = -1;
    if (count >= 0)
    {
        // The vertices must come from bytes the buffer holds (it may wrap round once).
        const int64_t bytes = count * size;
        // The limit is the whole size and not the used part. It also keeps `bytes` within the
        // range of m_size, so the casts below lose nothing.
        if (bytes > source->m_size)
        {
            KQError(
                "vertex_create_buffer_from_buffer_ext: %lld vertices need %lld bytes, the buffer holds %d",
                static_cast<long long>(count), static_cast<long long>(bytes), source->m_size);
            return;
        }
        // Made with no bytes at first to get a finished record with the right vertex count. The
        // block is then sized and zeroed, so that the wrapped copy has a destination and whatever
        // it does not write reads as 0.
        index = VertexCreateFromBytes(format, source->m_data, 0, static_cast<int32_t>(count));
        CVertexBuffer* buffer = VertexBuffer_Get(index);
        buffer->bytes.assign(static_cast<size_t>(bytes), 0);
        buffer->usedBytes = static_cast<uint32_t>(bytes);
        if (bytes > 0)
            Memory_CopyWrapped(buffer->bytes.data(), bytes, source->m_data, source->m_size, offset, bytes, 0,
                               false, source->m_kind == buffer_wrap);
    }
    else
    {
        // All used bytes from the offset on.
        const int64_t start = std::clamp<int64_t>(offset, 0, used);
        // With 100 used bytes, offset 40 and 20 bytes per vertex, this takes 60 bytes as 3
        // vertices. An offset past the used bytes is clamped to their end and gives an empty
        // buffer, and a negative one starts at 0.
        index = VertexCreateFromBytes(format, source->m_data + start, static_cast<uint64_t>(used - start),
                                      static_cast<int32_t>((used - start) / size));
    }
    *result = RValue::MakeRef(VERTEX_BUFFER_REF_TYPE, index);
}

// Whether a byte offset within a vertex (0 .. size) falls on a 4-byte component of an element.
bool VertexOnComponent(const VertexFormat* format, int64_t offset)
{
    // Offsets repeat with each vertex, so only the remainder counts. In a 16-byte format with
    // three floats at 0 and a colour at 12, offset 20 (remainder 4) passes as the second float,
    // while 22 (remainder 6) falls inside a component and fails.
    const int64_t r = offset % format->byteSize;
    if (r == 0) return true;
    for (int32_t e = 0; e < format->elementCount; ++e)
    {
        const VertexElement& element = format->elements[e];
        const int64_t start = element.offset;
        if (r >= start && r < start + VertexFormat_TypeSize(element.type) && (r - start) % 4 == 0)
            return true;
    }
    return false;
}

// Copies `bytes` bytes to `destOffset` of the vertex buffer (grown to exactly fit when needed) and
// makes its contents finished in `format`.
void VertexCopyIn(CVertexBuffer* buffer, const VertexFormat* format, int64_t destOffset, const uint8_t* bytes,
                  int64_t count)
{
    const int64_t end = destOffset + count;
    // The used size is a 32-bit field, so an end beyond its range is refused before the buffer is
    // changed.
    if (end > UINT32_MAX)
    {
        KQErrorText("vertex buffer cannot grow past 4 GiB");
        return;
    }
    // Growing may move the block, so `bytes` must not point into this same buffer.
    if (static_cast<int64_t>(buffer->bytes.size()) < end) buffer->bytes.resize(static_cast<size_t>(end), 0);
    std::memmove(buffer->bytes.data() + destOffset, bytes, static_cast<size_t>(count));
    // Both maxima only ever raise the values: an update within the contents leaves them alone.
    // With 3 vertices of 20 bytes, 40 bytes written at offset 60 end at 100, and the count becomes
    // 5.
    buffer->usedBytes = std::max(buffer->usedBytes, static_cast<uint32_t>(end));
    buffer->vertexCount =
        std::max<int32_t>(buffer->vertexCount, static_cast<int32_t>(end / format->byteSize));
    // Also closes a builder that was open, so a half-written vertex is dropped and the checked
    // writers need a new vertex_begin.
    VertexSetFinished(buffer, format);
}

// Overwrites or extends finished vertices with bytes from a byte buffer. Both offsets and the size
// are in bytes, whereas vertex_update_buffer_from_vertex counts in vertices. Nothing is written to
// the result on any path.
VERTEX_BUILTIN(F_VertexUpdateBufferFromBuffer)
{
    if (argc < 3 || argc > 5)
    {
        KQErrorText("vertex_update_buffer_from_buffer: Illegal argument count");
        return;
    }
    CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr)
    {
        KQErrorText("vertex_update_buffer_from_buffer: Vertex Buffer index is out of range");
        return;
    }
    const int64_t destOffset = KQGetInt32(args, 1);
    if (destOffset < 0)
    {
        KQErrorText("vertex_update_buffer_from_buffer: destination offset must be a positive number");
        return;
    }
    const IBuffer* source = VertexByteBufferArg(args, 2);
    if (source == nullptr)
    {
        KQErrorText("vertex_update_buffer_from_buffer: specified buffer doesn't exists");
        return;
    }
    const int64_t srcOffset = argc > 3 ? KQGetInt32(args, 3) : 0;
    if (srcOffset < 0)
    {
        KQErrorText("vertex_update_buffer_from_buffer: source offset must be a positive number");
        return;
    }
    if (buffer->frozen)
    {
        KQErrorText("vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
        return;
    }
    const VertexFormat* format = VertexFinishedFormat(buffer);
    if (format == nullptr || format->byteSize <= 0)
    {
        KQErrorText("vertex_update_buffer_from_buffer: unknown vertex buffer format");
        return;
    }
    const int64_t used = std::max(source->m_usedSize, 0);
    int64_t size = argc > 4 ? KQGetInt32(args, 4) : -1;
    // A missing or negative size asks for all used bytes, and the next line cuts it to what lies
    // after the source offset: with 64 used bytes, offset 48 and size 32, 16 are copied.
    if (size < 0) size = used;
    const int64_t bytes = std::min(size, used - srcOffset);
    // Nothing to copy is no error. As this comes before the alignment tests, a misaligned
    // destination goes unreported in that case.
    if (bytes <= 0) return;
    if (!VertexOnComponent(format, destOffset))
    {
        KQErrorText(
            "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
        return;
    }
    // The end has to lie on a component boundary as well, or the copy would replace part of a
    // component and leave the rest of its old value.
    if (!VertexOnComponent(format, destOffset + bytes))
    {
        KQErrorText("vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
        return;
    }
    VertexCopyIn(buffer, format, destOffset, source->m_data + srcOffset, bytes);
}

VERTEX_BUILTIN(F_VertexUpdateBufferFromVertex)
{
    if (argc < 3 || argc > 5)
    {
        KQErrorText("vertex_update_buffer_from_vertex: Illegal argument count");
        return;
    }
    const int32_t destIndex = VertexIndexArg(args, 0);
    CVertexBuffer* dest = VertexBuffer_Get(destIndex);
    if (dest == nullptr)
    {
        KQErrorText("vertex_update_buffer_from_vertex: destination vertex buffer index is out of range");
        return;
    }
    const int64_t destVertex = KQGetInt32(args, 1);
    if (destVertex < 0)
    {
        KQErrorText("vertex_update_buffer_from_vertex: destination vertex must be a positive number");
        return;
    }
    const int32_t sourceIndex = VertexIndexArg(args, 2);
    const CVertexBuffer* source = VertexBuffer_Get(sourceIndex);
    if (source == nullptr)
    {
        KQErrorText("vertex_update_buffer_from_vertex: source vertex buffer index is out of range");
        return;
    }
    // One buffer cannot be both sides: VertexCopyIn may resize the destination, which would leave
    // the source pointer dangling if it came from the same block.
    if (sourceIndex == destIndex)
    {
        KQErrorText(
            "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
        return;
    }
    if (dest->frozen)
    {
        KQErrorText("vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen");
        return;
    }
    if (source->frozen)
    {
        KQErrorText("vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen");
        return;
    }
    // The format comes from the source and not from the destination, which may not have one yet.
    const VertexFormat* format = VertexFinishedFormat(source);
    if (format == nullptr || format->byteSize <= 0)
    {
        KQErrorText("vertex_update_buffer_from_vertex: unknown source vertex buffer format");
        return;
    }
    const VertexFormat* destFormat = VertexFinishedFormat(dest);
    // A destination without a finished format has nothing to compare and takes over the source's
    // format in the copy. Otherwise the formats are compared by VertexFormat_Equal, so two ids may
    // differ and still match.
    if (destFormat != nullptr && !VertexFormat_Equal(destFormat, format))
    {
        KQErrorText(
            "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same "
            "vertex format");
        return;
    }
    const int64_t srcVertex = argc > 3 ? KQGetInt32(args, 3) : 0;
    if (srcVertex < 0)
    {
        KQErrorText("vertex_update_buffer_from_vertex: source vertex must be a positive number");
        return;
    }
    int64_t count = argc > 4 ? KQGetInt32(args, 4) : -1;
    // A missing or negative count asks for all of the source's vertices; the minimum below then
    // cuts off what lies past its end.
    if (count < 0) count = source->vertexCount;
    const int64_t size = format->byteSize;
    // With 10 source vertices of 20 bytes, start 8 and count 5, this gives min(100, 200 - 160) =
    // 40 bytes, which is 2 vertices. A start at or past the end gives 0 or less, and nothing is
    // copied.
    const int64_t bytes =
        std::min(count * size, static_cast<int64_t>(source->vertexCount) * size - srcVertex * size);
    if (bytes <= 0) return;
    VertexCopyIn(dest, format, destVertex * size, source->bytes.data() + srcVertex * size, bytes);
}

// ---- the table -------------------------------------------------------------------------------

struct VertexBuiltin
{
    const char* name;
    BuiltinFunction checked;
    BuiltinFunction unchecked; // null: not swapped
    // The registered argument count; -1 stands for the built-ins that accept a range and test argc
    // themselves.
    int32_t argc;
};

// The one list behind both registration and swapping. Swapping goes by name, so each spelling of
// vertex_colour needs a row of its own although the functions are the same. A row's two forms must
// read their arguments in the same order.
const VertexBuiltin kVertexBuiltins[] = {
    {"vertex_create_buffer", F_VertexCreateBuffer, nullptr, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, nullptr, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, nullptr, 1},
    {"vertex_begin", F_VertexBegin, nullptr, 2},
    {"vertex_end", F_VertexEnd, nullptr, 1},
    {"vertex_position", F_VertexPosition, F_VertexPositionFast, 3},
    {"vertex_position_3d", F_VertexPosition3D, F_VertexPosition3DFast, 4},
    {"vertex_colour", F_VertexColour, F_VertexColourFast, 3},
    {"vertex_color", F_VertexColour, F_VertexColourFast, 3},
    {"vertex_argb", F_VertexArgb, F_VertexArgbFast, 2},
    {"vertex_texcoord", F_VertexTexcoord, F_VertexTexcoordFast, 3},
    {"vertex_normal", F_VertexNormal, F_VertexNormalFast, 4},
    {"vertex_float1", F_VertexFloat1, F_VertexFloat1Fast, 2},
    {"vertex_float2", F_VertexFloat2, F_VertexFloat2Fast, 3},
    {"vertex_float3", F_VertexFloat3, F_VertexFloat3Fast, 4},
    {"vertex_float4", F_VertexFloat4, F_VertexFloat4Fast, 5},
    {"vertex_ubyte4", F_VertexUbyte4, F_VertexUbyte4Fast, 5},
    {"vertex_submit", F_VertexSubmit, F_VertexSubmitFast, 3},
    {"vertex_submit_ext", F_VertexSubmitExt, F_VertexSubmitExtFast, 5},
    {"vertex_freeze", F_VertexFreeze, F_VertexFreezeFast, 1},
    {"vertex_get_number", F_VertexGetNumber, nullptr, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, nullptr, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, nullptr, 2},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, nullptr, 4},
    {"vertex_update_buffer_from_buffer", F_VertexUpdateBufferFromBuffer, nullptr, -1},
    {"vertex_update_buffer_from_vertex", F_VertexUpdateBufferFromVertex, nullptr, -1},
};
// Adding or removing a row stops the build until this number is changed along with it.
static_assert(sizeof kVertexBuiltins / sizeof kVertexBuiltins[0] == 26);

// ---- the byte-buffer side --------------------------------------------------------------------

// The checks every conversion to a byte buffer shares, in their order, with its message prefix:
// the vertex buffer exists, is not frozen and holds finished vertices.
CVertexBuffer* VertexSourceForBuffer(const RValue* args, const char* prefix, const char* missing,
                                     const char* verb)
{
    // A buffer that passes has at least one vertex and a format id; whether that id still names a
    // format is left to the callers. The message parts are passed in because the callers word them
    // differently.
    CVertexBuffer* buffer = VertexArg(args, 0);
    if (buffer == nullptr)
    {
        KQError("%s: %s", prefix, missing);
        return nullptr;
    }
    if (buffer->frozen)
    {
        KQError("%s: Can't %s frozen vertex buffer.", prefix, verb);
        return nullptr;
    }
    // Vertices without a finished format are reported as empty too, since their layout is not
    // settled.
    if (buffer->vertexCount <= 0 || buffer->format == -1)
    {
        KQError("%s: Can't %s empty vertex buffer.", prefix, verb);
        return nullptr;
    }
    return buffer;
}

// A new byte buffer of the vertices [start, start + count): its reference, or -1.
void VertexToNewBuffer(RValue* result, const CVertexBuffer* buffer, const VertexFormat* format, int64_t start,
                       int64_t count, int32_t kind, int32_t alignment, const char* prefix)
{
    const int64_t bytes = count * format->byteSize;
    // Buffer_Create takes a 32-bit size, so the product is tested in 64 bits before the cast: 200
    // million vertices of 20 bytes need 4,000,000,000 bytes and are refused. A refusal leaves the
    // result as the caller set it, at -1.
    if (bytes > INT32_MAX)
    {
        KQError("%s: Error occurred created buffer", prefix);
        return;
    }
    const int32_t index = Buffer_Create(static_cast<int32_t>(bytes), kind, alignment);
    IBuffer* target = Buffer_Data(index);
    if (target == nullptr)
    {
        KQError("%s: Error occurred created buffer", prefix);
        return;
    }
    // The start is in vertices, so start 8 at 20 bytes each reads from byte 160. The new buffer
    // has exactly the size of the copy, so it needs neither growth nor wrapping.
    IBuffer::CopyMemory(target, buffer->bytes.data() + start * format->byteSize, static_cast<int32_t>(bytes),
                        0, static_cast<int32_t>(bytes), 0, false, false, false);
    *result = RValue::MakeRef(BUFFER_REF_TYPE, index);
}
} // namespace

// Converts all vertices. It is not in kVertexBuiltins, so InitVertexBufferFunctions does not
// register it, and there is no unchecked form to swap in; the same holds for the two functions
// after it.
void F_BufferCreateFromVertexBuffer(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    constexpr const char* kPrefix = "buffer_create_from_vertex_buffer";
    *result = RValue::MakeReal(-1);
    const CVertexBuffer* buffer =
        VertexSourceForBuffer(args, kPrefix, "Specified vertex buffer doesn't exist.", "create buffer from");
    if (buffer == nullptr) return;
    const int32_t kind = KQGetInt32(args, 1);
    const int32_t alignment = KQGetInt32(args, 2);
    // Tested before the format and before any buffer is created, so a refused alignment leaves
    // nothing behind.
    if (alignment < 1 || alignment > 1024)
    {
        KQError("%s: Illegal alignment size", kPrefix);
        return;
    }
    // The format may have been deleted since vertex_end: refused as the _ext form does.
    const VertexFormat* format = VertexFinishedFormat(buffer);
    if (format == nullptr)
    {
        KQError("%s: vertex format is invalid.", kPrefix);
        return;
    }
    // VertexSourceForBuffer has made sure of at least one vertex, so the byte count is not 0
    // unless the format itself has no bytes.
    VertexToNewBuffer(result, buffer, format, 0, buffer->vertexCount, kind, alignment, kPrefix);
}

void F_BufferCreateFromVertexBufferExt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    constexpr const char* kPrefix = "buffer_create_from_vertex_buffer_ext";
    *result = RValue::MakeReal(-1);
    const CVertexBuffer* buffer =
        VertexSourceForBuffer(args, kPrefix, "Specified vertex buffer doesn't exist.", "create buffer from");
    if (buffer == nullptr) return;
    const int32_t kind = KQGetInt32(args, 1);
    const int32_t alignment = KQGetInt32(args, 2);
    if (alignment < 1 || alignment > 1024)
    {
        KQError("%s: Illegal alignment size", kPrefix);
        return;
    }
    const int64_t start = KQGetInt32(args, 3);
    const int64_t count = KQGetInt32(args, 4);
    const VertexFormat* format = VertexRangeFormat(kPrefix, buffer, start, count);
    if (format == nullptr) return;
    // VertexRangeFormat has tested the start but not the end, so the count is cut here to the
    // vertices that remain.
    VertexToNewBuffer(result, buffer, format, start, std::min(count, buffer->vertexCount - start), kind,
                      alignment, kPrefix);
}

void F_BufferCopyFromVertexBuffer(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    constexpr const char* kPrefix = "buffer_copy_from_vertex_buffer";
    *result = RValue::MakeUnset();
    // Arguments 1 to 4 are read before any check, so a value of the wrong type is reported ahead
    // of a missing vertex buffer. A missing target, in turn, is reported only after the vertex
    // range has passed.
    const int64_t start = KQGetInt32(args, 1);
    const int64_t count = KQGetInt32(args, 2);
    IBuffer* target = VertexByteBufferArg(args, 3);
    const int64_t destOffset = KQGetInt32(args, 4);
    const CVertexBuffer* buffer =
        VertexSourceForBuffer(args, kPrefix, "Illegal Vertex Buffer Index", "copy from");
    if (buffer == nullptr) return;
    const VertexFormat* format = VertexRangeFormat(kPrefix, buffer, start, count);
    if (format == nullptr) return;
    if (target == nullptr)
    {
        KQError("%s: Illegal Destination Buffer Index", kPrefix);
        return;
    }
    // Cut to the vertices after the start, as in the creating form: with 10 vertices, start 8 and
    // count 5 copy 2.
    const int64_t n = std::min(count, buffer->vertexCount - start);
    const int64_t bytes = n * format->byteSize;
    // The target may grow if it is a buffer_grow buffer or has no size yet, and a buffer_wrap
    // target is written with wrapping. The destination offset is in bytes, while start and count
    // are in vertices.
    IBuffer::CopyMemory(target, buffer->bytes.data() + start * format->byteSize, static_cast<int32_t>(bytes),
                        0, static_cast<int32_t>(bytes), static_cast<int32_t>(destOffset),
                        target->m_kind == buffer_grow || target->m_size == 0, target->m_kind == buffer_wrap,
                        false);
}

// Registers the checked forms, so these are in force until Vertex_SetCheckedFunctions(false) is
// called.
void InitVertexBufferFunctions()
{
    for (const VertexBuiltin& b : kVertexBuiltins)
        Code_Function_Add(b.name, b.checked, b.argc);
}

// Switches the writers, submission and freezing between their two forms at any time and in either
// direction. Entries are found by name, so the names have to be registered first; rows without an
// unchecked form keep their only function.
void Vertex_SetCheckedFunctions(bool checked)
{
    for (const VertexBuiltin& b : kVertexBuiltins)
        if (b.unchecked != nullptr) Code_Function_Replace(b.name, checked ? b.checked : b.unchecked);
}
