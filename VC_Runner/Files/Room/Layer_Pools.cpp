// The pools of layer, element and tile-chunk records, and the element and layer id counters.
#include <cstdlib>
#include <new>
#include <vector>

#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"

// The value clears only bit 31, so the tile index and the mirror, flip and rotate bits pass.
// Layer_InitPools puts it back on each call.
uint32_t g_TilemapGlobalMask = 0x7FFFFFFF;

namespace
{
// A free list of records of one type, chained through their own `next` links. An empty pool takes
// `refill` new records in one block from the memory manager and doubles `refill`; blocks go back
// only at exit (FreeUnused).
template <typename T> struct LayerRecordPool
{
    struct Block
    {
        T* records;
        int32_t count;
    };
    // freeCount is the length of the chain that starts at head. Push and Take change both
    // together, and FreeUnused recounts.
    T* head = nullptr;
    int32_t freeCount = 0;
    // Size of the next block, not the number of free records. FreeUnused leaves it at 0, and a
    // Grow without a Fill then takes a single record.
    int32_t refill = 0;
    std::vector<Block> blocks; // keeps every block reachable while the pool has it

    void Grow()
    {
        const int32_t n = refill > 0 ? refill : 1;
        // This is raw memory: the loop below builds each record in place, so FreeUnused must run
        // the destructors by hand before it frees the block.
        T* block = static_cast<T*>(MemoryManager::Allocate(sizeof(T) * static_cast<size_t>(n), __FILE__,
                                                           __LINE__, true));
        blocks.push_back(Block{block, n});
        for (int32_t i = 0; i < n; ++i)
            Push(new (block + i) T());
        // After Fill(32) the pool has 32 free records and refill is 64; the next Grow adds 64 and
        // sets refill to 128.
        refill = n * 2;
    }
    T* Take()
    {
        if (head == nullptr) Grow();
        T* record = head;
        head = static_cast<T*>(record->next);
        --freeCount;
        // Cuts the record off from the free list, so its user does not start with a link to a
        // record that is still pooled.
        record->next = nullptr;
        return record;
    }
    void Push(T* record)
    {
        record->next = head;
        head = record;
        ++freeCount;
    }
    // Resets the record to its pool values and puts it back.
    void Give(T* record)
    {
        // The destructor lets go of what the record held, and the constructor run gives the next
        // Take a fresh record. Push has to come last, because constructing afterwards would wipe
        // the link it writes.
        record->~T();
        Push(new (record) T());
    }
    void Fill(int32_t count)
    {
        refill = count;
        Grow();
    }
    // Gives back every block whose records are all on the free list; a block that still holds a
    // record in use (a room not freed yet) stays, with its free records on the list.
    void FreeUnused()
    {
        // Free records per block. A block may go only when this equals its count: with 31 of 32
        // free, the block stays and those 31 remain on the list.
        std::vector<int32_t> freeIn(blocks.size(), 0);
        auto blockOf = [&](const T* record) -> size_t
        {
            for (size_t b = 0; b < blocks.size(); ++b)
                if (record >= blocks[b].records && record < blocks[b].records + blocks[b].count) return b;
            QF_ASSERT(false && "a pooled record outside the pool's blocks");
            // Reached only for a stray record when the assertion does not stop the program. The
            // callers test the index against blocks.size(), and the second pass keeps such a
            // record on the list.
            return blocks.size();
        };
        for (T* r = head; r != nullptr; r = static_cast<T*>(r->next))
        {
            const size_t b = blockOf(r);
            if (b < blocks.size()) ++freeIn[b];
        }
        T* kept = nullptr;
        int32_t keptCount = 0;
        for (T* r = head; r != nullptr;)
        {
            // Read before the record is destroyed or relinked, since both end the old chain.
            T* next = static_cast<T*>(r->next);
            const size_t b = blockOf(r);
            // The same test decides below which blocks are freed, so a record is destroyed exactly
            // when its memory goes. The memory must outlive this pass, which still reads links in
            // it.
            if (b < blocks.size() && freeIn[b] == blocks[b].count)
                r->~T();
            else
            {
                r->next = kept;
                kept = r;
                ++keptCount;
            }
            r = next;
        }
        head = kept;
        freeCount = keptCount;
        std::vector<Block> inUse;
        for (size_t b = 0; b < blocks.size(); ++b)
            if (freeIn[b] == blocks[b].count)
                MemoryManager::Free(blocks[b].records);
            else
                inUse.push_back(blocks[b]);
        blocks = std::move(inUse);
        refill = 0;
    }
};

struct LayerPools
{
    bool filled = false;
    LayerRecordPool<CLayer> layers;
    LayerRecordPool<CLayerBackgroundElement> backgrounds;
    LayerRecordPool<CLayerInstanceElement> instances;
    LayerRecordPool<CLayerDataElement> tileBlocks;
    LayerRecordPool<CLayerSpriteElement> sprites;
    LayerRecordPool<CLayerTilemapElement> tilemaps;
    LayerRecordPool<CLayerParticleElement> particles;
    LayerRecordPool<CLayerTileElement> tiles;
    LayerRecordPool<CLayerSequenceElement> sequences;
    LayerRecordPool<CLayerTextElement> texts;
    LayerRecordPool<CLayerTileChunk> chunks;
};
// Made at first use and never destroyed: a room the exit frees late still gives its records back
// to a live pool, whatever the order of the static objects' ends.
LayerPools& LayerPoolsOf()
{
    static LayerPools* pools = new LayerPools;
    return *pools;
}

void FreeLayerPoolsAtExit()
{
    Layer_FreePools();
}

struct LayerIds
{
    // Handed out before it is raised, so the first element id is 0, while the first runtime layer
    // id is 1 when no layer was loaded.
    int32_t nextElementId = 0;
    int32_t highestLoadedLayerId = 0;
    int32_t lastRuntimeLayerId = 0;
};
LayerIds g_layerIds;

// Calls `f` with the pool of an element kind; false for a kind outside 1..9.
template <typename F> bool WithElementPool(int32_t kind, F&& f)
{
    // `f` is compiled against every pool type, so callers pass a generic lambda, and its body must
    // be valid for each kind of element.
    LayerPools& p = LayerPoolsOf();
    switch (kind)
    {
        case LAYER_ELEMENT_BACKGROUND: f(p.backgrounds); return true;
        case LAYER_ELEMENT_INSTANCE: f(p.instances); return true;
        case LAYER_ELEMENT_TILE_BLOCK: f(p.tileBlocks); return true;
        case LAYER_ELEMENT_SPRITE: f(p.sprites); return true;
        case LAYER_ELEMENT_TILEMAP: f(p.tilemaps); return true;
        case LAYER_ELEMENT_PARTICLE: f(p.particles); return true;
        case LAYER_ELEMENT_TILE: f(p.tiles); return true;
        case LAYER_ELEMENT_SEQUENCE: f(p.sequences); return true;
        case LAYER_ELEMENT_TEXT: f(p.texts); return true;
        default: return false;
    }
}

template <typename F> void WithAllElementPools(F&& f)
{
    // Relies on the kinds being consecutive from background to text. A new kind needs a case in
    // WithElementPool and a place inside this range, or Layer_FreePools will miss its pool.
    for (int32_t kind = LAYER_ELEMENT_BACKGROUND; kind <= LAYER_ELEMENT_TEXT; ++kind)
        WithElementPool(kind, f);
}

void EnsurePools()
{
    // The flag is tested here because Layer_InitPools also drops the script host and resets the
    // tilemap mask when the pools are already filled.
    if (!LayerPoolsOf().filled) Layer_InitPools();
}
} // namespace

// Runs for each record a Grow builds and again in Give, so a reused layer has -1 in both script
// values.
CLayer::CLayer() : beginScript(RValue::MakeReal(-1)), endScript(RValue::MakeReal(-1)) {}

void Layer_InitPools()
{
    LayerPools& p = LayerPoolsOf();
    if (!p.filled)
    {
        // The static's initialiser runs once, so freeing and refilling the pools does not register
        // the handler again.
        static const bool exitHandlerRegistered = (std::atexit(FreeLayerPoolsAtExit), true);
        (void)exitHandlerRegistered;
        p.filled = true;
        p.layers.Fill(32);
        p.backgrounds.Fill(32);
        p.instances.Fill(256);
        p.tileBlocks.Fill(32);
        p.sprites.Fill(64);
        p.tilemaps.Fill(32);
        p.particles.Fill(32);
        p.tiles.Fill(1024);
        p.sequences.Fill(32);
        p.texts.Fill(32);
        p.chunks.Fill(32);
    }
    Layer_DropScriptHost();
    g_TilemapGlobalMask = 0x7FFFFFFF;
}

bool Layer_PoolsFilled()
{
    return LayerPoolsOf().filled;
}

// Clearing the flag makes the next New call fill the pools again. Records still in use keep their
// blocks and can be released later as usual.
void Layer_FreePools()
{
    LayerPools& p = LayerPoolsOf();
    p.layers.FreeUnused();
    WithAllElementPools([](auto& pool) { pool.FreeUnused(); });
    p.chunks.FreeUnused();
    p.filled = false;
}

CLayer* Layer_NewLayer()
{
    EnsurePools();
    return LayerPoolsOf().layers.Take();
}

// Returns null for a kind outside 1..9. The kind is stored in the record because
// Layer_ReleaseElement finds the pool from it, so it must not change while the element is in use.
CLayerElement* Layer_NewElement(int32_t kind)
{
    EnsurePools();
    CLayerElement* element = nullptr;
    WithElementPool(kind,
                    [&](auto& pool)
                    {
                        element = pool.Take();
                        element->type = kind;
                    });
    return element;
}

CLayerTileChunk* Layer_NewTileChunk()
{
    EnsurePools();
    return LayerPoolsOf().chunks.Take();
}

// The layer must be non-null, come from Layer_NewLayer and be given back once: Give destroys it
// untested, and a second Give would link it into the list twice.
void Layer_ReleaseLayer(CLayer* layer)
{
    LayerPoolsOf().layers.Give(layer);
}

void Layer_ReleaseElement(CLayerElement* element)
{
    const int32_t kind = element->type;
    // The cast recovers the record type from the pool's head pointer, so Give destroys and
    // rebuilds the full element type and not just the base.
    const bool known = WithElementPool(
        kind, [&](auto& pool) { pool.Give(static_cast<std::remove_reference_t<decltype(*pool.head)>*>(element)); });
    QF_ASSERT(known);
    (void)known;
}

void Layer_ReleaseTileChunk(CLayerTileChunk* chunk)
{
    LayerPoolsOf().chunks.Give(chunk);
}

CLayerParticleElement* Layer_NewParticleElement()
{
    return static_cast<CLayerParticleElement*>(Layer_NewElement(LAYER_ELEMENT_PARTICLE));
}

CLayerSequenceElement* Layer_NewSequenceElement()
{
    return static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
}

// An unknown pool number gives 0, the same answer as a pool with no free records.
int32_t Layer_PoolFreeCount(int32_t pool)
{
    if (pool == LAYER_POOL_LAYERS) return LayerPoolsOf().layers.freeCount;
    if (pool == LAYER_POOL_TILE_CHUNKS) return LayerPoolsOf().chunks.freeCount;
    int32_t count = 0;
    WithElementPool(pool, [&](auto& p) { count = p.freeCount; });
    return count;
}

int32_t Layer_PoolRefillCount(int32_t pool)
{
    if (pool == LAYER_POOL_LAYERS) return LayerPoolsOf().layers.refill;
    if (pool == LAYER_POOL_TILE_CHUNKS) return LayerPoolsOf().chunks.refill;
    int32_t count = 0;
    WithElementPool(pool, [&](auto& p) { count = p.refill; });
    return count;
}

int32_t Layer_NextElementId()
{
    return g_layerIds.nextElementId++;
}

void Layer_NoteLoadedLayerId(int32_t id)
{
    if (id > g_layerIds.highestLoadedLayerId) g_layerIds.highestLoadedLayerId = id;
}

int32_t Layer_NextRuntimeLayerId()
{
    LayerIds& ids = g_layerIds;
    // Takes the higher of the two so that runtime ids stay above loaded ones. With 5 as the
    // highest loaded id the results are 6, then 7; if a layer with id 20 is then loaded, the next
    // is 21.
    const int32_t top = ids.highestLoadedLayerId > ids.lastRuntimeLayerId ? ids.highestLoadedLayerId
                                                                           : ids.lastRuntimeLayerId;
    ids.lastRuntimeLayerId = top + 1;
    return ids.lastRuntimeLayerId;
}

// Ids start over from the beginning, so those handed out earlier can come up again.
void Layer_ResetIds()
{
    g_layerIds = LayerIds{};
}
