/*
 * Exposes the buffer table to scripts: handlers take script arguments, find an IBuffer by its
 * index, pass the work to it and store the answer. InitBufferFunctions creates the frame mutex and
 * then registers the rows of kBufferBuiltins; the handlers here do not look at argc, so the count
 * in a row is what lets them index args. Many handlers store a failure answer first and return
 * early after an error, while others leave the result as it arrived. Buffers built by loading or
 * decoding stay private to the handler until Buffer_Adopt puts them in the table.
 */
#include "Function/Function_Buffer.h"
#include "Function/Function_VertexBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// The reference type a surface argument is read as. It is the same number as kCameraRefSurface in
// Function_Camera.cpp, so the reference that view_get_surface_id returns fits the surface
// built-ins here.
constexpr int32_t kBufferSurfaceRefType = 0x08000004;

// The one signature shared by the handlers in this family; it has to match BuiltinFunction, the
// type kBufferBuiltins stores. Parameters are maybe_unused because most handlers need just result
// and args.
#define BUFFER_BUILTIN(name)                                                                           \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                       \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// Script name of the built-in now running, so that helpers shared by several handlers can name the
// right one in their messages.
const char* BufferBuiltinName()
{
    return Code_Function_GetName(g_pCurrentBuiltin);
}

// The buffer that argument i names: a "buffer" reference or a number inside the capacity (else
// the argument getters' errors), naming a live buffer (else "Illegal Buffer Index %d"); null after
// an error.
IBuffer* BufferArg(const RValue* args, int32_t i)
{
    // Passing the capacity bounds the number, but a slot inside the capacity can still be empty,
    // which is why the pointer is tested separately below.
    const int32_t index = KQGetRef(args, i, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
    if (index < 0) return nullptr;
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) KQError("Illegal Buffer Index %d", index);
    return buffer;
}

// The index argument i names without the getters' errors: -1 for a reference of another type.
int32_t BufferPlainIndex(const RValue* args, int32_t i)
{
    return static_cast<int32_t>(KQGetRefRaw(args, i, BUFFER_REF_TYPE, true));
}

// A negative index leaves the result alone, so callers must store their failure answer beforehand;
// the ones here store -1.
void BufferResultRef(RValue* result, int32_t index)
{
    if (index >= 0) *result = RValue::MakeRef(BUFFER_REF_TYPE, index);
}

// A file-name argument; a name with a zero byte inside it (which the file layer would cut short)
// or no text is refused with null.
const char* BufferFileNameArg(const RValue* args, int32_t i)
{
    const char* name = KQGetString(args, i);
    if (name == nullptr) return nullptr;
    // Compares the stored length, without its top bit, to what strlen sees. The four characters
    // 'a', 'b', zero, 'c' have length 4 but strlen 2, so that name is refused.
    if ((args[i].kind & KIND_MASK) == VALUE_STRING && args[i].pString != nullptr &&
        static_cast<int64_t>(args[i].pString->length & 0x7FFFFFFFu) != static_cast<int64_t>(std::strlen(name)))
    {
        g_ConsoleOutput.Output("%s: file name contains a zero byte\n", BufferBuiltinName());
        return nullptr;
    }
    return name;
}

// The surface argument i: a live surface (else "surface does not exist %d"), -1 after an error. With
// no surface access in this build the built-in is not available at all.
int32_t BufferSurfaceArg(const RValue* args, int32_t i)
{
    if (!Buffer_SurfaceAccessInstalled())
    {
        KQError("%s is not part of this build", BufferBuiltinName());
        return -1;
    }
    const int32_t surface = KQGetRefValidated(args, i, kBufferSurfaceRefType, nullptr, true, false);
    if (!Buffer_SurfaceExists(surface))
    {
        KQError("surface does not exist %d", surface);
        return -1;
    }
    return surface;
}

// The kinds that buffer_get_type, buffer_get_alignment and buffer_exists read as an index.
bool BufferIndexKind(const RValue* value)
{
    // Undefined, arrays and the remaining kinds fall to the default, so buffer_exists(undefined)
    // answers false instead of raising an error.
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return true;
        default:
            return false;
    }
}

// The live buffer that argument 0 names for the quiet queries; null without an error for other
// kinds and empty slots.
IBuffer* BufferQueryArg(const RValue* args)
{
    // The kind test has to come before KQGetRef, which reports unsuitable arguments itself and
    // would end the quiet behaviour.
    if (!BufferIndexKind(&args[0])) return nullptr;
    const int32_t index = KQGetRef(args, 0, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
    return index < 0 ? nullptr : Buffer_Data(index);
}

// Size 0 is accepted, and so are alignments from 1 to 1024 inclusive. The result is still -1 if a
// check fails or Buffer_Create gives back a negative index.
BUFFER_BUILTIN(F_BufferCreate)
{
    *result = RValue::MakeReal(-1);
    const int32_t size = KQGetInt32(args, 0);
    const int32_t kind = KQGetInt32(args, 1);
    const int32_t alignment = KQGetInt32(args, 2);
    if (size < 0)
    {
        KQError("buffer_create: Illegal size %d", size);
        return;
    }
    if (alignment < 1 || alignment > 1024)
    {
        KQError("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    BufferResultRef(result, Buffer_Create(size, kind, alignment));
}

// Buffer_Delete answers with a user count: 1 or more means the buffer is still in use and the
// error is raised, anything lower is silent.
BUFFER_BUILTIN(F_BufferDelete)
{
    const int32_t index = KQGetRef(args, 0, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
    if (index < 0) return;
    const int32_t users = Buffer_Delete(index);
    if (users >= 1) KQError("Cannot delete buffer, it's in use by %d others", users);
}

// The value goes to Write as a raw RValue, and the type number decides how it is stored. Undefined
// is stopped here first; the message counts arguments from 1, so args[2] is argument 3.
BUFFER_BUILTIN(F_BufferWrite)
{
    *result = RValue::MakeReal(-1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t type = KQGetInt32(args, 1);
    if ((args[2].kind & KIND_MASK) == VALUE_UNDEFINED)
    {
        KQError("%s: argument 3 incorrect type (%s) expecting a Number (KQGR)", BufferBuiltinName(),
                RValue_KindName(&args[2]));
        return;
    }
    *result = RValue::MakeReal(buffer->Write(type, &args[2]));
}

// Reads into a local value, so a failed read leaves the 0 stored at the start as the answer.
BUFFER_BUILTIN(F_BufferRead)
{
    *result = RValue::MakeReal(0);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    RValue value;
    if (buffer->Read(KQGetInt32(args, 1), &value) != BUFFER_OK)
    {
        // On failure Read leaves its reason in the value itself: a real equal to
        // BUFFER_READ_PAST_END means the end was passed. This must be worked out before Clear
        // wipes the value; other failures stay silent.
        const bool pastEnd = (value.kind & KIND_MASK) == VALUE_REAL && value.val == BUFFER_READ_PAST_END;
        value.Clear();
        if (pastEnd) KQError("Attempting to read from outside the buffer, returning 0");
        return;
    }
    *result = value;
    value.Clear();
}

// Peek writes straight into the result, and no default is stored first, so after a bad buffer
// argument the result stays as it arrived.
BUFFER_BUILTIN(F_BufferPeek)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Reading the offset in its own statement fixes the order of the two reads; C++ leaves the
    // order of evaluation inside one argument list open.
    const int32_t offset = KQGetInt32(args, 1);
    buffer->Peek(offset, KQGetInt32(args, 2), result);
}

// The value is handed over unconverted as &args[3]; the type number in argument 2 tells Poke how
// to store it.
BUFFER_BUILTIN(F_BufferPoke)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t offset = KQGetInt32(args, 1);
    buffer->Poke(offset, KQGetInt32(args, 2), &args[3]);
}

// The answer is what Seek returns, so a script learns the outcome of the move without a separate
// buffer_tell.
BUFFER_BUILTIN(F_BufferSeek)
{
    *result = RValue::MakeReal(-1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t base = KQGetInt32(args, 1);
    *result = RValue::MakeReal(buffer->Seek(base, KQGetInt32(args, 2)));
}

BUFFER_BUILTIN(F_BufferTell)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferArg(args, 0)) *result = RValue::MakeReal(buffer->m_position);
}

BUFFER_BUILTIN(F_BufferGetSize)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferArg(args, 0)) *result = RValue::MakeReal(buffer->m_size);
}

// Uses the quiet lookup: an empty slot or an unsuitable kind answers -1 with no error, unlike
// buffer_get_size, which raises "Illegal Buffer Index".
BUFFER_BUILTIN(F_BufferGetType)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferQueryArg(args)) *result = RValue::MakeReal(buffer->m_kind);
}

BUFFER_BUILTIN(F_BufferGetAlignment)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferQueryArg(args)) *result = RValue::MakeReal(buffer->m_alignment);
}

// Takes the plain index, so a number beyond the capacity or a reference of another type (-1) is a
// false answer and not an error. This relies on Buffer_Data giving null for such indices.
BUFFER_BUILTIN(F_BufferExists)
{
    *result = RValue::MakeBool(false);
    if (!BufferIndexKind(&args[0])) return;
    *result = RValue::MakeBool(Buffer_Data(BufferPlainIndex(args, 0)) != nullptr);
}

// Zero is a legal new size; only negative sizes are refused before Resize sees them.
BUFFER_BUILTIN(F_BufferResize)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t size = KQGetInt32(args, 1);
    if (size < 0)
    {
        KQError("buffer_resize: Illegal size %d", size);
        return;
    }
    buffer->Resize(size);
}

// Script order is buffer, offset, type, value, size, but Fill takes the size second, so args[4] is
// read ahead of the value in args[3].
BUFFER_BUILTIN(F_BufferFill)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t offset = KQGetInt32(args, 1);
    const int32_t type = KQGetInt32(args, 2);
    buffer->Fill(offset, KQGetInt32(args, 4), type, &args[3], 0, true);
}

// The source and destination of the copies, read as plain indices.
bool BufferCopyEnds(const RValue* args, int32_t sourceArg, int32_t destArg, IBuffer** source, IBuffer** dest)
{
    // sourceArg and destArg are positions in args, not buffer indices. The source is checked
    // first, so when both are bad only the source is reported.
    const int32_t s = BufferPlainIndex(args, sourceArg);
    *source = Buffer_Data(s);
    if (*source == nullptr)
    {
        KQError("Illegal Source Buffer Index %d", s);
        return false;
    }
    const int32_t d = BufferPlainIndex(args, destArg);
    *dest = Buffer_Data(d);
    if (*dest == nullptr)
    {
        KQError("Illegal Destination Buffer Index %d", d);
        return false;
    }
    // Compares the objects and not the arguments, so a reference and a plain number that name the
    // same buffer are caught too.
    if (*source == *dest)
    {
        KQError("Source and Destination buffers can't be the same");
        return false;
    }
    return true;
}

// The destination is argument 3, behind the source offset and size. The result is 0 whether or not
// the copy ran.
BUFFER_BUILTIN(F_BufferCopy)
{
    *result = RValue::MakeReal(0);
    IBuffer* source = nullptr;
    IBuffer* dest = nullptr;
    if (!BufferCopyEnds(args, 0, 3, &source, &dest)) return;
    source->Copy(KQGetInt32(args, 1), KQGetInt32(args, 2), dest, KQGetInt32(args, 4));
}

// A position wrapped into a buffer of n bytes (n > 0).
int64_t BufferWrapPosition(int64_t p, int64_t n)
{
    // C++ remainders keep the sign of the dividend, hence the second step: p = -3, n = 10 gives
    // -3, then 7, then 7; p = 23 gives 3, then 13, then 3.
    return ((p % n) + n) % n;
}

// Copies count runs of size bytes, moving both offsets by their own stride after a run. With
// offsets 0, size 2, strides 4 and 2 and count 3, source bytes 0, 1, 4, 5, 8, 9 land in
// destination bytes 0 to 5.
BUFFER_BUILTIN(F_BufferCopyStride)
{
    *result = RValue::MakeReal(0);
    const int32_t sourceIndex = KQGetInt32(args, 0);
    IBuffer* source = Buffer_Data(sourceIndex);
    if (source == nullptr)
    {
        KQError("Illegal Source Buffer Index %d", sourceIndex);
        return;
    }
    // Offsets, sizes and strides are widened to 64 bits, so the products and sums below cannot
    // overflow whatever 32-bit values a script passes.
    int64_t srcOffset = KQGetInt32(args, 1);
    const int64_t size = KQGetInt32(args, 2);
    const int64_t srcStride = KQGetInt32(args, 3);
    const int64_t count = KQGetInt32(args, 4);
    const int32_t destIndex = KQGetInt32(args, 5);
    int64_t destOffset = KQGetInt32(args, 6);
    const int64_t destStride = KQGetInt32(args, 7);
    // An empty buffer has no position to bring a negative offset to.
    if (srcOffset < 0 && source->m_size > 0) srcOffset = BufferWrapPosition(srcOffset, source->m_size);
    if (size < 0)
    {
        KQError("Size cannot be a negative number");
        return;
    }
    if (count < 0)
    {
        KQError("Count cannot be a negative number");
        return;
    }
    IBuffer* dest = Buffer_Data(destIndex);
    if (dest == nullptr)
    {
        KQError("Illegal Destination Buffer Index %d", destIndex);
        return;
    }
    if (dest == source)
    {
        KQError("Source and Destination buffers can't be the same");
        return;
    }
    // Nothing to copy is no error. The test on the source size also keeps a zero divisor out of
    // BufferWrapPosition in the loop.
    if (size == 0 || count == 0 || source->m_size <= 0) return;
    if (destOffset < 0 && dest->m_size > 0) destOffset = BufferWrapPosition(destOffset, dest->m_size);
    // Every byte is a step of the loop: a copy longer than any buffer can hold is refused.
    if (size * count > INT32_MAX)
    {
        KQError("buffer_copy_stride: %lld bytes are more than a buffer can hold", static_cast<long long>(size * count));
        return;
    }
    // A growing destination is enlarged once before the loop, because the loop itself stops at the
    // end of a buffer that does not wrap.
    if (dest->m_kind == buffer_grow)
    {
        // The end of the furthest run. Offset 0, size 2, stride 2 and count 3 need 0 + 2 + 4 = 6
        // bytes; with a negative stride the first run reaches furthest, so the stride part counts
        // as 0.
        const int64_t need = destOffset + size + std::max<int64_t>((count - 1) * destStride, 0);
        // Keeps the needed size plus one whole alignment within int32_t, which is the type Resize
        // takes.
        if (need > INT32_MAX - dest->m_alignment)
        {
            KQError("buffer_copy_stride: the destination cannot grow to %lld bytes", static_cast<long long>(need));
            return;
        }
        if (need > dest->m_size) dest->Resize(static_cast<int32_t>(need));
    }
    // Sizes are taken after the possible Resize above; a destination size read earlier would cut
    // the copy short.
    const int64_t srcSize = source->m_size;
    const int64_t destSize = dest->m_size;
    for (int64_t run = 0; run < count; ++run)
    {
        for (int64_t j = 0; j < size; ++j)
        {
            int64_t s = srcOffset + j;
            int64_t d = destOffset + j;
            if (s < 0 || s >= srcSize)
            {
                // Leaving a buffer that does not wrap ends the whole copy, not just this run, and
                // the bytes already written stay. A wrapping source carries on from the other end.
                if (source->m_kind != buffer_wrap) return;
                s = BufferWrapPosition(s, srcSize);
            }
            if (d < 0 || d >= destSize)
            {
                // An empty wrapping destination must stop here too, since wrapping by a size of 0
                // would divide by zero.
                if (dest->m_kind != buffer_wrap || destSize <= 0) return;
                d = BufferWrapPosition(d, destSize);
            }
            dest->m_data[d] = source->m_data[s];
            // The used size follows the highest byte written: writing byte 9 makes it at least 10,
            // and writing lower bytes leaves it alone.
            dest->m_usedSize = static_cast<int32_t>(std::max<int64_t>(dest->m_usedSize, d + 1));
        }
        srcOffset += srcStride;
        destOffset += destStride;
    }
}

// The used size can only rise, up to the buffer's size. With m_usedSize 10 and m_size 64, asking
// for 4 keeps 10, 30 gives 30 and 100 gives 64.
BUFFER_BUILTIN(F_BufferSetUsedSize)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t size = KQGetInt32(args, 1);
    if (size < 0)
    {
        KQError("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    buffer->m_usedSize = std::min(std::max(size, buffer->m_usedSize), buffer->m_size);
}

// Gives the script the data pointer itself, not a copy of the bytes, so it describes the block the
// buffer holds at this moment.
BUFFER_BUILTIN(F_BufferGetAddress)
{
    if (IBuffer* buffer = BufferArg(args, 0)) *result = RValue::MakePtr(buffer->m_data);
}

// The argument is a data type number, not a buffer, so no table lookup takes place.
BUFFER_BUILTIN(F_BufferSizeof)
{
    *result = RValue::MakeReal(IBuffer_SizeOf(KQGetInt32(args, 0)));
}

// The digest method stores its own answer in the result; the -1 remains when the buffer argument
// is bad. SHA1 and CRC32 follow the same pattern.
BUFFER_BUILTIN(F_BufferMD5)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->MD5(result, KQGetInt32(args, 1), KQGetInt32(args, 2));
}

BUFFER_BUILTIN(F_BufferSHA1)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->SHA1(result, KQGetInt32(args, 1), KQGetInt32(args, 2));
}

BUFFER_BUILTIN(F_BufferCRC32)
{
    *result = RValue::MakeReal(-1);
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->CRC32(result, KQGetInt32(args, 1), KQGetInt32(args, 2));
}

// Stores a string first, so the answer is text even when the buffer argument is bad.
BUFFER_BUILTIN(F_BufferBase64Encode)
{
    RValue_SetString(result, "");
    if (IBuffer* buffer = BufferArg(args, 0))
        buffer->Base64Encode(result, KQGetInt32(args, 1), KQGetInt32(args, 2));
}

// The new buffer enters the table only after the text has decoded. On failure it is deleted here
// and the result stays -1; on success it passes to Buffer_Adopt and must not be deleted here.
BUFFER_BUILTIN(F_BufferBase64Decode)
{
    *result = RValue::MakeReal(-1);
    const char* text = KQGetString(args, 0);
    IBuffer* buffer = new CBuffer();
    if (!buffer->Base64Decode(text, 0, -1))
    {
        delete buffer;
        return;
    }
    BufferResultRef(result, Buffer_Adopt(buffer));
}

// Decodes into an existing buffer, with argument 2 as the offset that buffer_base64_decode sets to
// 0.
BUFFER_BUILTIN(F_BufferBase64DecodeExt)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* text = KQGetString(args, 1);
    buffer->Base64Decode(text, KQGetInt32(args, 2), -1);
}

BUFFER_BUILTIN(F_BufferSave)
{
    *result = RValue::MakeReal(0);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    if (const char* name = BufferFileNameArg(args, 1)) buffer->Save(name, 0, -1);
}

// Offset and size are read before the name is tested, so problems with those arguments are
// reported even when the name is refused.
BUFFER_BUILTIN(F_BufferSaveExt)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* name = BufferFileNameArg(args, 1);
    const int32_t offset = KQGetInt32(args, 2);
    const int32_t size = KQGetInt32(args, 3);
    if (name != nullptr) buffer->Save(name, offset, size);
}

// Failure is a console line and a -1 answer, not a script error. A refused name and a failed Load
// share this path, and the buffer made in advance is deleted in both cases.
BUFFER_BUILTIN(F_BufferLoad)
{
    *result = RValue::MakeReal(-1);
    const char* name = BufferFileNameArg(args, 0);
    IBuffer* buffer = new CBuffer();
    if (name == nullptr || buffer->Load(name, 0, -1, 0) == 0)
    {
        delete buffer;
        g_ConsoleOutput.Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name != nullptr ? name : "");
        return;
    }
    BufferResultRef(result, Buffer_Adopt(buffer));
}

// Takes the file from its start; the script's offset is the place in the buffer, Load's last
// argument, as buffer_load_partial shows with its four explicit values.
BUFFER_BUILTIN(F_BufferLoadExt)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* name = BufferFileNameArg(args, 1);
    const int32_t offset = KQGetInt32(args, 2);
    if (name != nullptr) buffer->Load(name, 0, -1, offset);
}

BUFFER_BUILTIN(F_BufferLoadPartial)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const char* name = BufferFileNameArg(args, 1);
    const int32_t srcOffset = KQGetInt32(args, 2);
    const int32_t srcSize = KQGetInt32(args, 3);
    const int32_t destOffset = KQGetInt32(args, 4);
    if (name != nullptr) buffer->Load(name, srcOffset, srcSize, destOffset);
}

// GetSurface has no offset parameter, so Seek puts the buffer's position there first; the script's
// earlier position is lost. SetSurface takes its offset directly and needs no Seek.
BUFFER_BUILTIN(F_BufferGetSurface)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = BufferSurfaceArg(args, 1);
    if (surface < 0) return;
    buffer->Seek(0, KQGetInt32(args, 2));
    buffer->GetSurface(surface);
}

BUFFER_BUILTIN(F_BufferSetSurface)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = BufferSurfaceArg(args, 1);
    if (surface < 0) return;
    buffer->SetSurface(surface, KQGetInt32(args, 2));
}

BUFFER_BUILTIN(F_BufferGetSurfaceDepth)
{
    *result = RValue::MakeBool(false);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = BufferSurfaceArg(args, 1);
    if (surface < 0) return;
    buffer->Seek(0, KQGetInt32(args, 2));
    *result = RValue::MakeBool(buffer->GetSurfaceDepth(surface));
}

BUFFER_BUILTIN(F_BufferSetSurfaceDepth)
{
    *result = RValue::MakeBool(false);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    const int32_t surface = BufferSurfaceArg(args, 1);
    if (surface < 0) return;
    *result = RValue::MakeBool(buffer->SetSurfaceDepth(surface, KQGetInt32(args, 2)));
}

// A new buffer of the source's kind and alignment over a block that Compress or Decompress made.
void BufferResultFromBlock(RValue* result, const IBuffer* source, uint8_t* block, int32_t length)
{
    // The result is not touched here, so the caller's -1 stands. A block of length 0 still has to
    // be freed.
    if (block == nullptr || length == 0)
    {
        if (block != nullptr) MEM_FREE(block);
        return;
    }
    // Except for the fast kind, the new buffer keeps the block itself, so freeing it here would
    // leave that buffer with a dead pointer.
    const int32_t index = Buffer_CreateFromMemory(block, length, true, source->m_kind, source->m_alignment);
    // A fast buffer copied the bytes into a block of its own.
    if (source->m_kind == buffer_fast) MEM_FREE(block);
    BufferResultRef(result, index);
}

// The index is read plainly and failures share one message without the number. The block returned
// by Compress belongs to this handler until BufferResultFromBlock deals with it.
BUFFER_BUILTIN(F_BufferCompress)
{
    *result = RValue::MakeReal(-1);
    IBuffer* buffer = Buffer_Data(BufferPlainIndex(args, 0));
    if (buffer == nullptr)
    {
        KQError("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    const int32_t offset = KQGetInt32(args, 1);
    int32_t length = 0;
    uint8_t* block = buffer->Compress(offset, KQGetInt32(args, 2), &length);
    BufferResultFromBlock(result, buffer, block, length);
}

BUFFER_BUILTIN(F_BufferDecompress)
{
    *result = RValue::MakeReal(-1);
    IBuffer* buffer = Buffer_Data(BufferPlainIndex(args, 0));
    if (buffer == nullptr)
    {
        KQError("Error in buffer_decompress(): Illegal Buffer Index");
        return;
    }
    int32_t length = 0;
    uint8_t* block = buffer->Decompress(&length);
    BufferResultFromBlock(result, buffer, block, length);
}

// ---- asynchronous saves and loads

// The buffer index of argument 0 for the asynchronous requests (-1 after the getter's error).
int32_t BufferAsyncIndexArg(const RValue* args)
{
    return KQGetRef(args, 0, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
}

// Hands the job the buffer's index rather than a pointer, and answers with the number the job call
// returns.
BUFFER_BUILTIN(F_BufferSaveAsync)
{
    *result = RValue::MakeReal(-1);
    const int32_t index = BufferAsyncIndexArg(args);
    if (index < 0) return;
    const char* name = KQGetString(args, 1);
    *result = RValue::MakeReal(Buffer_SaveAsyncJob(index, name, KQGetInt32(args, 2), KQGetInt32(args, 3)));
}

BUFFER_BUILTIN(F_BufferLoadAsync)
{
    *result = RValue::MakeReal(-1);
    const int32_t index = BufferAsyncIndexArg(args);
    if (index < 0) return;
    const char* name = KQGetString(args, 1);
    *result = RValue::MakeReal(Buffer_LoadAsyncJob(index, name, KQGetInt32(args, 2), KQGetInt32(args, 3)));
}

// The result is unset here, in contrast to the group's end, which answers with the number from
// Buffer_AsyncGroupEnd.
BUFFER_BUILTIN(F_BufferAsyncGroupBegin)
{
    *result = RValue::MakeUnset();
    Buffer_AsyncGroupBegin(KQGetString(args, 0));
}

BUFFER_BUILTIN(F_BufferAsyncGroupEnd)
{
    *result = RValue::MakeReal(Buffer_AsyncGroupEnd());
}

// The options have no reader on this platform but "temprloc"; each answers as its kind does.
BUFFER_BUILTIN(F_BufferAsyncGroupOption)
{
    *result = RValue::MakeReal(0);
    // Names are matched exactly, case included. Text options and "showdialog" answer 1, number
    // options and "temprloc" answer 0, and an unknown name answers 0 with a console line.
    const char* option = KQGetString(args, 0);
    if (option == nullptr) return;
    static const char* const kTextOptions[] = {"subtitle",        "slottitle",   "ps4_titleid",
                                               "ps4_fingerprint", "ps5_titleid", "ps5_fingerprint"};
    static const char* const kNumberOptions[] = {"savepadindex",       "saveslotsize",       "vita_outofspace_msg",
                                                 "accountindex",       "ps_create_backup",   "ps5_nospace_dialog",
                                                 "ps5_retrysavewhennospace"};
    for (const char* name : kTextOptions)
        if (std::strcmp(option, name) == 0)
        {
            *result = RValue::MakeReal(1);
            return;
        }
    if (std::strcmp(option, "showdialog") == 0)
    {
        *result = RValue::MakeReal(1);
        return;
    }
    // The one option whose value, argument 1, is read and used: it adds a writable location.
    if (std::strcmp(option, "temprloc") == 0)
    {
        Buffer_AsyncAddWritableLocation(KQGetString(args, 1));
        return;
    }
    for (const char* name : kNumberOptions)
        if (std::strcmp(option, name) == 0) return;
    g_ConsoleOutput.Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
}

// One registration row: the name scripts call, its handler and the argument count given to
// Code_Function_Add.
struct BufferBuiltin
{
    const char* name;
    BuiltinFunction function;
    int32_t argc;
};

// A row's count must cover the highest argument its handler reads: buffer_copy_stride reads
// args[7], so it needs 8.
const BufferBuiltin kBufferBuiltins[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_copy_stride", F_BufferCopyStride, 8},
    {"buffer_set_used_size", F_BufferSetUsedSize, 2},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_md5", F_BufferMD5, 3},
    {"buffer_sha1", F_BufferSHA1, 3},
    {"buffer_crc32", F_BufferCRC32, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_get_surface", F_BufferGetSurface, 3},
    {"buffer_set_surface", F_BufferSetSurface, 3},
    {"buffer_get_surface_depth", F_BufferGetSurfaceDepth, 3},
    {"buffer_set_surface_depth", F_BufferSetSurfaceDepth, 3},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
};
// Adding or dropping a row stops the build until this number is changed as well; the header's
// comment quotes the same number.
static_assert(sizeof kBufferBuiltins / sizeof kBufferBuiltins[0] == 44);
} // namespace

// The mutex is made before registration, so it exists by the time a script can reach one of these
// built-ins.
void InitBufferFunctions()
{
    Buffer_CreateFrameMutex();
    for (const BufferBuiltin& b : kBufferBuiltins)
        Code_Function_Add(b.name, b.function, b.argc);
}
