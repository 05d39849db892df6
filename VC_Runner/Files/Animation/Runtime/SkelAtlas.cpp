/*
 * Turns atlas text into linked lists of pages and regions, and frees them again. Read goes line by
 * line: a line without a colon is a name, a line with one is a field of the open region or page
 * header, and a blank line makes the next name a page. Region numbers are gathered first and
 * written when the region closes, because its texture coordinates need all of them and the page
 * size together. The page hooks are one global pair shared by all atlases, so they must be set
 * before the first Read that relies on them.
 */
#include "SkelAtlas.h"

#include <cerrno>
#include <cstdlib>

namespace
{
struct SkelPageHooks
{
    SkelPageCreatedFn created = nullptr;
    SkelPageDisposedFn disposed = nullptr;
};
// Read uses the created hook and Dispose the disposed one, each as it stands at that moment.
// Either may be null and is then skipped.
SkelPageHooks g_SkelPageHooks;

// A piece of the text: [begin, end).
struct AtlasSpan
{
    const char* begin;
    const char* end;
    bool Empty() const { return begin == end; }
    // The span has no terminator, so the length is compared first; without that, "size" would also
    // match the start of "sizes".
    bool Is(const char* word) const
    {
        size_t n = std::strlen(word);
        return static_cast<size_t>(end - begin) == n && std::strncmp(begin, word, n) == 0;
    }
};

// Both loops stop when the pointers meet, so a span of blanks becomes an empty one. Dropping '\r'
// lets text with Windows line ends read like any other.
AtlasSpan AtlasTrim(AtlasSpan s)
{
    while (s.begin < s.end && (*s.begin == ' ' || *s.begin == '\t' || *s.begin == '\r')) ++s.begin;
    while (s.end > s.begin && (s.end[-1] == ' ' || s.end[-1] == '\t' || s.end[-1] == '\r')) --s.end;
    return s;
}

struct AtlasReader
{
    const char* at;
    const char* end;
    int line = 0;

    // The last line counts even without a '\n', while a '\n' at the very end adds no empty line:
    // "a\n\nb\n" gives "a", "" and "b". The number goes up before returning, so error texts count
    // from 1.
    bool NextLine(AtlasSpan* out)
    {
        if (at >= end) return false;
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
        if (lineEnd == nullptr) lineEnd = end;
        *out = AtlasTrim({at, lineEnd});
        at = lineEnd < end ? lineEnd + 1 : end;
        ++line;
        return true;
    }
};

// Splits "key: v1, v2, ..." into the key and up to four values; false for a line without ':'.
struct AtlasField
{
    AtlasSpan key;
    AtlasSpan values[4];
    int count = 0;
};

// On success count is at least 1: "key:" gives one empty value. The field readers rely on this
// when they use values[0] unchecked. Values past the fourth are dropped.
bool AtlasSplitField(AtlasSpan line, AtlasField* field)
{
    const char* colon = static_cast<const char*>(std::memchr(line.begin, ':', line.end - line.begin));
    if (colon == nullptr) return false;
    field->key = AtlasTrim({line.begin, colon});
    field->count = 0;
    const char* at = colon + 1;
    while (field->count < 4)
    {
        const char* comma = static_cast<const char*>(std::memchr(at, ',', line.end - at));
        const char* valueEnd = comma != nullptr ? comma : line.end;
        field->values[field->count++] = AtlasTrim({at, valueEnd});
        if (comma == nullptr) break;
        at = comma + 1;
    }
    return true;
}

bool AtlasParseInt(AtlasSpan s, int* out)
{
    char buffer[32];
    size_t n = static_cast<size_t>(s.end - s.begin);
    // The text is copied because strtol needs a terminator; an empty span, or one of 32 characters
    // or more, is refused.
    if (n == 0 || n >= sizeof(buffer)) return false;
    std::memcpy(buffer, s.begin, n);
    buffer[n] = '\0';
    char* stop = nullptr;
    errno = 0;
    long value = std::strtol(buffer, &stop, 10);
    // The whole text must be the number: "12px" stops at 'p' and fails. The limits keep the value
    // inside a 32-bit int even where long is wider.
    if (*stop != '\0' || errno != 0 || value < -1000000000L || value > 1000000000L) return false;
    *out = static_cast<int>(value);
    return true;
}

char* AtlasCopy(AtlasSpan s)
{
    return Skel_CopyString(s.begin, static_cast<size_t>(s.end - s.begin));
}

// Frees the old string first, so a key given twice in a header keeps the last value.
void AtlasReplace(char** target, AtlasSpan s)
{
    Skel_Free(*target);
    *target = AtlasCopy(s);
}

// Extra values are ignored. Numbers before a bad one are already in `out` when this returns false;
// Read then drops the whole atlas.
bool AtlasInts(const AtlasField& f, int count, int* out, int line)
{
    if (f.count < count)
    {
        Skel_SetError("Invalid atlas line %d: %d values expected", line, count);
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!AtlasParseInt(f.values[i], &out[i]))
        {
            Skel_SetError("Invalid atlas line %d: not a whole number", line);
            return false;
        }
    return true;
}

void AtlasFreePage(SkelAtlasPage* page)
{
    Skel_Free(page->name);
    Skel_Free(page->format);
    Skel_Free(page->minFilter);
    Skel_Free(page->magFilter);
    Skel_Free(page->repeat);
    SkelDelete(page);
}

// Joins the directory and the page name into the page's file path.
char* AtlasPagePath(const char* directory, const char* name)
{
    size_t dirLength = directory != nullptr ? std::strlen(directory) : 0;
    bool separator = dirLength > 0 && directory[dirLength - 1] != '/' && directory[dirLength - 1] != '\\';
    size_t nameLength = std::strlen(name);
    // Room for the directory, the '/' if one is added, the name and the terminator: "art" and
    // "hero.png" need 3 + 1 + 8 + 1 = 13 bytes, while "art/" already has its separator. The last
    // copy takes the terminator along with the name.
    char* path = static_cast<char*>(SKEL_ALLOC(dirLength + (separator ? 1 : 0) + nameLength + 1));
    if (dirLength > 0) std::memcpy(path, directory, dirLength);
    if (separator) path[dirLength] = '/';
    std::memcpy(path + dirLength + (separator ? 1 : 0), name, nameLength + 1);
    return path;
}

// The path is freed as soon as the hook returns, so a hook that needs it longer must copy it.
void AtlasAnnouncePage(SkelAtlasPage* page, const char* directory)
{
    if (g_SkelPageHooks.created == nullptr) return;
    char* path = AtlasPagePath(directory, page->name);
    g_SkelPageHooks.created(page, path);
    Skel_Free(path);
}

struct AtlasRegionFields
{
    int xy[2] = {0, 0};
    int size[2] = {0, 0};
    int orig[2] = {0, 0};
    int offset[2] = {0, 0};
    // Tells a missing original size from one given as 0; when it is missing, the packed size is
    // used.
    bool haveOrig = false;
};

// Unknown keys are skipped without an error, and so are they in AtlasReadRegionField. False means
// a bad number, with the error text set.
bool AtlasReadPageField(SkelAtlasPage* page, const AtlasField& f, int line)
{
    int v[2];
    if (f.key.Is("size"))
    {
        if (!AtlasInts(f, 2, v, line)) return false;
        page->width = v[0];
        page->height = v[1];
    }
    else if (f.key.Is("format"))
        AtlasReplace(&page->format, f.values[0]);
    else if (f.key.Is("filter"))
    {
        AtlasReplace(&page->minFilter, f.values[0]);
        // A single filter name serves for both: "filter: Linear" sets min and mag alike.
        AtlasReplace(&page->magFilter, f.values[f.count > 1 ? 1 : 0]);
    }
    else if (f.key.Is("repeat"))
        AtlasReplace(&page->repeat, f.values[0]);
    else if (f.key.Is("pma"))
        page->premultipliedAlpha = f.values[0].Is("true");
    return true;
}

// The fields may come in any order, and a later one overrides an earlier one. Position and sizes
// go to `r` until the region closes; the turn and the index go straight to the region.
bool AtlasReadRegionField(SkelAtlasRegion* region, AtlasRegionFields* r, const AtlasField& f, int line)
{
    int v[4];
    if (f.key.Is("xy"))
    {
        if (!AtlasInts(f, 2, r->xy, line)) return false;
    }
    else if (f.key.Is("size"))
    {
        if (!AtlasInts(f, 2, r->size, line)) return false;
    }
    else if (f.key.Is("bounds"))
    {
        if (!AtlasInts(f, 4, v, line)) return false;
        // One line for xy and size: "bounds: 10, 20, 30, 40" puts the region at 10, 20 with size
        // 30 by 40.
        r->xy[0] = v[0], r->xy[1] = v[1], r->size[0] = v[2], r->size[1] = v[3];
    }
    else if (f.key.Is("orig"))
    {
        if (!AtlasInts(f, 2, r->orig, line)) return false;
        r->haveOrig = true;
    }
    else if (f.key.Is("offset"))
    {
        if (!AtlasInts(f, 2, r->offset, line)) return false;
    }
    else if (f.key.Is("offsets"))
    {
        if (!AtlasInts(f, 4, v, line)) return false;
        r->offset[0] = v[0], r->offset[1] = v[1], r->orig[0] = v[2], r->orig[1] = v[3];
        r->haveOrig = true;
    }
    else if (f.key.Is("rotate"))
    {
        if (f.values[0].Is("true"))
            region->degrees = 90;
        else if (f.values[0].Is("false"))
            region->degrees = 0;
        else if (!AtlasInts(f, 1, &region->degrees, line))
            return false;
        // Only 90 sets the flag that swaps the sides in UpdateUVs; another angle is kept in
        // `degrees` alone.
        region->rotate = region->degrees == 90;
    }
    else if (f.key.Is("index"))
    {
        if (!AtlasInts(f, 1, &region->index, line)) return false;
    }
    return true;
}

void AtlasFinishRegion(SkelAtlasRegion* region, const AtlasRegionFields& r)
{
    region->x = r.xy[0];
    region->y = r.xy[1];
    region->width = r.size[0];
    region->height = r.size[1];
    region->originalWidth = r.haveOrig ? r.orig[0] : r.size[0];
    region->originalHeight = r.haveOrig ? r.orig[1] : r.size[1];
    region->offsetX = r.offset[0];
    region->offsetY = r.offset[1];
    // Must come last, as it reads the position and size just stored. The page size is settled by
    // then, since the page is announced before its first region is added.
    SkelAtlasRegion_UpdateUVs(region);
}
} // namespace

void Skel_SetPageHooks(SkelPageCreatedFn created, SkelPageDisposedFn disposed)
{
    g_SkelPageHooks.created = created;
    g_SkelPageHooks.disposed = disposed;
}

void SkelAtlasRegion_UpdateUVs(SkelAtlasRegion* region)
{
    const SkelAtlasPage* page = region->page;
    // Without a usable page size the coordinates become 0 instead of dividing by zero.
    if (page == nullptr || page->width <= 0 || page->height <= 0)
    {
        region->u = region->v = region->u2 = region->v2 = 0;
        return;
    }
    float w = static_cast<float>(page->width), h = static_cast<float>(page->height);
    // Width and height are those of the unturned image, so a turned region covers them swapped on
    // the page. On a 256 by 128 page, a turned 32 by 16 region at 64, 32 covers 16 by 32: u =
    // 0.25, v = 0.25, u2 = 80 / 256 = 0.3125, v2 = 64 / 128 = 0.5.
    int packedWidth = region->rotate ? region->height : region->width;
    int packedHeight = region->rotate ? region->width : region->height;
    region->u = region->x / w;
    region->v = region->y / h;
    region->u2 = (region->x + packedWidth) / w;
    region->v2 = (region->y + packedHeight) / h;
}

SkelAtlas* SkelAtlas::Create()
{
    return SkelNew<SkelAtlas>();
}

SkelAtlas* SkelAtlas::Read(const char* text, size_t length, const char* directory, void* rendererObject)
{
    if (text == nullptr) length = 0;
    SkelAtlas* atlas = Create();
    atlas->rendererObject = rendererObject;
    AtlasReader reader{text, text + length};
    SkelAtlasPage* page = nullptr;     // the page whose header or regions are being read
    bool pageAnnounced = false;
    SkelAtlasRegion* region = nullptr; // the region whose fields are being read
    AtlasRegionFields fields;
    bool newPage = true; // the next name starts a page (at the start and after a blank line)
    AtlasSpan line;
    AtlasField field;
    bool ok = true;
    // Clearing `region` keeps it from being finished twice and stops later fields from reaching
    // it.
    auto finishRegion = [&] {
        if (region != nullptr) AtlasFinishRegion(region, fields);
        region = nullptr;
    };
    while (ok && reader.NextLine(&line))
    {
        if (line.Empty())
        {
            finishRegion();
            // A blank line also ends a header that has no regions, so such a page is still
            // announced.
            if (page != nullptr && !pageAnnounced) AtlasAnnouncePage(page, directory), pageAnnounced = true;
            newPage = true;
            continue;
        }
        if (AtlasSplitField(line, &field))
        {
            // An open region takes the field first. Once a page is announced its header is closed,
            // so a field right after a blank line is an error, as is one before the first name.
            if (region != nullptr)
                ok = AtlasReadRegionField(region, &fields, field, reader.line);
            else if (page != nullptr && !pageAnnounced)
                ok = AtlasReadPageField(page, field, reader.line);
            else
            {
                Skel_SetError("Invalid atlas line %d: a field outside any page or region", reader.line);
                ok = false;
            }
            continue;
        }
        finishRegion();
        if (newPage)
        {
            if (page != nullptr && !pageAnnounced) AtlasAnnouncePage(page, directory);
            char* name = AtlasCopy(line);
            page = atlas->AddPage(name, 0, 0);
            Skel_Free(name);
            pageAnnounced = false;
            newPage = false;
            continue;
        }
        // The first region name ends the page header. The hook has to run here, before any
        // region's coordinates are worked out, because it may change the page size.
        if (!pageAnnounced) AtlasAnnouncePage(page, directory), pageAnnounced = true;
        char* name = AtlasCopy(line);
        region = atlas->AddRegion(name, page);
        Skel_Free(name);
        // Starts from clean values, so a region that omits a field does not inherit the previous
        // region's.
        fields = AtlasRegionFields();
    }
    if (ok)
    {
        // The text may end without a blank line, which leaves the last region and page still open.
        finishRegion();
        if (page != nullptr && !pageAnnounced) AtlasAnnouncePage(page, directory);
        if (atlas->pages == nullptr)
        {
            Skel_SetError("Invalid atlas: no pages");
            ok = false;
        }
    }
    if (!ok)
    {
        // A page whose header did not finish was never announced: it goes without the dispose hook.
        if (page != nullptr && !pageAnnounced)
        {
            // The page is the last in the list, as AddPage appends and no other page is added
            // before it is announced, so cutting the link removes it alone. No region refers to it
            // yet. Dispose then runs the hook for the earlier pages.
            SkelAtlasPage** link = &atlas->pages;
            while (*link != page) link = &(*link)->next;
            *link = nullptr;
            AtlasFreePage(page);
        }
        Dispose(atlas);
        return nullptr;
    }
    return atlas;
}

// Appends, so pages keep the order they were added in. The created hook is not called here, though
// Dispose will call the disposed hook for the page.
SkelAtlasPage* SkelAtlas::AddPage(const char* name, int width, int height)
{
    SkelAtlasPage* page = SkelNew<SkelAtlasPage>();
    page->name = Skel_CopyString(name != nullptr ? name : "");
    page->width = width;
    page->height = height;
    page->atlas = this;
    SkelAtlasPage** link = &pages;
    while (*link != nullptr) link = &(*link)->next;
    *link = page;
    return page;
}

SkelAtlasRegion* SkelAtlas::AddRegion(const char* name, SkelAtlasPage* page)
{
    SkelAtlasRegion* region = SkelNew<SkelAtlasRegion>();
    region->name = Skel_CopyString(name != nullptr ? name : "");
    region->page = page;
    region->index = -1;
    SkelAtlasRegion** link = &regions;
    while (*link != nullptr) link = &(*link)->next;
    *link = region;
    return region;
}

// With several regions of one name, the first added is returned; the match is exact, including
// case.
SkelAtlasRegion* SkelAtlas::FindRegion(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelAtlasRegion* r = regions; r != nullptr; r = r->next)
        if (std::strcmp(r->name, name) == 0) return r;
    return nullptr;
}

int SkelAtlas::PageCount() const
{
    int count = 0;
    for (SkelAtlasPage* p = pages; p != nullptr; p = p->next) ++count;
    return count;
}

void SkelAtlas::Dispose(SkelAtlas* atlas)
{
    if (atlas == nullptr) return;
    for (SkelAtlasPage* page = atlas->pages; page != nullptr;)
    {
        SkelAtlasPage* next = page->next;
        // The hook runs before the page is freed, so it can still read its name and renderer
        // object.
        if (g_SkelPageHooks.disposed != nullptr) g_SkelPageHooks.disposed(page);
        AtlasFreePage(page);
        page = next;
    }
    for (SkelAtlasRegion* region = atlas->regions; region != nullptr;)
    {
        SkelAtlasRegion* next = region->next;
        Skel_Free(region->name);
        SkelDelete(region);
        region = next;
    }
    SkelDelete(atlas);
}
