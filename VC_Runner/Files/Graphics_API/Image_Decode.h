// Image decoding: encoded images held in memory (PNG, the engine's QOI container and its bzip2-packed
// form, GIF, JPEG) become 32-bit RGBA pixels (bytes red, green, blue, alpha, rows top-down, no
// padding) in a memory-manager block the caller frees; the compressed kinds (DDS, ASTC, legacy PVR)
// and the engine's raw image only have their headers read. Nothing here touches OpenGL ES.
//
// Every read is bounded by the bytes given: a header field is read only when its bytes are
// present, and a size from a header is checked against the largest texture size before anything
// is allocated. A decoder that fails returns null (and -1 for a size it reports) and frees what
// it made. Every decoder runs on any thread.
#pragma once

#include <cstdint>

// The global texture scale: a power of two, 1 by default; scalable PNG decodes halve the image
// log2(scale) times.
void Texture_SetGlobalScale(int32_t scale);
int32_t Texture_GetGlobalScale();
// The largest width or height any decoder accepts: the device's largest texture size, or while no
// device has reported one the fallback (16384 unless set).
int32_t Image_GetMaxDimension();
void Image_SetFallbackMaxDimension(int32_t largest);

// --- PNG ----------------------------------------------------------------------------------------

// Pixels of a PNG (every colour type and depth comes out as 8-bit RGBA); null with -1, -1 on
// failure. With `scalable` set and a global texture scale above 1 the image is halved in place.
// Each call decodes its own input into a block of its own, which FreePNGFile frees.
uint8_t* LoadPNGFile(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, bool scalable);
void FreePNGFile(uint8_t* pixels);
// Decodes into `pixels` when given (it must hold width x height x 4 bytes of the header's size),
// else into a new block; the result is the pixel block or null.
uint8_t* ReadPNG(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, uint8_t* pixels);
// The size from the header; -1, -1 and false when it cannot be read.
bool GetPNGSize(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height);
// Halves `*width` x `*height` pixels in place as the global texture scale asks.
void Image_ApplyGlobalScale(uint8_t* pixels, int32_t* width, int32_t* height);
// Box resampling of `source` (width x height) into `destination` (new width x new height); may run
// in place when halving.
void ScaleImageBox(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t width, int32_t height,
                   const uint8_t* source);

// --- QOI ("fioq", and "2zoq" whose bzip2 stream unpacks to a "fioq" of the same size) -----------

constexpr uint32_t IMAGE_QOI_HEADER_BYTES = 12;
uint8_t* DecodeQOI(const uint8_t* container, uint32_t byteCount, int32_t* width, int32_t* height);
// The size of the (outer) header; false when it cannot be read.
bool GetQOISize(const uint8_t* container, uint32_t byteCount, int32_t* width, int32_t* height);
void FreeQOI(uint8_t* pixels);

// --- GIF (first frame) --------------------------------------------------------------------------

// Pixels of the logical screen with the first frame at its offset; transparent pixels have alpha
// 0 and, with `bleed`, the average colour of their opaque neighbours.
uint8_t* ReadGIF(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, bool bleed);
bool GetGIFSize(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height);
void FreeGIF(uint8_t* pixels);

// --- JPEG ---------------------------------------------------------------------------------------

// Grey and RGB come out opaque, 4-component data as it is. Truncated data ends the decode (null). A fatal
// library error is raised as a script error on the main thread; on any other thread it is logged
// and the decode gives null.
uint8_t* ReadJPEG(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height);
bool GetJPEGSize(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height);
void FreeJPEG(uint8_t* pixels);

// --- headers of the kinds that are uploaded as they are -----------------------------------------

constexpr int32_t IMAGE_FORMAT_DXT5 = 5;
constexpr int32_t IMAGE_FORMAT_BC7 = 16;
constexpr int32_t IMAGE_FORMAT_DDS_ASTC = 17;
constexpr uint32_t IMAGE_DDS_HEADER_BYTES = 128;
constexpr uint32_t IMAGE_DDS_DX10_HEADER_BYTES = 148;

// DDS: header size 124, pixel-format size 32, pixel-format flags exactly 4 and a known FourCC.
// Width, height and mip count are stored before the pixel-format check; `format` keeps its value
// for a DX10 header of another DXGI format. The block size only for format 17, when asked for.
bool ReadDDSHeader(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, int32_t* mipCount,
                   int32_t* format, int32_t* blockWidth, int32_t* blockHeight);
// Bytes of the DDS header (128, or 148 with a DX10 header); 0 when the header is not there.
uint32_t Image_DDSHeaderBytes(const uint8_t* bytes, uint32_t byteCount);
// A new block with the data after the header; null when there is none. FreeDDSData frees it.
uint8_t* CopyDDSData(const uint8_t* bytes, uint32_t byteCount, uint32_t* dataBytes);
void FreeDDSData(uint8_t* data);

struct ImageASTCHeader
{
    int32_t blockWidth = 0, blockHeight = 0, blockDepth = 0;
    int32_t width = 0, height = 0, depth = 0;
    uint64_t dataBytes = 0; // what the blocks of the image take
};
constexpr uint32_t IMAGE_ASTC_MAGIC = 0x5CA1AB13u;
constexpr uint32_t IMAGE_ASTC_HEADER_BYTES = 16;
// False when the 16 header bytes are not there, a block size is 0 or a size is out of range.
bool ReadASTCHeader(const uint8_t* bytes, uint32_t byteCount, ImageASTCHeader* header);
// Bytes of the blocks covering width x height x depth pixels.
uint64_t Image_ASTCDataBytes(int32_t width, int32_t height, int32_t depth, int32_t blockWidth, int32_t blockHeight,
                             int32_t blockDepth);

constexpr uint32_t IMAGE_PVR_HEADER_BYTES = 52;
// Legacy PVR: "PVR!" at 44; width at 8, height at 4.
bool ReadPVRHeader(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height);

constexpr uint32_t IMAGE_RAW_MAGIC = 0x20574152u; // "RAW "
constexpr uint32_t IMAGE_RAW_HEADER_BYTES = 16;
constexpr uint32_t IMAGE_RAW_KIND_4444 = 1;
// The engine's raw image; false unless the header and all its pixels are there.
bool ReadRAWHeader(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, uint32_t* kind);

// --- worker decodes -----------------------------------------------------------------------------

// Called on the worker with the decoded pixels (the receiver frees them with the memory manager),
// or with null, -1, -1.
using ImageDecodeCallback = void (*)(uint8_t* pixels, int32_t width, int32_t height, void* userData);
// Queue a decode job on the game's job manager, within `taskGroup` (a task token, -1 none). False
// when the bytes, their count or the callback is missing or the job cannot be queued. The PNG job
// applies the global texture scale when `scale` is set; GIF always bleeds.
bool StartPNGDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                    int32_t taskGroup, bool scale);
bool StartQOIDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                    int32_t taskGroup, bool flag);
bool StartGIFDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                    int32_t taskGroup, bool flag);
bool StartJPEGDecode(const uint8_t* bytes, uint32_t byteCount, ImageDecodeCallback callback, void* userData,
                     int32_t taskGroup, bool flag);
