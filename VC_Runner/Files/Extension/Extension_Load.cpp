// The EXTN chunk reader. Every count and offset in the chunk is outside input: each record, list
// and text is checked against the file before it is read, and the first one that leaves it fails
// the load with a message that names the chunk and the record.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Extension/Extension.h"
#include "Extension/Extension_Package.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
class ExtnChunkReader
{
  public:
    explicit ExtnChunkReader(const DataFile& file) : m_file(file) {}

    // Word at file offset `at`.
    bool Word(uint64_t at, uint32_t* out, const std::string& what)
    {
        if (!m_file.Contains(at, 4))
            return Fail(what, "the word at file offset %llu lies outside the file",
                        static_cast<unsigned long long>(at));
        return m_file.ReadU32(at, out) || Fail(what, "%s", "unreadable word");
    }
    bool Int(uint64_t at, int32_t* out, const std::string& what)
    {
        uint32_t word = 0;
        if (!Word(at, &word, what)) return false;
        *out = static_cast<int32_t>(word);
        return true;
    }
    // The text whose reference is stored at `at`; a 0 reference gives "".
    bool Text(uint64_t at, std::string* out, const std::string& what)
    {
        uint32_t reference = 0;
        if (!Word(at, &reference, what)) return false;
        out->clear();
        if (reference == 0) return true;
        const char* text = nullptr;
        if (!m_file.ResolveString(reference, &text) || text == nullptr)
        {
            const std::string reason = m_file.Error();
            m_file.ClearError();
            return Fail(what, "the text at file offset %u lies outside the file (%s)", reference,
                        reason.c_str());
        }
        *out = text;
        return true;
    }
    // A record of `length` bytes at `offset`.
    bool Record(uint32_t offset, uint64_t length, const std::string& what)
    {
        if (m_file.Contains(offset, length)) return true;
        return Fail(what, "the %llu-byte record at file offset %u lies outside the file",
                    static_cast<unsigned long long>(length), offset);
    }
    // A list {count, count words} at `offset`: its count, with every word inside the file.
    bool List(uint32_t offset, uint32_t* count, const std::string& what)
    {
        if (!Word(offset, count, what)) return false;
        if (m_file.Contains(static_cast<uint64_t>(offset) + 4, static_cast<uint64_t>(*count) * 4))
            return true;
        return Fail(what, "a count of %u at file offset %u runs past the end of the file", *count, offset);
    }

    __attribute__((format(printf, 3, 4))) bool Fail(const std::string& what, const char* format, ...)
    {
        char reason[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, sizeof reason, format, args);
        va_end(args);
        m_file.Fail("chunk EXTN: %s: %s", what.c_str(), reason);
        return false;
    }

  private:
    const DataFile& m_file;
};

std::string ExtnWhat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ExtnWhat(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

bool ReadExtnFunction(ExtnChunkReader& r, uint32_t at, ExtensionFunction* f, const std::string& what)
{
    if (!r.Record(at, 24, what)) return false;
    if (!r.Text(at, &f->name, what) || !r.Int(at + 4, &f->id, what) || !r.Int(at + 8, &f->kind, what) ||
        !r.Int(at + 12, &f->returnType, what) || !r.Text(at + 16, &f->externalName, what) ||
        !r.Int(at + 20, &f->argCount, what))
        return false;
    const int64_t declared = f->argCount > 0 ? f->argCount : 0;
    if (!r.Record(at + 24, static_cast<uint64_t>(declared) * 4, what + " argument types")) return false;
    // Only the first 16 types are kept; the rest are read past.
    for (int32_t i = 0; i < declared && i < EXTENSION_MAX_ARG_TYPES; ++i)
    {
        int32_t type = 0;
        if (!r.Int(at + 24 + 4 * static_cast<uint64_t>(i), &type, what)) return false;
        f->SetArgType(i, type);
    }
    return true;
}

bool ReadExtnFile(ExtnChunkReader& r, uint32_t at, ExtensionFile* file, const std::string& what)
{
    if (!r.Record(at, 20, what)) return false;
    if (!r.Text(at, &file->fileName, what) || !r.Text(at + 4, &file->finalFunction, what) ||
        !r.Text(at + 8, &file->initFunction, what) || !r.Int(at + 12, &file->kind, what))
        return false;
    uint32_t count = 0;
    if (!r.List(at + 16, &count, what + " function list")) return false;
    file->functions.resize(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t offset = 0;
        const std::string function = what + ExtnWhat(" function %u", k);
        if (!r.Word(at + 20 + 4 * static_cast<uint64_t>(k), &offset, function)) return false;
        if (offset != 0 && !ReadExtnFunction(r, offset, &file->functions[k], function)) return false;
    }
    return true;
}

bool ReadExtnPackage(ExtnChunkReader& r, uint32_t at, ExtensionPackage* p, const std::string& what)
{
    if (!r.Record(at, 24, what)) return false;
    uint32_t filesAt = 0, optionsAt = 0;
    if (!r.Text(at, &p->makerTag, what) || !r.Text(at + 4, &p->name, what) ||
        !r.Text(at + 8, &p->version, what) || !r.Text(at + 12, &p->className, what) ||
        !r.Word(at + 16, &filesAt, what) || !r.Word(at + 20, &optionsAt, what))
        return false;

    // A list offset of 0 reads as an empty list.
    uint32_t count = 0;
    if (filesAt != 0 && !r.List(filesAt, &count, what + " file list")) return false;
    p->files.resize(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t offset = 0;
        const std::string file = what + ExtnWhat(" file %u", k);
        if (!r.Word(filesAt + 4 + 4 * static_cast<uint64_t>(k), &offset, file)) return false;
        if (offset != 0 && !ReadExtnFile(r, offset, &p->files[k], file)) return false;
    }

    count = 0;
    if (optionsAt != 0 && !r.List(optionsAt, &count, what + " option list")) return false;
    p->options.resize(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t offset = 0;
        const std::string option = what + ExtnWhat(" option %u", k);
        if (!r.Word(optionsAt + 4 + 4 * static_cast<uint64_t>(k), &offset, option)) return false;
        if (offset == 0) continue;
        ExtensionOption& o = p->options[k];
        if (!r.Record(offset, 12, option) || !r.Text(offset, &o.name, option) ||
            !r.Text(offset + 4, &o.value, option) || !r.Int(offset + 8, &o.type, option))
            return false;
    }
    return true;
}

bool ReadExtensionRecords(const DataChunk& chunk)
{
    if (!EXTN_Load(chunk)) return false;
    Extension_DefineFunctions();
    return true;
}
} // namespace

bool EXTN_Load(const DataChunk& chunk)
{
    Extension_ClearPackages();
    ExtnChunkReader r(*chunk.file);
    uint32_t count = 0;
    if (!r.List(chunk.bodyOffset, &count, "package list")) return false;
    std::vector<std::unique_ptr<ExtensionPackage>> packages(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        const std::string what = ExtnWhat("package %u", i);
        if (!r.Word(chunk.bodyOffset + 4 + 4 * static_cast<uint64_t>(i), &offset, what)) return false;
        if (offset == 0) continue;
        packages[i] = std::make_unique<ExtensionPackage>();
        if (!ReadExtnPackage(r, offset, packages[i].get(), what)) return false;
    }
    Extension_SetPackages(std::move(packages));
    return true;
}

void Extension_InstallChunkReader()
{
    Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("EXTN"), ReadExtensionRecords);
}
