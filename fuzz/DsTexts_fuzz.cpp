// Feeds arbitrary input to the readers of the data-structure container texts: every kind (stack,
// queue, list, map, priority queue, grid) in every version and in the legacy form. The input is
// read once as text (so the map's legacy text and raw hexadecimal are reached) and once as the bytes
// behind a hexadecimal text (so the headers and value records are mutated directly). A text that is
// accepted must write back a text that reads back, and read and write must then agree.
//
// Started with an empty corpus folder, it first writes the writers' texts of each kind into it as
// seeds.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"
#include "Support/Support_Stream.h"
#include "host/Log.h"

namespace
{
void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Frees the arrays and given-up holders the readers made, as a full collection would (the root set
// itself stays).
void FreeObjects()
{
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (QFLObject* o = g_GCObjectTable.slots[i]; o != nullptr && o != GC_GetRootSet())
            QFLObject::Free(o, false);
    QFLObject::DrainFreeLists();
}

std::string Take(char* text)
{
    std::string s = text != nullptr ? text : "";
    MEM_FREE(text);
    return s;
}

// Reads the text; when accepted, the text it writes must read back, and from there on read and
// write must agree (the first write may still differ: the legacy map text keeps repeated keys that
// a later read drops). Maps are compared by length: array keys hash by address, so a map read
// again may order its entries differently.
template <typename T, typename... Args> void ReadAndRewrite(const char* text, bool legacy, Args... args)
{
    T container(args...);
    if (!container.Read(text, legacy)) return;
    std::string written[3];
    for (std::string& w : written)
    {
        char* out = nullptr;
        container.Write(&out);
        w = Take(out);
        T next(args...);
        Check(next.Read(w.c_str(), false));
        container.Assign(&next);
    }
    if constexpr (std::is_same_v<T, CDsMap>)
        Check(written[1].size() == written[2].size());
    else
        Check(written[1] == written[2]);
}

void ReadEveryKind(const char* text)
{
    for (bool legacy : {false, true})
    {
        ReadAndRewrite<CDsStack>(text, legacy);
        ReadAndRewrite<CDsQueue>(text, legacy);
        ReadAndRewrite<CDsList>(text, legacy);
        ReadAndRewrite<CDsPriority>(text, legacy);
        ReadAndRewrite<CDsGrid>(text, legacy, 0, 0);
    }
    ReadAndRewrite<CDsMap>(text, false);
}

// The bytes behind a writer's text (its hexadecimal decoded).
std::vector<uint8_t> BytesOf(const std::string& text)
{
    SupportStream s;
    s.FromHex(text.c_str());
    return std::vector<uint8_t>(s.data, s.data + s.size);
}

void WriteSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    RValue values[] = {RValue::MakeReal(1.5), RValue::MakeInt32(-3), RValue::MakeInt64(1ll << 40), RValue(),
                       RValue::MakeBool(true)};
    RValue_SetString(&values[3], "text");
    RValue nested;
    *nested.ArrayElementForWrite(1) = values[0];
    GC_PopContext(1);

    std::vector<std::string> texts;
    char* out = nullptr;
    {
        CDsList list;
        for (const RValue& v : values)
            list.Add(&v);
        list.Add(&nested);
        list.Write(&out);
        texts.push_back(Take(out));
    }
    {
        CDsStack stack;
        CDsQueue queue;
        CDsPriority priority;
        CDsMap map;
        for (const RValue& v : values)
        {
            stack.Push(&v);
            queue.Enqueue(&v);
            priority.Add(&v, &values[0]);
            map.Add(&v, &nested);
        }
        queue.Dequeue();
        stack.Write(&out);
        texts.push_back(Take(out));
        queue.Write(&out);
        texts.push_back(Take(out));
        priority.Write(&out);
        texts.push_back(Take(out));
        map.Write(&out);
        texts.push_back(Take(out));
    }
    {
        CDsGrid grid(2, 3);
        grid.CellOp(0, eDsGridOp_Set, 1, 2, &values[3]);
        grid.CellOp(0, eDsGridOp_Set, 0, 1, &nested);
        grid.Write(&out);
        texts.push_back(Take(out));
    }
    int n = 0;
    for (const std::string& text : texts)
    {
        const std::vector<uint8_t> bytes = BytesOf(text);
        std::ofstream f(dir / ("writer_" + std::to_string(n++)), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream legacy(dir / "legacy_map", std::ios::binary);
    legacy << "3:41:42,1:3FF0:4142";
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    host::Log_SetCapture([](std::string_view) {});
    Quillfire_MarkMainThread();
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSeeds((*argv)[i]);
    FreeObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ReadEveryKind(text.c_str());

    SupportStream bytes(static_cast<int64_t>(size));
    if (size > 0) std::memcpy(bytes.data, data, size);
    bytes.position = static_cast<int64_t>(size);
    char* hex = nullptr;
    bytes.ToHex(&hex);
    if (hex != nullptr) ReadEveryKind(hex);
    MEM_FREE(hex);
    FreeObjects();
    return 0;
}
