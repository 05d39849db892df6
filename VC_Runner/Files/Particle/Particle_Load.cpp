// The PSEM (asset emitters, each with its particle type) and PSYS (particle-system assets) chunks.
#include <cmath>
#include <cstring>

#include "Particle/Particle_Internal.h"
#include "Particle/Particle_Main.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
// The last field read is stepNumber at 232, four bytes long, so a record ends at 236.
constexpr uint32_t kPsemEntrySize = 236;
// The count of emitter indices sits at 20, so the indices themselves begin right behind the
// header, at 24.
constexpr uint32_t kPsysHeaderSize = 24;

// The fields of one record, read little-endian from a bounds-checked copy.
struct ParticleRecordReader
{
    // Borrowed and unchecked: the caller keeps the array alive and passes offsets that stay inside
    // the size it copied.
    const uint8_t* bytes;
    int32_t I32(uint32_t at) const
    {
        // Copying the bytes avoids reading an int32_t through a pointer that may not be aligned
        // for one.
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
    uint32_t U32(uint32_t at) const { return static_cast<uint32_t>(I32(at)); }
    float F32(uint32_t at) const
    {
        float v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
};

// Truncates toward zero (2.9 gives 2, -2.9 gives -2) and clamps, because converting a float
// outside the int32_t range is undefined. The first test is written negated so that NaN takes the
// INT32_MIN branch too.
int32_t ParticleLoadTrunc(float v)
{
    if (!(v > -2147483648.0f)) return INT32_MIN;
    if (v >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The offset table of a PSEM or PSYS body: the count at 4, the offsets from 8.
bool ParticleReadOffsetTable(const DataChunk& chunk, const char* tag, int32_t* count)
{
    *count = 0;
    // Eight bytes are the least that can hold the count word at 4.
    if (chunk.size < 8)
        return chunk.file->Fail("%s: the chunk of %u bytes has no entry count", tag, chunk.size);
    chunk.ReadI32(4, count);
    // The sign is tested before the cast, and 4ull makes the product 64 bits wide, so a huge count
    // cannot wrap into a small size. A count of 3 needs 12 bytes from offset 8.
    if (*count < 0 || !chunk.Contains(8, 4ull * static_cast<uint32_t>(*count)))
        return chunk.file->Fail("%s: %d entries do not fit in the chunk", tag, *count);
    return true;
}

// Splits one PSEM record between the emitter in `out` and the particle type in slot `type`. That
// slot must already be filled, since it is dereferenced without a test.
bool ParticleLoadEmitter(const DataFile& file, uint32_t offset, int32_t entry, ParticleAssetEmitter* out,
                         int32_t type)
{
    uint8_t bytes[kPsemEntrySize];
    if (!file.ReadBytes(offset, bytes, kPsemEntrySize))
    {
        // The error of the read itself is dropped first, so that the one reported names the entry
        // and its offset.
        file.ClearError();
        return file.Fail("PSEM: entry %d at offset %u does not lie inside the file", entry, offset);
    }
    const char* name = nullptr;
    if (!file.ReadStringAt(offset, &name))
    {
        file.ClearError();
        return file.Fail("PSEM: entry %d: its name lies outside the file", entry);
    }
    const ParticleRecordReader r{bytes};
    out->name = name != nullptr ? name : "";
    ParticleEmitter& e = out->emitter;
    // An asset emitter is a template: ParticleSystem_CreateFromAsset copies its settings into a
    // live emitter, and it is not counted in emittersInUse.
    e.inUse = false;
    e.name = out->name.c_str();
    e.enabled = r.I32(4) != 0;
    e.mode = r.I32(8);
    e.number = r.F32(12);
    e.relative = r.I32(16) != 0;
    e.delayMin = r.F32(20);
    e.delayMax = r.F32(24);
    e.delayUnit = r.I32(28);
    e.intervalMin = r.F32(32);
    e.intervalMax = r.F32(36);
    e.intervalUnit = r.I32(40);
    e.distribution = r.I32(44);
    e.shape = r.I32(48);
    // The record stores centre and size, the emitter stores bounds: centre 100 with width 40
    // becomes 80 to 120.
    const float cx = r.F32(52), cy = r.F32(56), w = r.F32(60), h = r.F32(64);
    e.xMin = cx - w / 2;
    e.xMax = cx + w / 2;
    e.yMin = cy - h / 2;
    e.yMax = cy + h / 2;
    // The type is the slot made for this entry by PSEM_Load, not a field of the record.
    e.type = type;

    ParticleType& t = *Particle_TypeAt(type);
    t.sprite = r.I32(72);
    t.shape = r.I32(76);
    t.subimage = ParticleLoadTrunc(r.F32(80));
    t.animate = r.I32(84) != 0;
    t.stretch = r.I32(88) != 0;
    t.random = r.I32(92) != 0;
    // Mode 2 is the three-colour mode that ParticleType_Colour3 also sets.
    t.colourMode = 2;
    for (uint32_t k = 0; k < 3; ++k)
        t.colour[k] = r.U32(96 + 4 * k);
    // The alphas come from the top byte of the colour words: 0x80 there gives 128 / 255, about
    // 0.502.
    t.alpha1 = static_cast<float>(t.colour[0] >> 24) / 255.0f;
    t.alpha2 = static_cast<float>(t.colour[1] >> 24) / 255.0f;
    t.alpha3 = static_cast<float>(t.colour[2] >> 24) / 255.0f;
    t.additive = r.I32(108) != 0;
    t.lifeMin = ParticleLoadTrunc(r.F32(112));
    t.lifeMax = ParticleLoadTrunc(r.F32(116));
    t.xScale = r.F32(120);
    t.yScale = r.F32(124);
    t.sizeXMin = r.F32(128), t.sizeXMax = r.F32(132), t.sizeYMin = r.F32(136), t.sizeYMax = r.F32(140);
    t.sizeXIncr = r.F32(144), t.sizeYIncr = r.F32(148), t.sizeXWiggle = r.F32(152),
    t.sizeYWiggle = r.F32(156);
    t.speedMin = r.F32(160), t.speedMax = r.F32(164), t.speedIncr = r.F32(168), t.speedWiggle = r.F32(172);
    t.gravAmount = r.F32(176), t.gravDir = r.F32(180);
    t.dirMin = r.F32(184), t.dirMax = r.F32(188), t.dirIncr = r.F32(192), t.dirWiggle = r.F32(196);
    t.angMin = r.F32(200), t.angMax = r.F32(204), t.angIncr = r.F32(208), t.angWiggle = r.F32(212);
    t.angRelative = r.I32(216) != 0;
    t.deathType = r.I32(220), t.deathNumber = r.I32(224);
    t.stepType = r.I32(228), t.stepNumber = r.I32(232);
    return true;
}
} // namespace

// Fills assetEmitters by entry number and makes one type per entry. ParticleType_Create takes the
// first free slot, so entry k gets type k only if the type table is empty at the start.
bool PSEM_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    int32_t count = 0;
    if (!ParticleReadOffsetTable(chunk, "PSEM", &count)) return false;
    auto& table = g_ParticleTables.assetEmitters;
    // Emptied before the resize, since resizing alone would keep old records in the slots of
    // entries with offset 0.
    table.clear();
    table.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        chunk.ReadU32(8 + 4 * static_cast<uint32_t>(i), &offset);
        // A missing entry still takes its type slot, so that the death and step type indices of
        // the later entries (entry k = type k) keep naming the types they were written for.
        const int32_t type = ParticleType_Create();
        if (offset == 0) continue;
        auto emitter = std::make_unique<ParticleAssetEmitter>();
        if (!ParticleLoadEmitter(file, offset, i, emitter.get(), type))
        {
            table.clear();
            return false;
        }
        emitter->emitter.name = emitter->name.c_str();
        table[static_cast<size_t>(i)] = std::move(emitter);
    }
    return true;
}

// Checks the header, the name and the index list before ParticleSystemAsset_Add, so a bad entry
// leaves no half-filled asset in the table.
bool ParticleSystemAsset_Load(const DataFile& file, uint32_t offset, int32_t entry)
{
    uint8_t header[kPsysHeaderSize];
    const char* name = nullptr;
    if (!file.ReadBytes(offset, header, kPsysHeaderSize) || !file.ReadStringAt(offset, &name))
    {
        file.ClearError();
        return file.Fail("PSYS: entry %d at offset %u does not lie inside the file", entry, offset);
    }
    const ParticleRecordReader r{header};
    const int32_t emitters = r.I32(20);
    // The sum is made in 64 bits, so an offset near the top of the uint32_t range cannot wrap back
    // into the file.
    if (emitters < 0 ||
        !file.Contains(uint64_t{offset} + kPsysHeaderSize, 4ull * static_cast<uint32_t>(emitters)))
        return file.Fail("PSYS: entry %d: its %d emitter indices do not lie inside the file", entry,
                         emitters);
    const int32_t index = ParticleSystemAsset_Add(name);
    ParticleSystemAsset& asset = *g_ParticleTables.assets[static_cast<size_t>(index)];
    asset.xOrigin = r.I32(4);
    asset.yOrigin = r.I32(8);
    asset.drawOrder = r.I32(12);
    asset.globalSpace = r.I32(16) != 0;
    asset.emitters.resize(static_cast<size_t>(emitters));
    // The whole index range was checked above, so the results of these reads are not tested.
    for (int32_t k = 0; k < emitters; ++k)
        file.ReadI32(uint64_t{offset} + kPsysHeaderSize + 4ull * static_cast<uint32_t>(k),
                     &asset.emitters[static_cast<size_t>(k)]);
    return true;
}

bool PSYS_Load(const DataChunk& chunk)
{
    int32_t count = 0;
    if (!ParticleReadOffsetTable(chunk, "PSYS", &count)) return false;
    g_ParticleTables.assets.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        chunk.ReadU32(8 + 4 * static_cast<uint32_t>(i), &offset);
        // Unlike a PSEM entry, an entry with offset 0 takes no slot here: of three entries with
        // the middle one missing, the last becomes asset 1.
        if (offset == 0) continue;
        if (!ParticleSystemAsset_Load(*chunk.file, offset, i))
        {
            g_ParticleTables.assets.clear();
            return false;
        }
    }
    return true;
}

// Both readers are registered even when the first registration fails. Putting `emitters` on the
// left of && would skip the PSYS call in that case.
bool Particle_InstallChunkReaders()
{
    const bool emitters = Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("PSEM"), PSEM_Load);
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("PSYS"), PSYS_Load) && emitters;
}
