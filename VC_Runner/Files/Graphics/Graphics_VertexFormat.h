// Vertex formats: script-described vertex layouts (elements of a type and a usage, packed without
// padding), registered by id (a creation counter with bit 0x1000000, never reused within a run),
// their OpenGL ES attribute descriptions, format comparison, the byte-order swap used when buffers
// and vertex buffers exchange bytes, and the GL buffer object a frozen vertex buffer draws from.
#pragma once

#include <cstddef>
#include <cstdint>

struct CVertexBuffer;
class CGLTexture;

constexpr uint32_t VERTEX_FORMAT_ID_BIT = 0x1000000;
constexpr int32_t VERTEX_FORMAT_MAX_ELEMENTS = 32;

// Element types.
constexpr int32_t VERTEX_TYPE_FLOAT1 = 1;
constexpr int32_t VERTEX_TYPE_FLOAT2 = 2;
constexpr int32_t VERTEX_TYPE_FLOAT3 = 3;
constexpr int32_t VERTEX_TYPE_FLOAT4 = 4;
constexpr int32_t VERTEX_TYPE_COLOUR = 5;
constexpr int32_t VERTEX_TYPE_UBYTE4 = 6;
// Element usages.
constexpr int32_t VERTEX_USAGE_POSITION = 1;
constexpr int32_t VERTEX_USAGE_COLOUR = 2;
constexpr int32_t VERTEX_USAGE_NORMAL = 3;
constexpr int32_t VERTEX_USAGE_TEXCOORD = 4;

struct VertexElement
{
    int32_t offset;
    int32_t type;
    int32_t usage;
    uint32_t slotBit;
};

struct VertexAttrib
{
    uint32_t glType;
    int32_t components;
    bool normalised;
    int32_t usageIndex;
};

struct VertexFormat
{
    uint32_t id = 0;
    int32_t elementCount = 0;
    VertexElement* elements = nullptr;
    VertexAttrib* attribs = nullptr; // built when the format is ended
    uint32_t slotBits = 0;
    int32_t byteSize = 0; // the stride
    uint32_t usageMask = 0;
};

// --- building (the built-ins' engine side) -------------------------------------------------------

// The format under construction, null when none.
VertexFormat* VertexFormat_Current();
// Starts a format; false when one is under construction.
bool VertexFormat_Begin();
// Adds an element to the format under construction; false when there is none or no slot bit is
// left (32 elements).
bool VertexFormat_Add(int32_t type, int32_t usage);
// Registers the format under construction and gives its id; 0 when none is under construction.
uint32_t VertexFormat_End();

void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t slotBit);
void VertexFormat_BuildAttribs(VertexFormat* format);
void VertexFormat_FreeAttribs(VertexFormat* format);
VertexFormat* VertexFormat_Get(uint32_t id);
void VertexFormat_Delete(VertexFormat* format);
// Game end: every format freed (the batch flushed first); the id counter goes on.
void VertexFormat_FreeAll();
// The creation counter the next format's id is made from (a new run starts at 0).
void VertexFormat_SetNextCounter(uint32_t counter);
bool VertexFormat_Equal(const VertexFormat* a, const VertexFormat* b);
int32_t VertexFormat_ElementWordSize(int32_t type);
int32_t VertexFormat_TypeSize(int32_t type);
int32_t VertexFormat_TypeWords(int32_t type);
// The stride of a layout word: the plain layouts' own value, a registered format's byte size, 1
// (logged "Invalid vertex format: 0x%x\n") for an unknown id.
int32_t VertexFormat_Stride(uint32_t layout);

// Reverses every 4-byte word of every element of the vertices from `start`. Without wrapping a
// non-negative buffer size limits the count to the vertices that fit before the end; with wrapping
// (flag bit 0) the count is limited to what fits in the whole buffer and positions are taken
// modulo its size. Nothing for null bytes, or a negative size with wrapping.
void VertexFormat_SwapEndian(const VertexFormat* format, uint8_t* bytes, int32_t vertexCount, int32_t start,
                             int32_t bufferSize, uint32_t flags);

// --- the GL side of vertex buffers ---------------------------------------------------------------

bool VertexBuffer_InitGL(CVertexBuffer* buffer, uint32_t layout, uint32_t size, uint32_t usageFlags);
void VertexBuffer_UploadGL(CVertexBuffer* buffer, const uint8_t* bytes, uint32_t byteCount);
bool VertexBuffer_HasGL(const CVertexBuffer* buffer);
void VertexBuffer_DeleteGL(CVertexBuffer* buffer);
// Deletes the GL buffer of every vertex buffer that has one (game end).
void VertexBuffer_FreeAllGL();
bool GR_VertexBuffer_CanUseGL();
// Draws `count` vertices of the buffer's GL buffer from `byteOffset`; nothing below 1 vertex or
// without a GL buffer. The draw is cut to the vertices the GL buffer holds from its first vertex.
void GR_VertexBuffer_Draw(int32_t type, int32_t count, uint32_t byteOffset, uint32_t layout, CGLTexture* texture,
                          CVertexBuffer* buffer);
