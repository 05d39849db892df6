/*
 * Builds a game data file in memory: a FORM header, tagged chunks and a string pool in one growing
 * byte buffer, where a position is a file offset. Chunk methods open a chunk, append fields and
 * close it; a reference whose target has no known place yet goes in as a zero word plus a fixup.
 * Labels and pooled strings get their offsets as they are written, and Finish then fills in the
 * fixups, the reference site links, the FORM size and the patches, in that order. Wrong use, such
 * as a field outside a chunk, throws.
 */
#include "DataFileWriter.h"

#include "Animation/SkeletonAnimation_Class.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace datafile
{
namespace
{
// Reports a caller's mistake. Nothing in the writer catches it and the bytes written so far stay
// in the buffer, so a writer that threw holds a partial file.
[[noreturn]] void Misuse(const std::string& what)
{
    throw std::logic_error("data file writer: " + what);
}
} // namespace

Writer::Writer(uint8_t version) : m_version(version)
{
    // "FORM" and room for the size word, written when the file is finished.
    m_out.assign({'F', 'O', 'R', 'M', 0, 0, 0, 0});
}

// --- strings ----------------------------------------------------------------------------------

uint32_t Writer::AddString(std::string_view text)
{
    // Equal texts share one pool entry. A pooled text can still be referenced after STRG is
    // written, since its offset is known; a new one would have no place in the file and throws.
    auto it = m_stringIndex.find(text);
    if (it != m_stringIndex.end()) return it->second;
    if (m_poolWritten) Misuse("string \"" + std::string(text) + "\" added after the STRG chunk was written");
    uint32_t index = static_cast<uint32_t>(m_strings.size());
    m_strings.emplace_back(text);
    m_stringIndex.emplace(std::string(text), index);
    return index;
}

Ref Writer::String(std::string_view text)
{
    return Ref::ToString(AddString(text));
}

Ref Writer::StringOrNone(const std::optional<std::string>& text)
{
    return text ? String(*text) : Ref::None();
}

// --- labels and raw chunks --------------------------------------------------------------------

Label Writer::NewLabel()
{
    Label l;
    l.id = static_cast<int32_t>(m_labels.size());
    m_labels.emplace_back();
    return l;
}

// Binds the label to the current file offset. References to it may be written before or after this
// call, but a second Place throws, as a label stands for one position.
void Writer::Place(Label label)
{
    if (!label.Valid() || label.id >= static_cast<int32_t>(m_labels.size()))
        Misuse("placing an unknown label");
    if (m_labels[label.id]) Misuse("label " + std::to_string(label.id) + " placed twice");
    m_labels[label.id] = Position();
}

// Writes the count, a table with one offset per entry and then the records. An absent entry keeps
// its slot as 0, so later entries keep their index: with the middle one of three absent, the table
// is offset, 0, offset. The present callback runs twice per entry and must answer the same both
// times, or a label would stay unplaced or an invalid one be placed. Padding goes in before the
// label, so the table points at the record itself.
template <class Present, class WriteEntry>
void Writer::OffsetList(size_t count, Present&& present, WriteEntry&& write, size_t alignment)
{
    std::vector<Label> labels(count);
    U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        if (!present(i))
        {
            U32(0);
            continue;
        }
        labels[i] = NewLabel();
        RefField(Ref::To(labels[i]));
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (!present(i)) continue;
        Align(alignment);
        Place(labels[i]);
        write(i);
    }
}

template <class WriteEntry> void Writer::OffsetList(size_t count, WriteEntry&& write)
{
    auto always = [](size_t) { return true; };
    OffsetList(count, always, write);
}

template <class T, class WriteEntry>
void Writer::OptionalList(const std::vector<std::optional<T>>& entries, WriteEntry&& write, size_t alignment)
{
    auto present = [&](size_t i) { return entries[i].has_value(); };
    auto writeAt = [&](size_t i) { write(*entries[i]); };
    OffsetList(entries.size(), present, writeAt, alignment);
}

// Guards the primitive writers, so that they cannot put bytes between two chunks. BeginChunk
// appends its tag and size word to the buffer directly, because the chunk is not open yet at that
// point.
void Writer::RequireOpen(const char* what) const
{
    if (m_finished) Misuse(std::string(what) + " after Finish");
    if (!m_open) Misuse(std::string(what) + " outside a chunk");
}

void Writer::BeginChunk(std::string_view tag)
{
    if (m_finished) Misuse("chunk after Finish");
    if (m_open) Misuse("chunk " + std::string(tag) + " started inside chunk " + m_chunk.tag);
    if (tag.size() != 4) Misuse("chunk tag \"" + std::string(tag) + "\" is not 4 bytes");
    // The size word is reserved as zero here and filled in by EndChunk. With a tag at offset 8,
    // the size word is at 12 and the body starts at 16.
    m_chunk = ChunkInfo{};
    m_chunk.tag = std::string(tag);
    m_chunk.headerOffset = Position();
    m_out.insert(m_out.end(), tag.begin(), tag.end());
    m_out.resize(m_out.size() + 4, 0);
    m_chunk.bodyOffset = Position();
    m_open = true;
}

// Overwrites four bytes that must exist already, low byte first: 0x01020304 is stored as 04 03 02
// 01. It needs no open chunk, so Finish can use it too.
void Writer::StoreU32(uint32_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Writer::U8(uint8_t v)
{
    RequireOpen("U8");
    m_out.push_back(v);
}
void Writer::U16(uint16_t v)
{
    RequireOpen("U16");
    m_out.push_back(static_cast<uint8_t>(v));
    m_out.push_back(static_cast<uint8_t>(v >> 8));
}
void Writer::U32(uint32_t v)
{
    RequireOpen("U32");
    m_out.resize(m_out.size() + 4);
    StoreU32(static_cast<uint32_t>(m_out.size() - 4), v);
}
void Writer::I32(int32_t v)
{
    U32(static_cast<uint32_t>(v));
}
void Writer::U64(uint64_t v)
{
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}
void Writer::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}
void Writer::Bytes(std::span<const uint8_t> bytes)
{
    RequireOpen("Bytes");
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}
void Writer::Zeros(size_t n)
{
    RequireOpen("Zeros");
    m_out.resize(m_out.size() + n, 0);
}
// Pads with zeros up to a multiple of alignment, counted from the start of the file and not of the
// chunk. At offset 10 an alignment of 4 adds two bytes, at 12 none. The alignment is a divisor and
// must not be 0.
void Writer::Align(size_t alignment)
{
    RequireOpen("Align");
    while (m_out.size() % alignment != 0)
        m_out.push_back(0);
}

// Writes one 32-bit reference field. None and Raw are final at once; a label or string gets a zero
// word and a fixup that Finish resolves to an absolute offset. The label or pool entry must exist
// by now, but its position may still be unknown.
void Writer::RefField(const Ref& ref)
{
    RequireOpen("RefField");
    switch (ref.kind)
    {
        case Ref::Kind::None:
            U32(0);
            break;
        case Ref::Kind::Raw:
            U32(ref.raw);
            break;
        case Ref::Kind::Label:
            if (!ref.label.Valid() || ref.label.id >= static_cast<int32_t>(m_labels.size()))
                Misuse("reference to an unknown label");
            // Position has to be read before the placeholder is written, because the fixup must
            // name the field itself and not the byte after it.
            m_fixups.push_back({Position(), false, false, ref.label.id, ref.addend});
            U32(0);
            break;
        case Ref::Kind::String:
            if (ref.index >= m_strings.size()) Misuse("reference to an unknown string");
            m_fixups.push_back({Position(), true, false, static_cast<int32_t>(ref.index), 0});
            U32(0);
            break;
    }
}

// Queues a field that holds a signed distance from the field's own first byte. With the field at
// 100, the target at 140 and an addend of 4, Finish stores 44.
void Writer::RelativeField(Label target, int64_t addend)
{
    m_fixups.push_back({Position(), false, true, target.id, addend});
    U32(0);
}

ChunkInfo Writer::EndChunk(std::optional<uint32_t> declaredSize)
{
    RequireOpen("EndChunk");
    // A declared size replaces just the size word in the file. The returned info keeps the real
    // body length in size, so a caller can make a header that disagrees with the contents and
    // still know both values.
    m_chunk.size = Position() - m_chunk.bodyOffset;
    m_chunk.declaredSize = declaredSize.value_or(m_chunk.size);
    StoreU32(m_chunk.headerOffset + 4, m_chunk.declaredSize);
    m_open = false;
    return m_chunk;
}

ChunkInfo Writer::RawChunk(std::string_view tag, std::span<const uint8_t> body,
                           std::optional<uint32_t> declaredSize)
{
    BeginChunk(tag);
    Bytes(body);
    return EndChunk(declaredSize);
}

// --- typed chunks -----------------------------------------------------------------------------

ChunkInfo Writer::STRG()
{
    if (m_poolWritten) Misuse("a second STRG chunk");
    BeginChunk("STRG");
    const uint32_t count = static_cast<uint32_t>(m_strings.size());
    U32(count);
    const uint32_t table = Position();
    Zeros(4ull * count);
    m_stringOffsets.resize(count);
    // The reserved table is filled as the records are written. A table slot points at the length
    // word, while m_stringOffsets keeps the offset of the text: for "abc" with its length word at
    // 100, the table holds 100, references resolve to 104 and the closing zero byte is at 107. The
    // length does not count that zero.
    for (uint32_t i = 0; i < count; ++i)
    {
        StoreU32(table + 4 * i, Position());
        U32(static_cast<uint32_t>(m_strings[i].size()));
        m_stringOffsets[i] = Position();
        Bytes(std::span(reinterpret_cast<const uint8_t*>(m_strings[i].data()), m_strings[i].size()));
        U8(0);
    }
    Align(4);
    // From here on AddString refuses new texts, so chunks that bring new strings have to come
    // before this one.
    m_poolWritten = true;
    return EndChunk();
}

// The header grows with the format version, and a version includes the fields of the lower ones:
// version 12 writes the display name, field104 and the feature mask, but not field120 or the
// debugger port. Below 8 the room list follows the project name directly. The version byte is the
// one given to the constructor, so layout and stated version agree.
ChunkInfo Writer::GEN8(const Gen8Header& h)
{
    const uint8_t v = m_version;
    BeginChunk("GEN8");
    U8(h.noDebug);
    U8(v);
    U16(0);
    U32(0);
    RefField(StringOrNone(h.configName));
    U32(h.firstInstanceId);
    U32(h.secondIdCounter);
    U32(h.gameId);
    Bytes(h.guid);
    RefField(StringOrNone(h.projectName));
    if (v >= 8)
    {
        Zeros(16);
        U32(h.windowWidth);
        U32(h.windowHeight);
        U32(h.optionFlags);
        U32(h.field72);
        Bytes(h.field76);
        U64(h.buildTimestamp);
        if (v >= 10) RefField(StringOrNone(h.displayName));
        if (v >= 11) U64(h.field104);
        if (v >= 12) U64(h.featureMask);
        if (v >= 13) U32(h.field120);
        if (v >= 14) U32(h.debuggerPort);
    }
    U32(static_cast<uint32_t>(h.roomOrder.size()));
    for (uint32_t room : h.roomOrder)
        U32(room);
    if (v >= 14)
    {
        for (uint64_t word : h.afterRooms)
            U64(word);
        F32(h.gameSpeed);
    }
    return EndChunk();
}

// Neither layout writes the number of records. Newer formats begin with three counts from the
// caller and write five words per record; older ones write three words. A record without a site
// list takes siteCount and firstSite as the caller set them.
ChunkInfo Writer::VARI(const VariableChunk& c)
{
    BeginChunk("VARI");
    if (NewCodeFormats())
    {
        U32(c.globalCount);
        U32(c.instanceCount);
        U32(c.localCount);
        for (const VariableRecord& r : c.records)
        {
            RefField(StringOrNone(r.name));
            I32(r.instanceKind);
            I32(r.variableId);
            // The chain link takes the low 28 bits of an operand here and 29 in the older layout,
            // so the upper 4 or 3 bits stay as the byte code has them.
            if (r.sites.empty())
            {
                U32(r.siteCount);
                RefField(r.firstSite);
            }
            else
                SiteChain(r.sites, 0, 28);
        }
        if (c.endRecord) Zeros(20);
    }
    else
    {
        for (const VariableRecord& r : c.records)
        {
            RefField(StringOrNone(r.name));
            if (r.sites.empty())
            {
                U32(r.siteCount);
                RefField(r.firstSite);
            }
            else
                SiteChain(r.sites, 0, 29);
        }
    }
    return EndChunk();
}

// Writes the code entries in one of two layouts. Older formats put the byte code straight after
// its entry's name and length. Newer ones write the 20-byte entries first and the byte code after
// them, joined by a relative field, which lets several entries point into one block.
ChunkInfo Writer::CODE(const std::vector<CodeEntry>& entries)
{
    BeginChunk("CODE");
    std::vector<Label> entryLabels, codeLabels;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entryLabels.push_back(NewLabel());
        codeLabels.push_back(NewLabel());
    }
    U32(static_cast<uint32_t>(entries.size()));
    for (const Label& l : entryLabels)
        RefField(Ref::To(l));

    if (!NewCodeFormats())
    {
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const CodeEntry& e = entries[i];
            Place(entryLabels[i]);
            RefField(String(e.name));
            U32(static_cast<uint32_t>(e.bytecode.size()));
            // Two labels can mark the first code byte: the internal one and the caller's e.at,
            // through which variable and function records find their reference sites.
            Place(codeLabels[i]);
            if (e.at.Valid()) Place(e.at);
            Bytes(e.bytecode);
            Align(4);
        }
        return EndChunk();
    }

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const CodeEntry& e = entries[i];
        Place(entryLabels[i]);
        RefField(String(e.name));
        U32(static_cast<uint32_t>(e.bytecode.size()));
        U32(e.field8);
        if (e.sharesCodeOf)
        {
            // The owner must hold code itself, so sharing is one step deep, but it may come later
            // in the list because the code labels exist already. The start is the owner's code
            // plus sharedOffset: an offset of 4 leads to the owner's fifth byte.
            if (*e.sharesCodeOf >= entries.size() || entries[*e.sharesCodeOf].sharesCodeOf)
                Misuse("code entry " + e.name + " shares the code of an entry that does not own code");
            if (e.at.Valid()) Misuse("code entry " + e.name + " shares code and cannot place a label");
            RelativeField(codeLabels[*e.sharesCodeOf], e.sharedOffset);
            U32(1);
        }
        else
        {
            RelativeField(codeLabels[i], 0);
            U32(0);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const CodeEntry& e = entries[i];
        if (e.sharesCodeOf) continue;
        Place(codeLabels[i]);
        if (e.at.Valid()) Place(e.at);
        Bytes(e.bytecode);
        Align(4);
    }
    return EndChunk();
}

ChunkInfo Writer::FUNC(const std::vector<FunctionRecord>& functions)
{
    BeginChunk("FUNC");
    if (NewCodeFormats()) U32(static_cast<uint32_t>(functions.size()));
    for (const FunctionRecord& f : functions)
    {
        RefField(StringOrNone(f.name));
        // Function links use the whole 32-bit operand. In newer formats the first-site field
        // points 4 bytes further, at the operand instead of the instruction, while the links
        // between sites still measure from instruction to instruction.
        if (f.sites.empty())
        {
            U32(f.siteCount);
            RefField(f.firstSite);
        }
        else
            SiteChain(f.sites, NewCodeFormats() ? 4 : 0, 32);
    }
    return EndChunk();
}

ChunkInfo Writer::SCPT(const std::vector<std::optional<ScriptRecord>>& scripts)
{
    BeginChunk("SCPT");
    OptionalList(scripts,
                 [this](const ScriptRecord& script)
                 {
                     RefField(StringOrNone(script.name));
                     U32(script.codeIndex);
                 });
    return EndChunk();
}

ChunkInfo Writer::GLOB(const std::vector<uint32_t>& codeIds)
{
    BeginChunk("GLOB");
    U32(static_cast<uint32_t>(codeIds.size()));
    for (uint32_t id : codeIds)
        U32(id);
    return EndChunk();
}

ChunkInfo Writer::QFEN(const std::vector<int32_t>& codeIds)
{
    BeginChunk("QFEN");
    I32(static_cast<int32_t>(codeIds.size()));
    for (int32_t id : codeIds)
        I32(id);
    return EndChunk();
}

ChunkInfo Writer::FEAT(const std::vector<std::string>& features)
{
    BeginChunk("FEAT");
    U32(static_cast<uint32_t>(features.size()));
    for (const std::string& f : features)
        RefField(String(f));
    return EndChunk();
}

ChunkInfo Writer::OPTN(const OptionsChunk& o)
{
    BeginChunk("OPTN");
    // The old form is a marker followed by the caller's bytes, without a constants table. The
    // other form has a fixed head of 60 bytes before the constant count.
    if (o.oldFormat)
    {
        I32(o.oldMarker);
        Bytes(o.oldBody);
        return EndChunk();
    }
    I32(o.marker);
    U32(o.version);
    U64(o.flags);
    U32(0);
    U32(o.windowColour);
    Zeros(36);
    U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants)
    {
        RefField(String(name));
        RefField(String(value));
    }
    return EndChunk();
}

ChunkInfo Writer::LANG(const LanguageChunk& l)
{
    // A mismatch is found before the chunk is opened. It matters because the file holds one text
    // count for the whole chunk: with 2 entry names a language takes 4 references, its name,
    // region and two texts, and the next language follows at once.
    const size_t entries = l.entryNames.size();
    for (const Language& language : l.languages)
        if (language.texts.size() != entries)
            Misuse("language " + language.name + " has " + std::to_string(language.texts.size()) +
                   " texts for " + std::to_string(entries) + " entries");
    BeginChunk("LANG");
    U32(l.field0);
    U32(static_cast<uint32_t>(l.languages.size()));
    U32(static_cast<uint32_t>(entries));
    for (const std::string& name : l.entryNames)
        RefField(String(name));
    for (const Language& language : l.languages)
    {
        RefField(String(language.name));
        RefField(String(language.region));
        for (const std::string& text : language.texts)
            RefField(String(text));
    }
    return EndChunk();
}

void Writer::WriteAction(const Action& action)
{
    for (int32_t w : action.words)
        I32(w);
    I32(action.codeIndex);
}

void Writer::WriteActionList(const std::vector<Action>& actions)
{
    std::vector<Label> labels;
    U32(static_cast<uint32_t>(actions.size()));
    for (size_t i = 0; i < actions.size(); ++i)
    {
        labels.push_back(NewLabel());
        RefField(Ref::To(labels.back()));
    }
    for (size_t i = 0; i < actions.size(); ++i)
    {
        Place(labels[i]);
        WriteAction(actions[i]);
    }
}

// Format 6 adds the physics fields and the vertices, and format 9 puts three more fields between
// the vertex count and the vertices, so the two are not adjacent from then on. Below format 6 the
// vertices are left out altogether.
ChunkInfo Writer::OBJT(const std::vector<std::optional<ObjectEntry>>& objects)
{
    const uint8_t format = m_version;
    BeginChunk("OBJT");
    auto writeEntry = [&](const ObjectEntry& o)
    {
        RefField(StringOrNone(o.name));
        I32(o.sprite);
        I32(o.visible);
        I32(o.managed);
        I32(o.solid);
        I32(o.depth);
        I32(o.persistent);
        I32(o.parent);
        I32(o.mask);
        if (format >= 6)
        {
            I32(o.usesPhysics);
            I32(o.isSensor);
            I32(o.collisionShape);
            F32(o.density);
            F32(o.restitution);
            I32(o.physicsGroup);
            F32(o.linearDamping);
            F32(o.angularDamping);
            I32(static_cast<int32_t>(o.vertices.size()));
            if (format >= 9)
            {
                F32(o.friction);
                I32(o.awake);
                I32(o.kinematic);
            }
            for (const auto& [x, y] : o.vertices)
            {
                F32(x);
                F32(y);
            }
        }
        // The event table: one list per type, one entry per event, the actions of each entry.
        OffsetList(o.events.size(),
                   [&](size_t t)
                   {
                       // The event type is not stored: it is the position in the outer list, so a
                       // type without events still takes a slot, whose list has count 0.
                       OffsetList(o.events[t].size(),
                                  [&](size_t e)
                                  {
                                      I32(o.events[t][e].subtype);
                                      WriteActionList(o.events[t][e].actions);
                                  });
                   });
    };
    OptionalList(objects, writeEntry);
    return EndChunk();
}

ChunkInfo Writer::TMLN(const std::vector<std::optional<TimelineEntry>>& timelines)
{
    BeginChunk("TMLN");
    auto writeEntry = [&](const TimelineEntry& tl)
    {
        RefField(StringOrNone(tl.name));
        // Time and list offset are written as pairs, 8 bytes per moment, before the first action
        // list. Moments keep the caller's order and are not sorted by time.
        U32(static_cast<uint32_t>(tl.moments.size()));
        std::vector<Label> lists;
        for (const Moment& m : tl.moments)
        {
            I32(m.time);
            lists.push_back(NewLabel());
            RefField(Ref::To(lists.back()));
        }
        for (size_t m = 0; m < tl.moments.size(); ++m)
        {
            Place(lists[m]);
            WriteActionList(tl.moments[m].actions);
        }
    };
    OptionalList(timelines, writeEntry);
    return EndChunk();
}

ChunkInfo Writer::TPAG(const std::vector<TexturePageItem>& items)
{
    BeginChunk("TPAG");
    std::vector<Label> labels(items.size());
    U32(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The labels come from ItemRef instead of NewLabel, so references to items from other
        // chunks, written earlier or later, resolve to these records. An index referenced
        // elsewhere but missing from items leaves its label unplaced, and Finish throws.
        labels[i] = ItemRef(i).label;
        RefField(Ref::To(labels[i]));
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        const TexturePageItem& t = items[i];
        Place(labels[i]);
        // Eleven 16-bit values make a record of 22 bytes with no padding after it. The cast keeps
        // the bits of negative values, so a page of -1 is written as 0xFFFF.
        for (int16_t v : {t.sourceX, t.sourceY, t.sourceWidth, t.sourceHeight, t.targetX, t.targetY, t.targetWidth,
                          t.targetHeight, t.boundingWidth, t.boundingHeight, t.page})
            U16(static_cast<uint16_t>(v));
    }
    return EndChunk();
}

ChunkInfo Writer::SHDR(const std::vector<std::optional<ShaderEntry>>& shaders)
{
    BeginChunk("SHDR");
    std::vector<std::array<Label, 4>> blocks(shaders.size());
    auto writeEntry = [&](size_t i)
    {
        const ShaderEntry& e = *shaders[i];
        RefField(String(e.name));
        // Bit 31 marks an extended entry: type 1 becomes 0x80000001. The block fields below are
        // written for such entries alone, and stop after the block version if that is below 1.
        U32(e.extended ? e.type | 0x80000000u : e.type);
        RefField(StringOrNone(e.vertex));
        RefField(StringOrNone(e.fragment));
        for (const std::optional<std::string>& text : e.otherSources)
            RefField(StringOrNone(text));
        I32(e.attributeCount.value_or(static_cast<int32_t>(e.attributes.size())));
        for (const std::string& attribute : e.attributes)
            RefField(String(attribute));
        if (!e.extended) return;
        I32(e.blockVersion);
        if (e.blockVersion < 1) return;
        for (size_t b = 0; b < 4; ++b)
        {
            // An empty block is offset 0 and length 0 and gets no label. A label made here has to
            // be placed after the entries, or Finish would reject the reference.
            if (e.blocks[b].empty())
                U32(0);
            else
            {
                blocks[i][b] = NewLabel();
                RefField(Ref::To(blocks[i][b]));
            }
            I32(static_cast<int32_t>(e.blocks[b].size()));
        }
    };
    auto present = [&](size_t i) { return shaders[i].has_value(); };
    OffsetList(shaders.size(), present, writeEntry);
    for (size_t i = 0; i < shaders.size(); ++i)
        for (size_t b = 0; b < 4; ++b)
            if (blocks[i][b].Valid())
            {
                Place(blocks[i][b]);
                Bytes(shaders[i]->blocks[b]);
            }
    return EndChunk();
}

ChunkInfo Writer::FEDS(const std::vector<std::optional<EffectDefinitionEntry>>& entries, uint32_t version)
{
    BeginChunk("FEDS");
    U32(version);
    OptionalList(entries,
                 [this](const EffectDefinitionEntry& e)
                 {
                     RefField(StringOrNone(e.name));
                     RefField(StringOrNone(e.description));
                 });
    return EndChunk();
}

ChunkInfo Writer::TXTR(const std::vector<TextureEntry>& entries)
{
    BeginChunk("TXTR");
    std::vector<Label> images(entries.size());
    auto writeEntry = [&](size_t i)
    {
        const TextureEntry& e = entries[i];
        U32(e.flags);
        U32(e.mipCount);
        U32(e.byteCount.value_or(static_cast<uint32_t>(e.image.size())));
        U32(e.width);
        U32(e.height);
        U32(e.fileNumber);
        // The image offset is chosen in this order: a value given by the caller, 0 for an external
        // page, or a label for the image written below. In the first two cases image bytes held by
        // the entry are not written.
        if (e.dataOffset)
            U32(*e.dataOffset);
        else if (e.external)
            U32(0);
        else
        {
            images[i] = NewLabel();
            RefField(Ref::To(images[i]));
        }
    };
    OffsetList(entries.size(), writeEntry);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (!images[i].Valid()) continue;
        Align(4);
        Place(images[i]);
        Bytes(entries[i].image);
    }
    return EndChunk();
}

// Gives the reference for a texture page item, making labels up to that index when needed: asking
// for item 2 first makes labels 0, 1 and 2. Those that nothing refers to may stay unplaced.
Ref Writer::ItemRef(size_t index)
{
    while (m_itemLabels.size() <= index)
        m_itemLabels.push_back(NewLabel());
    return Ref::To(m_itemLabels[index]);
}

ChunkInfo Writer::TGIN(const std::vector<TextureGroupEntry>& groups, uint32_t version)
{
    BeginChunk("TGIN");
    U32(version);
    std::vector<std::array<Label, 4>> lists(groups.size());
    auto writeEntry = [&](size_t i)
    {
        const TextureGroupEntry& g = groups[i];
        RefField(StringOrNone(g.name));
        RefField(StringOrNone(g.directory));
        RefField(StringOrNone(g.extension));
        U32(g.loadType);
        for (Label& l : lists[i])
        {
            l = NewLabel();
            RefField(Ref::To(l));
        }
    };
    OffsetList(groups.size(), writeEntry);
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const TextureGroupEntry& g = groups[i];
        // The order here must match the order in which the entry's four offsets are written below
        // its load type. An empty list is still written, as a zero count, because its offset is
        // already in the entry.
        const std::vector<uint32_t>* values[4] = {&g.pages, &g.sprites, &g.fonts, &g.tilesets};
        for (size_t k = 0; k < 4; ++k)
        {
            Place(lists[i][k]);
            U32(static_cast<uint32_t>(values[k]->size()));
            for (uint32_t v : *values[k])
                U32(v);
        }
    }
    return EndChunk();
}

ChunkInfo Writer::EMBI(const std::vector<EmbeddedImageEntry>& images, uint32_t version)
{
    BeginChunk("EMBI");
    U32(version);
    U32(static_cast<uint32_t>(images.size()));
    for (const EmbeddedImageEntry& image : images)
    {
        RefField(StringOrNone(image.name));
        RefField(image.item);
    }
    return EndChunk();
}

// Adds a running key to each byte, modulo 256, and steps the key by k + k * k. With seed 3 the
// keys are 3, 12, 156, so "AB" becomes 68 and 78. The key depends on the position and not on the
// text, so a reader gets the text back by subtracting the same keys from the start. The length
// does not change.
std::vector<uint8_t> ScrambleSkeletonText(std::string_view text, uint8_t seed)
{
    std::vector<uint8_t> out(text.size());
    uint8_t k = seed;
    for (size_t i = 0; i < text.size(); ++i)
    {
        out[i] = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + k);
        k = static_cast<uint8_t>(k + k * k);
    }
    return out;
}

// Writes sprites in several forms that share 14 leading words. The legacy form continues with its
// frame count; the other has -1 in that place, then a version and a type that decide what follows.
// A type other than 0 to 3 gets no type data.
ChunkInfo Writer::SPRT(const std::vector<std::optional<SpriteEntry>>& sprites)
{
    BeginChunk("SPRT");
    auto frameList = [&](const SpriteEntry& e, bool withCount)
    {
        if (withCount) U32(e.frameCount.value_or(static_cast<uint32_t>(e.frames.size())));
        for (const Ref& frame : e.frames)
            RefField(frame);
    };
    auto writeEntry = [&](const SpriteEntry& e)
    {
        RefField(StringOrNone(e.name));
        for (int32_t v : {e.width, e.height, e.bboxLeft, e.bboxRight, e.bboxBottom, e.bboxTop})
            I32(v);
        for (uint32_t v : {e.transparent, e.smooth, e.preload})
            U32(v);
        for (int32_t v : {e.bboxMode, e.collisionKind, e.xOrigin, e.yOrigin})
            I32(v);
        Label sequence = NewLabel(), nineSlice = NewLabel();
        if (e.legacy)
        {
            const uint32_t count = e.frameCount.value_or(static_cast<uint32_t>(e.frames.size()));
            // The leading words take 56 bytes, so the extra zero moves the frame count from byte
            // 56 to byte 60 of the record.
            if (e.legacyCountAt60) U32(0);
            U32(count);
            frameList(e, false);
        }
        else
        {
            I32(-1);
            U32(e.version);
            I32(e.type);
            F32(e.playbackSpeed);
            I32(e.playbackSpeedType);
            // Version 2 and up have a sequence field, version 3 and up a nine-slice field too. A
            // version 1 entry has neither, so its type data begins 8 bytes earlier than in version
            // 3.
            if (e.version >= 2) RefField(e.sequence || e.sequenceRecord ? Ref::To(sequence) : Ref::None());
            if (e.version >= 3) RefField(e.nineSlice ? Ref::To(nineSlice) : Ref::None());
            if (e.type == 1 || e.type == 3)
            {
                U32(e.vectorVersion);
                // The frame list is part of a type 1 entry from vector version 8 on, and of a type
                // 3 entry from version 1 on. Below that the payload follows the version word
                // directly.
                if (e.type == 1 ? e.vectorVersion >= 8 : e.vectorVersion >= 1) frameList(e, true);
                Bytes(e.vectorPayload);
            }
            else if (e.type == 2)
            {
                frameList(e, true);
                U32(e.skeletonVersion);
                U32(0);
                U32(e.skeletonJsonLength.value_or(static_cast<uint32_t>(e.skeletonJson.size())));
                U32(static_cast<uint32_t>(e.skeletonAtlas.size()));
                // Skeleton versions up to 1 store the texture words here. Later ones store a page
                // count here and the page records after both texts.
                if (e.skeletonVersion <= 1)
                    for (uint32_t v : e.skeletonTexture)
                        U32(v);
                else
                    U32(e.skeletonPages);
                // The two texts are scrambled separately, both starting from the seed, and the
                // atlas follows the JSON without a separator or padding.
                Bytes(ScrambleSkeletonText(e.skeletonJson, SKELETON_TEXT_SEED));
                Bytes(ScrambleSkeletonText(e.skeletonAtlas, SKELETON_TEXT_SEED));
                if (e.skeletonVersion >= 2)
                    for (const std::array<uint32_t, 3>& record : e.skeletonPageRecords)
                        for (uint32_t v : record)
                            U32(v);
            }
            else if (e.type == 0)
                frameList(e, true);
        }
        // Masks belong to legacy and type 0 entries. They are packed one after another, and the
        // padding comes once, after the last of them.
        if (e.legacy || e.type == 0)
        {
            U32(e.maskCount.value_or(static_cast<uint32_t>(e.masks.size())));
            for (const std::vector<uint8_t>& mask : e.masks)
                Bytes(mask);
        }
        Align(4);
        if (e.sequence || e.sequenceRecord)
        {
            // A zero word stands before the sequence, and the label points at that word. A
            // structured sequenceRecord wins over raw sequence bytes when both are set.
            Place(sequence);
            U32(0);
            if (e.sequenceRecord)
                SequenceRecord(*e.sequenceRecord);
            else
                Bytes(*e.sequence);
            Align(4);
        }
        if (e.nineSlice)
        {
            Place(nineSlice);
            for (int32_t v : *e.nineSlice)
                I32(v);
        }
    };
    OptionalList(sprites, writeEntry);
    return EndChunk();
}

ChunkInfo Writer::BGND(const std::vector<std::optional<TilesetEntry>>& tilesets)
{
    BeginChunk("BGND");
    auto writeEntry = [&](const TilesetEntry& e)
    {
        RefField(StringOrNone(e.name));
        U32(e.transparent);
        U32(e.smooth);
        U32(e.preload);
        RefField(e.textureItem);
        U32(e.version);
        if (e.version <= 1) return;
        I32(e.tileWidth);
        I32(e.tileHeight);
        I32(e.separatorX);
        I32(e.separatorY);
        I32(e.columns);
        I32(e.frameCount);
        I32(e.tileCount);
        I32(e.collisionSprite);
        U64(e.frameLength);
        // The number of words is not checked against tileCount and frameCount, so the caller must
        // supply a matching table; the sample tileset with 4 tiles of 2 frames has 8.
        for (uint32_t word : e.tiles)
            U32(word);
    };
    OptionalList(tilesets, writeEntry);
    return EndChunk();
}

ChunkInfo Writer::FONT(const std::vector<std::optional<FontEntry>>& fonts)
{
    BeginChunk("FONT");
    // Up to version 16 the size is a whole number and four fields after the scale are missing. The
    // cast drops the fraction, so 11.5 becomes 11.
    const bool legacy = m_version <= 16;
    auto writeEntry = [&](const FontEntry& e)
    {
        // Glyphs are sorted by character code in a copy, leaving the caller's entry untouched. The
        // sort is stable, so glyphs with the same character keep their given order. The labels are
        // made afterwards and match the sorted positions.
        std::vector<FontGlyphEntry> glyphs = e.glyphs;
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const FontGlyphEntry& a, const FontGlyphEntry& b) { return a.character < b.character; });
        std::vector<Label> glyphLabels(glyphs.size());
        for (Label& label : glyphLabels)
            label = NewLabel();
        RefField(StringOrNone(e.name));
        RefField(StringOrNone(e.fontName));
        if (legacy)
            I32(static_cast<int32_t>(e.size));
        else
            F32(e.size);
        U32(e.bold);
        U32(e.italic);
        U32(e.range);
        U32(e.last);
        RefField(e.textureItem);
        F32(e.scaleX);
        F32(e.scaleY);
        if (!legacy)
            for (int32_t v : {e.ascenderOffset, e.ascender, e.sdfSpread, e.lineHeight})
                I32(v);
        // Given glyphRefs replace the glyph table alone. The records below are still written and
        // their labels placed, whether or not a reference leads there.
        if (e.glyphRefs)
        {
            U32(static_cast<uint32_t>(e.glyphRefs->size()));
            for (const Ref& ref : *e.glyphRefs)
                RefField(ref);
        }
        else
        {
            U32(static_cast<uint32_t>(glyphs.size()));
            for (const Label& label : glyphLabels)
                RefField(Ref::To(label));
        }
        for (size_t g = 0; g < glyphs.size(); ++g)
        {
            const FontGlyphEntry& glyph = glyphs[g];
            // A glyph takes 18 bytes plus 4 per kerning pair, which is not a multiple of 4, so the
            // next one needs padding before it.
            Align(4);
            Place(glyphLabels[g]);
            U16(glyph.character);
            for (int16_t v : {glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift, glyph.offset, glyph.yOffset})
                U16(static_cast<uint16_t>(v));
            U16(glyph.kerningCount.value_or(static_cast<uint16_t>(glyph.kerning.size())));
            for (const auto& [character, amount] : glyph.kerning)
            {
                U16(static_cast<uint16_t>(character));
                U16(static_cast<uint16_t>(amount));
            }
        }
    };
    OptionalList(fonts, writeEntry, 4);
    return EndChunk();
}

ChunkInfo Writer::PSEM(const std::vector<std::optional<ParticleEmitterEntry>>& emitters)
{
    BeginChunk("PSEM");
    U32(1);
    // The record has no inner counts, so the order and width of these calls are the format.
    // Thirteen words and four region floats precede unused68, which puts it at byte 68. A new
    // field in a braced list must have the type of the others, as a mixed list does not compile.
    OptionalList(emitters,
                 [this](const ParticleEmitterEntry& e)
                 {
                     RefField(StringOrNone(e.name));
                     I32(e.enabled);
                     I32(e.mode);
                     F32(e.number);
                     I32(e.relative);
                     F32(e.delayMin);
                     F32(e.delayMax);
                     I32(e.delayUnit);
                     F32(e.intervalMin);
                     F32(e.intervalMax);
                     I32(e.intervalUnit);
                     I32(e.distribution);
                     I32(e.shape);
                     for (float v : {e.regionX, e.regionY, e.regionWidth, e.regionHeight})
                         F32(v);
                     U32(e.unused68);
                     I32(e.sprite);
                     I32(e.shapeTexture);
                     F32(e.frame);
                     for (int32_t v : {e.animate, e.stretch, e.random})
                         I32(v);
                     for (uint32_t c : e.colours)
                         U32(c);
                     I32(e.additive);
                     for (float v : {e.lifeMin, e.lifeMax, e.xScale, e.yScale, e.sizeXMin, e.sizeXMax, e.sizeYMin,
                                     e.sizeYMax, e.sizeXIncr, e.sizeYIncr, e.sizeXWiggle, e.sizeYWiggle, e.speedMin,
                                     e.speedMax, e.speedIncr, e.speedWiggle, e.gravityAmount, e.gravityDirection,
                                     e.dirMin, e.dirMax, e.dirIncr, e.dirWiggle, e.angMin, e.angMax, e.angIncr,
                                     e.angWiggle})
                         F32(v);
                     for (int32_t v : {e.angRelative, e.deathType, e.deathNumber, e.stepType, e.stepNumber})
                         I32(v);
                 },
                 4);
    return EndChunk();
}

ChunkInfo Writer::PSYS(const std::vector<std::optional<ParticleSystemEntry>>& systems)
{
    BeginChunk("PSYS");
    U32(1);
    OptionalList(systems,
                 [this](const ParticleSystemEntry& e)
                 {
                     RefField(StringOrNone(e.name));
                     I32(e.xOrigin);
                     I32(e.yOrigin);
                     I32(e.drawOrder);
                     I32(e.globalSpace);
                     // The declared count can differ from the number of indices that follow. The
                     // indices are not range-checked, so a system can name an emitter that does
                     // not exist.
                     I32(e.declaredEmitterCount.value_or(static_cast<int32_t>(e.emitters.size())));
                     for (int32_t index : e.emitters)
                         I32(index);
                 },
                 4);
    return EndChunk();
}

ChunkInfo Writer::PATH(const std::vector<std::optional<PathEntry>>& paths)
{
    BeginChunk("PATH");
    OptionalList(paths,
                 [this](const PathEntry& e)
                 {
                     RefField(StringOrNone(e.name));
                     I32(e.kind);
                     I32(e.closed);
                     I32(e.precision);
                     I32(e.declaredPointCount.value_or(static_cast<int32_t>(e.points.size())));
                     for (const PathPointEntry& p : e.points)
                     {
                         F32(p.x);
                         F32(p.y);
                         F32(p.speed);
                     }
                 },
                 4);
    return EndChunk();
}

ChunkInfo Writer::TAGS(const TagsChunk& tags)
{
    BeginChunk("TAGS");
    U32(tags.version);
    U32(static_cast<uint32_t>(tags.tags.size()));
    for (const std::string& tag : tags.tags)
        RefField(String(tag));
    U32(static_cast<uint32_t>(tags.assets.size()));
    std::vector<Label> labels(tags.assets.size());
    for (Label& label : labels)
    {
        label = NewLabel();
        RefField(Ref::To(label));
    }
    // Texts that need a record of their own wait here until the last asset record is written,
    // because a text in between would break up the asset's run of tag references.
    std::vector<std::pair<Label, std::string>> copies;
    for (size_t i = 0; i < tags.assets.size(); ++i)
    {
        const TaggedAsset& asset = tags.assets[i];
        Place(labels[i]);
        U32(asset.key);
        U32(static_cast<uint32_t>(asset.tags.size()));
        for (const std::string& tag : asset.tags)
        {
            // A pooled name shares its offset with equal names. With separateNames the same text
            // gets its own offset inside this chunk, so two equal tags can then differ by offset
            // while their contents match.
            if (!asset.separateNames)
            {
                RefField(String(tag));
                continue;
            }
            copies.emplace_back(NewLabel(), tag);
            RefField(Ref::To(copies.back().first));
        }
    }
    // A separate copy is a string record of its own: its length word, then the text.
    for (const auto& [label, text] : copies)
    {
        U32(static_cast<uint32_t>(text.size()));
        // The label goes between length and text, so the reference leads to the first character,
        // as one into the string pool does. From an aligned start, "boss" takes 4 bytes of length,
        // 4 of text, a zero byte and 3 bytes of padding.
        Place(label);
        Bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        U8(0);
        Align(4);
    }
    return EndChunk();
}

// --- reference site chains ------------------------------------------------------------------

void Writer::SiteChain(const std::vector<Site>& sites, uint32_t firstAddend, uint32_t linkBits)
{
    // The list must not be empty, which the callers check. The record gets the site count and the
    // offset of the first site plus firstAddend; from there the sites form a linked list through
    // the byte code itself.
    U32(static_cast<uint32_t>(sites.size()));
    RefField(Ref::To(sites.front().code, int64_t{sites.front().offset} + firstAddend));
    for (size_t i = 0; i < sites.size(); ++i)
    {
        SiteLink link{sites[i], std::nullopt, linkBits};
        // The links are queued instead of written, because the code may not have a position yet.
        // The last site has no next one, which later gives a distance of 0.
        if (i + 1 < sites.size()) link.next = sites[i + 1];
        m_siteLinks.push_back(link);
    }
}

// Writes the chains into the byte code once the labels have offsets. A site is an instruction at a
// code label plus offset, and the word 4 bytes after its start, the operand, receives the distance
// in bytes from this instruction to the next one in the chain. The distance is signed, so a chain
// may also run backwards.
void Writer::ResolveSiteLinks()
{
    auto position = [this](const Site& s) -> int64_t
    {
        if (!s.code.Valid() || s.code.id >= static_cast<int32_t>(m_labels.size()) || !m_labels[s.code.id])
            Misuse("reference site in code that was never placed");
        return static_cast<int64_t>(*m_labels[s.code.id]) + s.offset;
    };
    for (const SiteLink& l : m_siteLinks)
    {
        const int64_t at = position(l.site);
        if (at + 8 > static_cast<int64_t>(m_out.size())) Misuse("reference site outside the file");
        const int64_t distance = l.next ? position(*l.next) - at : 0;
        // A signed field of n bits ends at 2^(n-1) - 1, so a 28-bit link reaches from -134217728
        // to 134217727. Without the check a larger distance would be cut and lead to a wrong
        // place.
        const int64_t limit = int64_t{1} << (l.linkBits - 1);
        if (distance < -limit || distance >= limit)
            Misuse("reference site link at offset " + std::to_string(at) + " out of range");
        // Shifting a 32-bit value by 32 is undefined, hence the separate case.
        const uint32_t mask = l.linkBits == 32 ? 0xFFFFFFFFu : (1u << l.linkBits) - 1;
        const uint32_t operandAt = static_cast<uint32_t>(at + 4);
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<uint32_t>(m_out[operandAt + i]) << (8 * i);
        // Bits above the link keep what the byte code had there. With 28 bits, an operand of
        // 0xA0000000 and a distance of 24 give 0xA0000018, and a distance of -8 gives 0xAFFFFFF8.
        StoreU32(operandAt, (word & ~mask) | (static_cast<uint32_t>(distance) & mask));
    }
}

// --- finishing --------------------------------------------------------------------------------

std::vector<uint8_t> Writer::Finish()
{
    if (m_finished) Misuse("Finish called twice");
    if (m_open) Misuse("chunk " + m_chunk.tag + " left open");
    // The pool must be in the file before the fixups run, as they read m_stringOffsets. If no
    // strings were pooled, no STRG chunk is added here.
    if (!m_poolWritten && !m_strings.empty()) STRG();
    for (const Fixup& f : m_fixups)
    {
        int64_t target;
        if (f.string)
            target = m_stringOffsets[f.id];
        else
        {
            if (!m_labels[f.id]) Misuse("label " + std::to_string(f.id) + " referenced but never placed");
            target = static_cast<int64_t>(*m_labels[f.id]) + f.addend;
        }
        int64_t value = f.relative ? target - f.at : target;
        // Relative fields are signed 32-bit and absolute ones unsigned 32-bit. The sum is made in
        // 64 bits, so an overflow is seen here instead of wrapping.
        if (f.relative ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX))
            Misuse("reference at offset " + std::to_string(f.at) + " out of range");
        StoreU32(f.at, static_cast<uint32_t>(value));
    }
    ResolveSiteLinks();
    // The size leaves out the 8 bytes of tag and size word: a file of 1000 bytes states 992. A
    // value in m_formSize replaces it.
    StoreU32(4, m_formSize.value_or(static_cast<uint32_t>(m_out.size() - 8)));
    // Patches run last, so they can overwrite what the steps before have stored, the FORM size
    // included.
    for (const Patch& p : m_patches)
    {
        if (static_cast<uint64_t>(p.at) + 4 > m_out.size())
            Misuse("patch at offset " + std::to_string(p.at) + " lies outside the file");
        StoreU32(p.at, p.value);
    }
    // The buffer is moved out, so m_finished has to block later chunks and fields.
    m_finished = true;
    return std::move(m_out);
}

// --- whole files ------------------------------------------------------------------------------

ChunkInfo Writer::ROOM(const std::vector<std::optional<RoomEntry>>& rooms)
{
    BeginChunk("ROOM");
    auto rawList = [this](Label at, const std::vector<uint32_t>& words)
    {
        Place(at);
        U32(static_cast<uint32_t>(words.size()));
        for (uint32_t word : words)
            U32(word);
    };
    // Writes a room as a head with offsets, followed by its lists. The flags value also orders the
    // entry versions: from 0x20000 the head has a layer field, and from 0x30000 a sequence field
    // too. A room with flags 0x10000 has neither.
    auto writeEntry = [&](const RoomEntry& r)
    {
        Label backgrounds = NewLabel(), views = NewLabel(), instances = NewLabel(), tiles = NewLabel(),
              layers = NewLabel(), sequences = NewLabel();
        RefField(StringOrNone(r.name));
        RefField(StringOrNone(r.caption));
        I32(r.width);
        I32(r.height);
        I32(r.speed);
        I32(r.persistent);
        U32(r.colour);
        I32(r.showColour);
        I32(r.creationCode);
        U32(r.flags);
        RefField(Ref::To(backgrounds));
        RefField(Ref::To(views));
        RefField(Ref::To(instances));
        RefField(Ref::To(tiles));
        I32(r.physicsWorld);
        Zeros(16);
        F32(r.gravityX);
        F32(r.gravityY);
        F32(r.pixelsToMetres);
        if (r.flags >= 0x20000) RefField(Ref::To(layers));
        if (r.flags >= 0x30000) RefField(Ref::To(sequences));

        rawList(backgrounds, r.legacyBackgrounds);
        Place(views);
        OffsetList(r.views.size(),
                   [&](size_t v)
                   {
                       const RoomView& view = r.views[v];
                       for (int32_t word :
                            {view.enabled, view.viewX, view.viewY, view.viewWidth, view.viewHeight,
                             view.portX, view.portY, view.portWidth, view.portHeight, view.borderH,
                             view.borderV, view.speedH, view.speedV, view.object})
                           I32(word);
                   });
        Place(instances);
        OffsetList(r.instances.size(),
                   [&](size_t k)
                   {
                       const RoomInstance& in = r.instances[k];
                       I32(in.x);
                       I32(in.y);
                       I32(in.objectIndex);
                       I32(in.id);
                       I32(in.creationCode);
                       F32(in.xscale);
                       F32(in.yscale);
                       F32(in.imageSpeed);
                       I32(in.imageIndex);
                       U32(in.colour);
                       F32(in.angle);
                       I32(in.preCreationCode);
                   });
        rawList(tiles, r.legacyTiles);
        if (r.flags >= 0x20000) RoomLayers(layers, r.layers);
        if (r.flags >= 0x30000)
        {
            Place(sequences);
            U32(static_cast<uint32_t>(r.sequences.size()));
            for (int32_t index : r.sequences)
                I32(index);
        }
        // Labels that the entry's version does not write are still placed, so the file resolves.
        if (r.flags < 0x20000) Place(layers);
        if (r.flags < 0x30000) Place(sequences);
    };
    OptionalList(rooms, writeEntry);
    return EndChunk();
}

// Packs tile words by run length. A control byte with the top bit set is a run: its low seven bits
// plus 1 give the length, and one word follows. Otherwise the byte is the number of single words
// that follow. {1,1,1,1,2,3,4,5} becomes 0x83 and the word 1, then 0x04 and the words 2 to 5,
// which is 22 bytes instead of 32.
std::vector<uint8_t> PackTiles(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> out;
    auto word = [&out](uint32_t w)
    {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(w >> (8 * k)));
    };
    size_t i = 0;
    while (i < words.size())
    {
        size_t run = 1;
        // A run stops at 128, since seven bits hold at most 127. For 129 equal words the result is
        // a full run, 0xFF, and then one single word.
        while (i + run < words.size() && run < 128 && words[i + run] == words[i])
            ++run;
        if (run >= 2)
        {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            word(words[i]);
            i += run;
            continue;
        }
        size_t n = 1;
        // Single words are collected until two equal ones come next, which are left for a run: 5,
        // 6, 7, 7 gives a block of 2 and a run of 2. The limit of 127 keeps the top bit clear, and
        // the test of i + n + 1 avoids reading past the last word.
        while (i + n < words.size() && n < 127 && !(i + n + 1 < words.size() && words[i + n] == words[i + n + 1]))
            ++n;
        out.push_back(static_cast<uint8_t>(n));
        for (size_t k = 0; k < n; ++k)
            word(words[i + k]);
        i += n;
    }
    return out;
}

void Writer::RoomLayers(Label at, const std::vector<RoomLayer>& layers)
{
    // Writes the layer list of a room. After the shared fields and the effect parameters, the type
    // selects the rest: 1 background, 2 instances, 3 assets, 4 tilemap. Other types, such as 6 in
    // the samples, end after the parameters.
    Place(at);
    // The leading fields of sprite, sequence and particle records.
    auto placement = [this](const std::optional<std::string>& name, int32_t index, int32_t x, int32_t y, float xscale,
                            float yscale, uint32_t colour)
    {
        RefField(StringOrNone(name));
        I32(index);
        I32(x);
        I32(y);
        F32(xscale);
        F32(yscale);
        U32(colour);
    };
    // A list of records, each written by `write` after the offset table.
    auto list = [this](Label place, size_t count, auto&& write)
    {
        Place(place);
        OffsetList(count, write);
    };
    auto writeEntry = [&](size_t n)
    {
        const RoomLayer& layer = layers[n];
        RefField(StringOrNone(layer.name));
        I32(layer.id);
        I32(layer.type);
        I32(layer.depth);
        F32(layer.xoffset);
        F32(layer.yoffset);
        F32(layer.hspeed);
        F32(layer.vspeed);
        I32(layer.visible);
        I32(layer.effectEnabled);
        RefField(StringOrNone(layer.effectType));
        U32(static_cast<uint32_t>(layer.params.size()));
        for (const RoomLayerParam& p : layer.params)
        {
            I32(p.kind);
            RefField(StringOrNone(p.name));
            RefField(StringOrNone(p.value));
        }
        if (layer.type == 1)
        {
            const RoomBackground& b = layer.background;
            for (int32_t word : {b.visible, b.foreground, b.spriteIndex, b.htiled, b.vtiled, b.stretch})
                I32(word);
            U32(b.colour);
            F32(b.imageIndex);
            F32(b.imageSpeed);
            I32(b.speedType);
        }
        else if (layer.type == 2)
        {
            U32(static_cast<uint32_t>(layer.instances.size()));
            for (int32_t id : layer.instances)
                I32(id);
        }
        else if (layer.type == 3)
        {
            const RoomAssets& a = layer.assets;
            Label tiles = NewLabel(), sprites = NewLabel(), sequences = NewLabel(), particles = NewLabel(),
                  texts = NewLabel();
            auto field = [this](bool present, Label l)
            {
                if (present)
                    RefField(Ref::To(l));
                else
                    U32(0);
            };
            field(a.tiles.has_value(), tiles);
            field(a.sprites.has_value(), sprites);
            field(a.sequences.has_value(), sequences);
            field(a.particles.has_value(), particles);
            field(a.texts.has_value(), texts);
            // The five lists are written even if absent, then with a count of 0 and a zero field
            // in place of their offset. The write callback does not run in that case, so the empty
            // optional is not read.
            list(tiles, a.tiles ? a.tiles->size() : 0,
                 [&](size_t i)
                 {
                     const RoomLegacyTile& t = (*a.tiles)[i];
                     for (int32_t word : {t.x, t.y, t.tileset, t.sourceX, t.sourceY, t.width, t.height, t.depth, t.id})
                         I32(word);
                     F32(t.xscale);
                     F32(t.yscale);
                     U32(t.colour);
                 });
            list(sprites, a.sprites ? a.sprites->size() : 0,
                 [&](size_t i)
                 {
                     const RoomSprite& s = (*a.sprites)[i];
                     placement(s.name, s.spriteIndex, s.x, s.y, s.xscale, s.yscale, s.colour);
                     F32(s.imageSpeed);
                     I32(s.speedType);
                     F32(s.imageIndex);
                     F32(s.angle);
                 });
            list(sequences, a.sequences ? a.sequences->size() : 0,
                 [&](size_t i)
                 {
                     const RoomSequence& s = (*a.sequences)[i];
                     placement(s.name, s.sequenceIndex, s.x, s.y, s.xscale, s.yscale, s.colour);
                     F32(s.imageSpeed);
                     I32(s.speedType);
                     F32(s.headPosition);
                     F32(s.angle);
                 });
            list(particles, a.particles ? a.particles->size() : 0,
                 [&](size_t i)
                 {
                     const RoomParticle& p = (*a.particles)[i];
                     placement(p.name, p.systemIndex, p.x, p.y, p.xscale, p.yscale, p.colour);
                     F32(p.angle);
                 });
            list(texts, a.texts ? a.texts->size() : 0,
                 [&](size_t i)
                 {
                     const RoomText& t = (*a.texts)[i];
                     RefField(StringOrNone(t.name));
                     I32(t.x);
                     I32(t.y);
                     I32(t.fontIndex);
                     F32(t.xscale);
                     F32(t.yscale);
                     F32(t.angle);
                     U32(t.colour);
                     F32(t.originX);
                     F32(t.originY);
                     RefField(StringOrNone(t.text));
                     I32(t.alignment);
                     F32(t.charSpacing);
                     F32(t.lineSpacing);
                     F32(t.frameWidth);
                     F32(t.frameHeight);
                     I32(t.wrap);
                 });
        }
        else if (layer.type == 4)
        {
            I32(layer.tilemap.tileset);
            I32(layer.tilemap.width);
            I32(layer.tilemap.height);
            Bytes(layer.tilemap.packed);
            // Packed tiles can end at an odd offset, so the next layer would start unaligned
            // without this.
            Align(4);
        }
    };
    OffsetList(layers.size(), writeEntry);
}

ChunkInfo Writer::SOND(const std::vector<std::optional<SoundEntry>>& sounds)
{
    BeginChunk("SOND");
    // The record is ten words, 40 bytes, three of them fixed zeros. The group and audioIndex are
    // not checked against the AGRP or AUDO entries.
    auto writeEntry = [this](const SoundEntry& e)
    {
        RefField(StringOrNone(e.name));
        U32(e.kind);
        U32(0);
        RefField(StringOrNone(e.fileName));
        U32(0);
        F32(e.volume);
        U32(0);
        I32(e.group);
        I32(e.audioIndex);
        F32(e.duration);
    };
    OptionalList(sounds, writeEntry);
    return EndChunk();
}

ChunkInfo Writer::AGRP(const std::vector<std::optional<AudioGroupEntry>>& groups)
{
    BeginChunk("AGRP");
    OptionalList(groups, [this](const AudioGroupEntry& group) { RefField(StringOrNone(group.name)); });
    return EndChunk();
}

ChunkInfo Writer::AUDO(const std::vector<AudioDataEntry>& entries)
{
    BeginChunk("AUDO");
    // The offset leads to the length word, with the data right behind it. The length leaves out
    // the padding: a 3-byte entry takes 7 bytes, and one byte of padding follows if another entry
    // comes.
    OptionalList(
        entries,
        [this](const std::vector<uint8_t>& bytes)
        {
            U32(static_cast<uint32_t>(bytes.size()));
            Bytes(bytes);
        },
        4);
    return EndChunk();
}

std::vector<uint8_t> AudioGroupFile(const std::vector<AudioDataEntry>& entries)
{
    Writer w;
    w.AUDO(entries);
    return w.Finish();
}

ChunkInfo Writer::EXTN(const std::vector<std::optional<ExtensionPackageEntry>>& packages,
                       std::optional<uint32_t> declaredPackageCount)
{
    BeginChunk("EXTN");
    // A list of record offsets: the count (or the declared one), then one offset per entry (0 for
    // an absent one); the records follow in order.
    auto list = [this](size_t count, std::optional<uint32_t> declared, auto&& present, auto&& write)
    {
        // With two entries and a declared count of 5 the table still has two slots, so the three
        // words after them belong to the records.
        U32(declared.value_or(static_cast<uint32_t>(count)));
        std::vector<Label> labels(count);
        for (size_t i = 0; i < count; ++i)
        {
            if (!present(i))
            {
                U32(0);
                continue;
            }
            labels[i] = NewLabel();
            RefField(Ref::To(labels[i]));
        }
        for (size_t i = 0; i < count; ++i)
            if (present(i))
            {
                Place(labels[i]);
                write(i);
            }
    };
    auto writeFunction = [this](const ExtensionFunctionEntry& f)
    {
        RefField(StringOrNone(f.name));
        I32(f.id);
        I32(f.kind);
        I32(f.returnType);
        RefField(StringOrNone(f.externalName));
        U32(f.declaredArgCount.value_or(static_cast<uint32_t>(f.argTypes.size())));
        for (int32_t t : f.argTypes)
            I32(t);
    };
    auto writeFile = [&](const ExtensionFileEntry& file)
    {
        RefField(StringOrNone(file.fileName));
        RefField(StringOrNone(file.finalFunction));
        RefField(StringOrNone(file.initFunction));
        I32(file.kind);
        list(
            file.functions.size(), file.declaredFunctionCount,
            [&](size_t i) { return file.functions[i].has_value(); },
            [&](size_t i) { writeFunction(*file.functions[i]); });
    };
    auto writePackage = [&](const ExtensionPackageEntry& p)
    {
        RefField(StringOrNone(p.makerTag));
        RefField(StringOrNone(p.name));
        RefField(StringOrNone(p.version));
        RefField(StringOrNone(p.className));
        const Label files = NewLabel(), options = NewLabel();
        // A raw value replaces the offset in this field, but the file list is still written below
        // and its label placed, without a reference to it.
        if (p.rawFileList)
            U32(*p.rawFileList);
        else
            RefField(Ref::To(files));
        RefField(Ref::To(options));
        Place(files);
        list(
            p.files.size(), p.declaredFileCount, [&](size_t i) { return p.files[i].has_value(); },
            [&](size_t i) { writeFile(*p.files[i]); });
        Place(options);
        list(
            p.options.size(), p.declaredOptionCount, [&](size_t i) { return p.options[i].has_value(); },
            [&](size_t i)
            {
                const ExtensionOptionEntry& o = *p.options[i];
                RefField(StringOrNone(o.name));
                RefField(StringOrNone(o.value));
                I32(o.type);
            });
    };
    list(
        packages.size(), declaredPackageCount, [&](size_t i) { return packages[i].has_value(); },
        [&](size_t i) { writePackage(*packages[i]); });
    return EndChunk();
}

// Writes the parts that are set, in a fixed order, and leaves the others out. STRG comes last
// because the other chunks add strings while they are written; a chunk that the caller adds
// afterwards can use texts already in the pool but no new ones. Finish is left to the caller.
void WriteGame(Writer& w, const GameFile& g)
{
    if (g.header) w.GEN8(*g.header);
    if (g.options) w.OPTN(*g.options);
    if (g.languages) w.LANG(*g.languages);
    if (g.features) w.FEAT(*g.features);
    if (g.extensions) w.EXTN(*g.extensions);
    if (g.code) w.CODE(*g.code);
    if (g.variables) w.VARI(*g.variables);
    if (g.scripts) w.SCPT(*g.scripts);
    if (g.functions) w.FUNC(*g.functions);
    if (g.globalInit) w.GLOB(*g.globalInit);
    if (g.objects) w.OBJT(*g.objects);
    if (g.timelines) w.TMLN(*g.timelines);
    if (g.rooms) w.ROOM(*g.rooms);
    if (g.gameEnd) w.QFEN(*g.gameEnd);
    w.STRG();
}

std::vector<uint8_t> Build(const GameFile& game, uint8_t version)
{
    Writer w(version);
    WriteGame(w, game);
    return w.Finish();
}
ChunkInfo Writer::ACRV(const std::vector<std::optional<CurveEntry>>& curves, uint32_t version)
{
    BeginChunk("ACRV");
    U32(version);
    OptionalList(curves,
                 [this](const CurveEntry& curve)
                 {
                     RefField(StringOrNone(curve.name));
                     CurveBody(curve);
                 });
    return EndChunk();
}

// Shared by ACRV, which writes the curve's name first, and by the curves inside sequences, which
// are stored without it. Channels and points are inline, without offsets, so a reader has to walk
// them in order; a point takes six floats, 24 bytes, whatever the curve type.
void Writer::CurveBody(const CurveEntry& curve)
{
    U32(curve.bodyWord);
    I32(curve.declaredChannelCount.value_or(static_cast<int32_t>(curve.channels.size())));
    for (const CurveChannelEntry& channel : curve.channels)
    {
        RefField(StringOrNone(channel.name));
        I32(channel.curveType);
        I32(channel.iterations);
        I32(channel.declaredPointCount.value_or(static_cast<int32_t>(channel.points.size())));
        for (const CurvePointEntry& p : channel.points)
            for (float f : {p.posx, p.value, p.bezierInX, p.bezierInY, p.bezierOutX, p.bezierOutY})
                F32(f);
    }
}

// ---- SEQN ------------------------------------------------------------------------------------

SequenceField SequenceField::Float(float v)
{
    // Keeps the float's bit pattern in the word, so SequenceKeyframes can write it as an integer
    // field: 0.5f is held as 0x3F000000.
    uint32_t w = 0;
    std::memcpy(&w, &v, 4);
    return {w, false, std::nullopt};
}

SequenceChannelEntry SequenceIntChannel(int32_t channel, std::vector<int32_t> values)
{
    SequenceChannelEntry e;
    e.channel = channel;
    for (int32_t v : values)
        e.fields.push_back(SequenceField::Int(v));
    return e;
}

SequenceChannelEntry SequenceMessageChannel(int32_t channel,
                                            const std::vector<std::optional<std::string>>& names)
{
    SequenceChannelEntry e;
    e.channel = channel;
    e.fields.push_back(SequenceField::Int(static_cast<int32_t>(names.size())));
    for (const auto& n : names)
        e.fields.push_back(SequenceField::Text(n));
    return e;
}

SequenceChannelEntry SequenceMomentChannel(int32_t channel,
                                           const std::vector<std::optional<std::string>>& names)
{
    return SequenceMessageChannel(channel, names);
}

SequenceChannelEntry SequenceRealChannel(int32_t channel, float value, int32_t curveIndex,
                                         std::optional<CurveEntry> curve)
{
    SequenceChannelEntry e;
    e.channel = channel;
    // The second field is 1 when a curve body follows the channel's fields and 0 otherwise. A
    // value of 1, a curveIndex of -1 and a curve give 1.0f, 1, -1 and then the curve.
    e.fields = {SequenceField::Float(value), SequenceField::Int(curve ? 1 : 0),
                SequenceField::Int(curveIndex)};
    e.curve = std::move(curve);
    return e;
}

SequenceTrackEntry SequenceTrackOf(const std::string& modelName, std::optional<std::string> name,
                                   std::vector<SequenceKeyframeEntry> keyframes)
{
    SequenceTrackEntry t;
    t.modelName = "QF" + modelName;
    t.name = std::move(name);
    // Group and clip mask tracks get no keyframe block. For them SequenceTrackRecord stops after
    // the children, and keyframes passed here are not written. The names are compared without the
    // QF prefix.
    t.withKeyframes = modelName != "GroupTrack" && modelName != "ClipMaskTrack" &&
                      modelName != "ClipMask_Mask" && modelName != "ClipMask_Subject";
    t.keyframes = std::move(keyframes);
    return t;
}

ChunkInfo Writer::SEQN(const std::vector<std::optional<SequenceEntry>>& sequences, uint32_t firstWord)
{
    BeginChunk("SEQN");
    U32(firstWord);
    OptionalList(
        sequences, [this](const SequenceEntry& e) { SequenceRecord(e); }, 4);
    return EndChunk();
}

// Writes a keyframe list, for tracks, message events and moments alike. The file holds no field
// count per channel, so a reader has to know from the kind of list or track how many words follow,
// and the caller must give exactly those fields.
void Writer::SequenceKeyframes(const std::vector<SequenceKeyframeEntry>& keyframes,
                               std::optional<int32_t> declaredCount)
{
    I32(declaredCount.value_or(static_cast<int32_t>(keyframes.size())));
    for (const SequenceKeyframeEntry& k : keyframes)
    {
        F32(k.key);
        F32(k.length);
        I32(k.stretch);
        I32(k.disabled);
        I32(k.declaredChannelCount.value_or(static_cast<int32_t>(k.channels.size())));
        for (const SequenceChannelEntry& c : k.channels)
        {
            I32(c.channel);
            for (const SequenceField& f : c.fields)
                if (f.isText)
                    RefField(StringOrNone(f.text));
                else
                    U32(f.word);
            if (c.curve) CurveBody(*c.curve);
        }
    }
}

void Writer::SequenceTrackRecord(const SequenceTrackEntry& t)
{
    RefField(StringOrNone(t.modelName));
    RefField(StringOrNone(t.name));
    I32(t.subType);
    I32(t.traits);
    I32(t.exclusiveParameter);
    I32(static_cast<int32_t>(t.attributes.size()));
    I32(static_cast<int32_t>(t.resources.size()));
    I32(t.declaredChildCount.value_or(static_cast<int32_t>(t.children.size())));
    for (const SequenceAttributeEntry& a : t.attributes)
    {
        I32(a.code);
        if (a.linkedTrackId) I32(*a.linkedTrackId);
    }
    for (const SequenceResourceEntry& r : t.resources)
    {
        RefField(StringOrNone(r.typeName));
        if (r.curve) CurveBody(*r.curve);
    }
    // Children are written whole, with their own children and keyframes, before this track's
    // keyframes. A group with two tracks thus becomes its head, the first child and the second
    // child.
    for (const SequenceTrackEntry& child : t.children)
        SequenceTrackRecord(child);
    if (!t.withKeyframes) return;
    Align(4);
    SequenceKeyframes(t.keyframes, t.declaredKeyframeCount);
}

// Writes one sequence, for a SEQN entry and for the sequence inside a sprite, so a change here
// alters both. Message events, tracks, event functions and moments follow the head inline, each
// list behind its count.
void Writer::SequenceRecord(const SequenceEntry& e)
{
    RefField(StringOrNone(e.name));
    I32(e.loopmode);
    F32(e.playbackSpeed);
    I32(e.playbackSpeedType);
    F32(e.length);
    I32(e.xorigin);
    I32(e.yorigin);
    F32(e.volume);
    SequenceKeyframes(e.messageEvents);
    I32(e.declaredTrackCount.value_or(static_cast<int32_t>(e.tracks.size())));
    for (const SequenceTrackEntry& t : e.tracks)
        SequenceTrackRecord(t);
    I32(static_cast<int32_t>(e.eventFunctions.size()));
    for (const SequenceEventFunctionEntry& f : e.eventFunctions)
    {
        I32(f.event);
        RefField(StringOrNone(f.function));
    }
    SequenceKeyframes(e.moments);
}
} // namespace datafile
