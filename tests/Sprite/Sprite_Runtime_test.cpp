// Sprites made while the game runs from downloads and from sprite_add_ext's background loads: the
// events they post, their frames and the outcomes of each failure.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "AsyncEvents.h"
#include "ConsoleCapture.h"
#include "DataFile/ImageEncoders.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Networking/Networking_HTTP.h"
#include "Platform/JobManager.h"
#include "Sprite/Sprite_Main.h"
#include "TextureGroupGame.h"
#include "WaitUntil.h"

namespace
{
// What the pretend server replies to one URL: the HTTP status and the bytes of the body.
struct Answer
{
    int32_t status;
    std::vector<uint8_t> body;
};

// One table for the whole program, so answers would carry over between tests if SetUp did not
// clear it.
std::map<std::string, Answer>& Answers()
{
    static std::map<std::string, Answer> answers;
    return answers;
}

// The transport of these tests: each request waits until the table holds an answer for its URL;
// the answers go out when the test takes the posted events.
class TableTransport : public HttpTransport
{
  public:
    void Start(const HttpTransportRequest& request) override
    {
        // Starting a request just queues it and never completes it here, so the code that asked
        // always gets control back before its answer.
        m_pending.push_back({request.id, request.url});
    }
    void AnswerPending()
    {
        for (auto it = m_pending.begin(); it != m_pending.end();)
        {
            // A request without an answer stays queued and is tried again at the next call, which
            // lets a test hold a transfer open for as long as it likes.
            auto answer = Answers().find(it->second);
            if (answer == Answers().end())
            {
                ++it;
                continue;
            }
            // An empty body is still a body (a null one would leave the request's data as it was).
            static const uint8_t kNoBytes = 0;
            const std::vector<uint8_t>& body = answer->second.body;
            // The completion uses the id in the queue entry, so the entry may be erased only after
            // this call. The body is passed by pointer straight from the answer table.
            HTTP_Complete(body.empty() ? &kNoBytes : body.data(), true, answer->second.status, nullptr,
                          it->first, static_cast<int32_t>(body.size()), nullptr);
            // Erasing returns the next entry, so the loop must not advance the iterator as well.
            it = m_pending.erase(it);
        }
    }
    // Drops requests that an earlier test left unanswered; their ids mean nothing to the next
    // test.
    void Clear() { m_pending.clear(); }

  private:
    std::vector<std::pair<int32_t, std::string>> m_pending;
};

TableTransport& TheTableTransport()
{
    // Lives until the program ends, so the pointer handed to Http_SetTransport stays valid through
    // every test and its teardown.
    static TableTransport transport;
    return transport;
}

// The events posted so far, after the answers in the table have gone out.
std::vector<PostedEvent> TakeAnsweredEvents()
{
    // Answers go out first, so a request whose answer is in the table is completed and its event
    // collected in the same call.
    TheTableTransport().AnswerPending();
    return TakePostedEvents();
}

// w x h with alpha 255 in the columns listed, 0 elsewhere.
std::vector<uint8_t> Columns(int32_t w, int32_t h, const std::vector<int32_t>& opaque)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x : opaque)
        {
            // Four bytes per pixel, row by row: column 2 of row 1 in an image 6 wide starts at (6
            // + 2) * 4 = 32.
            const size_t at = static_cast<size_t>((y * w + x) * 4);
            rgba[at] = 200;
            rgba[at + 3] = 255;
        }
    return rgba;
}

// Fixture for sprites made at run time. SetUp puts the table transport in place of the network
// with empty tables; Run drives the loader by hand, since no game loop does it here. A test that
// needs background decoding starts the job manager itself.
class RuntimeSprites : public testing::Test
{
  protected:
    void SetUp() override
    {
        Sprite_Init();
        TheTableTransport().Clear();
        Http_SetTransport(&TheTableTransport());
        Answers().clear();
    }
    void TearDown() override
    {
        // The loader goes first, while the job manager, requests, sprites and textures that its
        // unfinished loads may involve still exist.
        TextureLoadManager_Destroy();
        if (g_JobManager != nullptr) delete g_JobManager;
        TextureLoadManager_SetSpriteAddHooks({});
        Http_FreeAll();
        Http_SetTransport(nullptr);
        Sprite_FreeAll();
        GR_Texture_FreeAll();
    }
    // Steps the loader until an event arrives (or 30 s pass); the events taken.
    std::vector<PostedEvent> Run()
    {
        std::vector<PostedEvent> events;
        WaitUntil(
            [&]
            {
                // The loader may not exist yet, so it is fetched anew at each step. Update comes
                // before the events are taken, so what it posts is seen in the same step.
                if (TextureLoadManager* m = TextureLoadManager_Get()) m->Update();
                for (const PostedEvent& e : TakeAnsweredEvents())
                    events.push_back(e);
                // Stops at the first step that yields something and returns all events of that
                // step. A test that waits for several loads needs its own loop.
                return !events.empty();
            });
        return events;
    }
    texgroup::Folders m_folders;
};

TEST_F(RuntimeSprites, ADownloadReturnsAtOnceAndReportsItsOutcome)
{
    // Six columns split into two frames give the width of 3 expected for the one download that
    // succeeds.
    const std::vector<uint8_t> png = datafile::EncodePNG(Columns(6, 3, {1, 2, 4}), 6, 3);
    struct Case
    {
        const char* url;
        Answer answer;
        double status;
        int32_t width; // after the event
    };
    // The failures differ in cause (an HTTP error, an empty body, bytes that are no image), but
    // all report -1 and leave the placeholder 1 pixel wide.
    const std::vector<Case> cases = {
        {"http://example.test/a.png", {200, png}, 0, 3},
        {"https://example.test/missing.png", {404, {'<', 'h', '1', '>'}}, -1, 1},
        {"http://example.test/empty.png", {200, {}}, -1, 1},
        {"http://example.test/text.png", {200, {'n', 'o', 't'}}, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        ConsoleCapture console;
        const int32_t index = Sprite_Add(c.url, 2, false, false, false, 0, 0, false);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Sprite_Data(index)->width, 1) << "empty until the download is in";
        EXPECT_EQ(Sprite_Data(index)->frameCount, 0);
        EXPECT_EQ(Sprite_Find(Sprite_GetName(index)), index);
        EXPECT_TRUE(TakeAnsweredEvents().empty()) << "nothing before the transfer has finished";
        // From here the queued request has an answer, so the next call completes it.
        Answers()[c.url] = c.answer;
        const std::vector<PostedEvent> events = TakeAnsweredEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, 60);
        EXPECT_EQ(events[0].file, c.url);
        EXPECT_EQ(events[0].sprite, index);
        EXPECT_EQ(events[0].httpStatus, c.answer.status);
        EXPECT_EQ(events[0].status, c.status);
        EXPECT_EQ(Sprite_Data(index)->width, c.width);
        // True just for text.png: the decoder's message belongs to a 200 reply with bytes in it.
        // The 404 page has a body too, but must not be reported as a decoding failure.
        const bool decodeFailed = c.answer.status == 200 && !c.answer.body.empty() && c.status != 0;
        EXPECT_EQ(console.Text().find("Failed to decode data in Sprite_Add") != std::string::npos,
                  decodeFailed);
    }
}

TEST_F(RuntimeSprites, ADownloadOverTheSizeLimitIsNotDecoded)
{
    // Any PNG exceeds this: its signature and header chunk alone take 33 bytes.
    Sprite_SetMaxDownloadBytes(16);
    const char* url = "http://example.test/big.png";
    Answers()[url] = {200, datafile::EncodePNG(Columns(8, 8, {1}), 8, 8)};
    const int32_t index = Sprite_Add(url, 1, false, false, false, 0, 0, false);
    const std::vector<PostedEvent> events = TakeAnsweredEvents();
    // The limit is global, so it goes back to 64 MiB before the checks: a failing ASSERT leaves
    // the test at once and would keep the 16 bytes for later tests.
    Sprite_SetMaxDownloadBytes(64u << 20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -1);
    EXPECT_EQ(Sprite_Data(index)->frameCount, 0);
}

// Each outcome of sprite_add_ext with its event status and console line.
TEST_F(RuntimeSprites, AddExtOutcomes)
{
    JobManager_Start();
    std::vector<uint8_t> broken = datafile::EncodePNG(Columns(8, 8, {1}), 8, 8);
    // Cuts off the 12-byte end chunk and the tail of what precedes it. The header stays whole, so
    // the size can be read and the failure appears in decoding.
    broken.resize(broken.size() - 20);
    std::vector<uint8_t> huge = datafile::EncodePNG(Columns(2, 2, {1}), 2, 2);
    // The width follows the 8-byte signature and the length and type of the first chunk, 4 bytes
    // each, which puts it at offset 16, high byte first.
    huge[16] = 0; // the width word of the header: 0x00009C40 = 40000
    huge[17] = 0;
    huge[18] = 0x9C;
    huge[19] = 0x40;
    m_folders.Bundle("good.png", datafile::EncodePNG(Columns(100, 4, {0, 40, 99}), 100, 4));
    m_folders.Bundle("broken.png", broken);
    m_folders.Bundle("huge.png", huge);
    m_folders.Bundle("text.png", {'t', 'e', 'x', 't'});
    m_folders.Bundle("empty.png", {});
    m_folders.Bundle("shape.kqs", {1});
    m_folders.Bundle("hero.json", {'{', '}'});
    m_folders.Bundle("narrow.png", datafile::EncodePNG(Columns(2, 2, {0, 1}), 2, 2));
    struct Case
    {
        const char* name;
        double status;
        bool created;
        const char* line;
    };
    // The order matters: new sprites are named by a running number, and missing.png and shape.kqs
    // create none. So good.png becomes __newsprite0 and narrow.png, the seventh created,
    // __newsprite6, the names looked up below.
    const std::vector<Case> cases = {
        {"good.png", 0, true, nullptr},
        {"missing.png", -3, false, nullptr},
        {"empty.png", -4, true, nullptr},
        {"shape.kqs", -4, false, "the vector data is cut short"},
        {"text.png", -5, true, nullptr},
        {"broken.png", -5, true, nullptr},
        {"huge.png", -5, true, "cannot be read or is too large"},
        {"hero.json", -4, true, nullptr},
        {"narrow.png", 0, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        const int32_t count = g_NumberOfSprites;
        const int32_t index = Sprite_AddExt(c.name, 3, 1, 2, false);
        EXPECT_EQ(index >= 0, c.created);
        // A refused load must not leave an unused slot in the table.
        EXPECT_EQ(g_NumberOfSprites, c.created ? count + 1 : count);
        const std::vector<PostedEvent> events = Run();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].status, c.status);
        EXPECT_EQ(events[0].file, c.name);
        // An event arrives even when no sprite was made; it then carries -1 as its sprite.
        EXPECT_EQ(events[0].sprite, c.created ? index : -1);
        if (c.line != nullptr)
        {
            EXPECT_NE(console.Text().find(c.line), std::string::npos) << console.Text();
        }
    }
    // 100 columns in 3 frames: 33 each, the last column ignored.
    const CSprite* good = Sprite_Data(Sprite_Find("__newsprite0"));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->frameCount, 3);
    // 100 / 3 is 33, so just columns 0 to 98 are used. The opaque column 99 falls outside, which
    // is why frame 2 turns out empty.
    EXPECT_EQ(good->width, 33);
    EXPECT_EQ(good->height, 4);
    EXPECT_EQ(good->xOrigin, 1);
    EXPECT_EQ(good->yOrigin, 2);
    ASSERT_EQ(good->frameItems.size(), 3u);
    EXPECT_TRUE(good->ownsFrames);
    struct Frame
    {
        int16_t x, width, xOffset;
    };
    // Frame 0 has column 0, frame 1 column 40 (7 into it), frame 2 (66..98) none: an empty rectangle.
    const std::vector<Frame> frames = {{0, 1, 0}, {40, 1, 7}, {66, 0, 0}};
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const TPageEntry* e = good->frameItems[i];
        EXPECT_EQ(e->sourceX, frames[i].x) << i;
        EXPECT_EQ(e->sourceWidth, frames[i].width) << i;
        EXPECT_EQ(e->targetX, frames[i].xOffset) << i;
        // Trimming narrows the source rectangle, while the bounding width stays that of the full
        // frame; the target offset puts the trimmed part back in its place.
        EXPECT_EQ(e->boundingWidth, 33) << i;
        EXPECT_EQ(e->texturePage, good->framePages[0]) << i;
    }
    // The box spans the opaque parts of all frames in frame coordinates: column 0 from frame 0 and
    // column 7 from frame 1, over rows 0 to 3.
    EXPECT_EQ((std::vector<float>{good->bboxLeft, good->bboxTop, good->bboxRight, good->bboxBottom}),
              (std::vector<float>{0, 0, 7, 3}));
    // Three frames of a 2-pixel image: as many frames as columns.
    const CSprite* narrow = Sprite_Data(Sprite_Find("__newsprite6"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->frameCount, 2);
    EXPECT_EQ(narrow->width, 1);
}

TEST_F(RuntimeSprites, AddExtDeletedDuringItsLoadReportsMinusTwo)
{
    JobManager_Start();
    m_folders.Save("pic.png", datafile::EncodePNG(Columns(4, 4, {1}), 4, 4));
    const int32_t index = Sprite_AddExt("pic.png", 1, 0, 0, false);
    ASSERT_GE(index, 0);
    // Deleted before the loader has made a step. The load still has to finish with exactly one
    // event, and must not bring the sprite back.
    EXPECT_TRUE(Sprite_Delete(index));
    const std::vector<PostedEvent> events = Run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -2);
    EXPECT_FALSE(Sprite_Exists(index));
}

// Without a job manager no decoder starts: each format says which one.
TEST_F(RuntimeSprites, AddExtDecodersThatCannotStartSayWhich)
{
    // No JobManager_Start in this test, and TearDown deletes the manager of any test before it.
    const std::vector<uint8_t> pixels = Columns(2, 2, {0});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"a.png", datafile::EncodePNG(pixels, 2, 2), "sprite_add_ext() - couldn't decompress PNG\n"},
        {"a.gif", datafile::EncodeGIF({2, 2, 0, 0, 2, 2, {{0, 0, 0}, {255, 255, 255}}, {0, 1, 1, 0}, -1}),
         "sprite_add_ext() - couldn't decompress GIF\n"},
        {"a.jpg", datafile::EncodeJPEG(pixels, 2, 2, 3), "sprite_add_ext() - couldn't decompress JPEG\n"},
        {"a.qoi", datafile::EncodeQOI(pixels, 2, 2), "sprite_add_ext() - couldn't decompress QIOF\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_folders.Bundle(c.name, c.bytes);
        ConsoleCapture console;
        // The call still succeeds and returns a sprite, because the decoder is needed only later;
        // the failure arrives with the event as -5.
        ASSERT_GE(Sprite_AddExt(c.name, 1, 0, 0, false), 0);
        const std::vector<PostedEvent> events = Run();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].status, -5);
        EXPECT_NE(console.Text().find(c.line), std::string::npos) << console.Text();
    }
}

TEST_F(RuntimeSprites, AddExtFromAUrl)
{
    JobManager_Start();
    const char* url = "http://example.test/ext.png";
    const char* gone = "http://example.test/gone.png";
    // Asks for 0 frames and for prefetch, while the second request fails at the server. Both wait
    // in the transport until their answers are entered below.
    const int32_t index = Sprite_AddExt(url, 0, 0, 0, true);
    const int32_t missing = Sprite_AddExt(gone, 1, 0, 0, false);
    Answers()[url] = {200, datafile::EncodePNG(Columns(5, 5, {2}), 5, 5)};
    Answers()[gone] = {404, {'x'}};
    // Run would return at the first event, and the two loads need not finish in the same step, so
    // this loop collects until both are in.
    std::vector<PostedEvent> events;
    WaitUntil(
        [&]
        {
            TextureLoadManager_Get()->Update();
            for (const PostedEvent& e : TakeAnsweredEvents())
                events.push_back(e);
            return events.size() >= 2;
        });
    ASSERT_EQ(events.size(), 2u);
    // The order of the two events is not fixed, so each is recognised by its sprite index.
    for (const PostedEvent& e : events)
        if (e.sprite == index)
        {
            EXPECT_EQ(e.status, 0);
            EXPECT_EQ(e.httpStatus, 200);
        }
        else
        {
            EXPECT_EQ(e.sprite, missing);
            // A failed transfer reports -4 here, whereas the same 404 reports -1 through
            // Sprite_Add.
            EXPECT_EQ(e.status, -4);
            EXPECT_EQ(e.httpStatus, 404);
        }
    EXPECT_EQ(Sprite_Data(index)->frameCount, 1) << "a frame count of 0 is 1";
    EXPECT_EQ(Sprite_Data(index)->width, 5);
}
} // namespace

// A skeleton's ".json" loads in the background: the texts are parsed on a worker, the page files
// read by the loader and bound on the main thread (decoded there, or with prefetch on workers
// before the event: the page's texture is then made from the pixels, without the file); a missing
// atlas or bad JSON ends the parse in state 13, which the event reports as -4.
TEST_F(RuntimeSprites, AddExtOfASkeletonParsesOnAWorkerAndBindsItsPages)
{
    JobManager_Start();
    // The smallest skeleton that still needs a texture: one bone, one slot and one 4 by 4
    // attachment named a, the same name as the region in the atlas below.
    const std::string json =
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
"skins": [{"name": "default", "attachments": {"s": {"a": {"width": 4, "height": 4}}}}]})";
    const std::string atlas = "hero.png\nsize: 4, 4\nformat: RGBA8888\na\n  xy: 0, 0\n  size: 4, 4\n";
    m_folders.Bundle("hero.atlas", std::vector<uint8_t>(atlas.begin(), atlas.end()));
    m_folders.Bundle("hero.json", std::vector<uint8_t>(json.begin(), json.end()));
    m_folders.Bundle("hero.png", datafile::EncodePNG(Columns(4, 4, {0, 1, 2, 3}), 4, 4));
    // The JSON is good, but no lost.atlas goes with it, so the missing atlas is the sole cause of
    // this failure.
    m_folders.Bundle("lost.json", std::vector<uint8_t>(json.begin(), json.end()));
    const std::string bad = "{\"bones\": 3}";
    // The atlas is good here and the JSON is not, the reverse of the case above.
    m_folders.Bundle("bad.atlas", std::vector<uint8_t>(atlas.begin(), atlas.end()));
    m_folders.Bundle("bad.json", std::vector<uint8_t>(bad.begin(), bad.end()));
    struct Case
    {
        const char* name;
        bool prefetch;
        double status;
        const char* line;
    };
    // hero.json runs twice, without and with prefetch; the results must agree except for how the
    // page's texture got its data.
    for (const Case& c : std::vector<Case>{{"hero.json", false, 0, nullptr},
                                           {"hero.json", true, 0, nullptr},
                                           {"lost.json", false, -4, nullptr},
                                           {"bad.json", true, -4, "Error: \"bones\" is not an array\n"}})
    {
        SCOPED_TRACE(std::string(c.name) + (c.prefetch ? " with prefetch" : ""));
        ConsoleCapture console;
        const int32_t index = Sprite_AddExt(c.name, 1, 0, 0, c.prefetch);
        ASSERT_GE(index, 0);
        const std::vector<PostedEvent> events = Run();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].status, c.status);
        EXPECT_EQ(events[0].sprite, index);
        if (c.line != nullptr)
        {
            EXPECT_NE(console.Text().find(c.line), std::string::npos) << console.Text();
        }
        const CSprite* s = Sprite_Data(index);
        // The failed cases end here, as the checks below read through the skeleton and its pages.
        if (c.status != 0) continue;
        ASSERT_NE(s->skeleton, nullptr);
        EXPECT_TRUE(s->skeleton->IsValid());
        EXPECT_EQ(s->type, SPRITE_TYPE_SKELETON);
        EXPECT_EQ(s->frameCount, INT32_MAX);
        EXPECT_EQ(s->width, 4);
        const int32_t page = s->skeleton->GetAtlasPageTexture(0);
        // The page index is used to look up a texture record, so a negative one, meaning no
        // texture, must stop the test first.
        ASSERT_GE(page, 0);
        EXPECT_EQ(s->skeleton->atlas->rendererObject, nullptr);
        const CTexturePage* record = GR_Texture_Find(page);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->texture, nullptr);
        // Without prefetch the texture still holds the encoded file; with prefetch it was made
        // from decoded pixels and has none. The comparison therefore checks both directions.
        EXPECT_EQ(record->texture->encoded == nullptr, c.prefetch);
        EXPECT_EQ(record->texture->width, 4);
    }
}
