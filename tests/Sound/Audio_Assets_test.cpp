/*
 * Builds small data files and audio group files in memory, passes them to the audio loaders and
 * compares the calls that reach the fake audio library with lists written out by hand. A writer
 * makes the image, a test may overwrite single fields in it, and the chunk loaders get both the
 * chunk body and the whole file, because offsets inside a chunk count from the start of the file.
 * The fake keeps its calls and prepared answers between steps, so a loop that counts calls afresh
 * resets it first. The last tests follow an audio group from its own file to the load event and
 * the release of its memory block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AudioEvents.h"
#include "AudioFakeTest.h"
#include "DataFile/DataFileWriter.h"
#include "IO/LoadSave_Files.h"
#include "SaveArea.h"
#include "TestGame.h"

namespace
{
// A written file and where one of its chunks lies.
struct AudioAssetsImage
{
    std::vector<uint8_t> bytes;
    datafile::ChunkInfo chunk;

    // Works the pointer out anew on each call, so it fits whatever storage `bytes` has at that
    // moment. Don't keep the result across a change that could resize or move the vector.
    const uint8_t* Body() const { return bytes.data() + chunk.bodyOffset; }
    size_t BodySize() const { return chunk.size; }
    // `at` counts from the start of the file, not of the chunk, so chunk fields need
    // `chunk.bodyOffset` added. Copying bytes also works at unaligned positions. The caller must
    // leave four bytes of room.
    void PutU32(size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, sizeof(value)); }
};

// `build` adds chunks to the writer and returns the ChunkInfo of the one under test. That is
// recorded before Finish yields the bytes, so the position in it has to be the one the chunk has
// in the finished file.
template <typename Build> AudioAssetsImage AudioAssetsWrite(Build build)
{
    datafile::Writer w;
    AudioAssetsImage image;
    image.chunk = build(w);
    image.bytes = w.Finish();
    return image;
}

std::vector<uint8_t> AudioAssetsBytes(size_t n, uint8_t value)
{
    return std::vector<uint8_t>(n, value);
}

class AudioAssets : public AudioFakeTest
{
  protected:
    SaveArea m_area;
};
} // namespace

TEST_F(AudioAssets, SoundEntriesKeepTheirNumberingAndOnlyStreamedSoundsGetAPath)
{
    const AudioAssetsImage image = AudioAssetsWrite([](datafile::Writer& w) {
        // The last three values of an entry are its group, its index in that group and its
        // duration, and they must arrive unchanged: snd_music is the third asset but has index 1
        // in group 0. The empty entry before it still becomes an asset, or snd_music would move
        // down to id 1.
        datafile::SoundEntry plain{"snd_hit", 101, "hit.wav", 0.5f, 0, 0, 1.25f};
        // Kind 100 is the one that gets a path below. snd_hit names a file too, yet its path stays
        // null.
        datafile::SoundEntry streamed{"snd_music", 100, "Music/Big Theme.ogg", 1.0f, 0, 1, 90.0f};
        datafile::SoundEntry nameless{std::nullopt, 102, std::nullopt, 1.0f, 1, 0, 2.0f};
        return w.SOND({plain, std::nullopt, streamed, nameless});
    });
    ASSERT_TRUE(Audio_LoadSounds(image.Body(), image.BodySize(), image.bytes.data(), image.bytes.size()));
    char path[1024];
    ASSERT_TRUE(LoadSave_BundleFileName(path, sizeof(path), "Music/Big Theme.ogg"));
    // Pins the naming rule itself: capitals become small letters and the space becomes an
    // underscore. The list below takes its path from the same helper, so without this check it
    // would agree with whatever the helper returned.
    EXPECT_NE(std::string(path).find("music/big_theme.ogg"), std::string::npos) << path;
    const std::vector<std::string> expected = {
        "name=snd_hit path=null kind=101 gain=0.5 group=0 index=0 duration=1.25",
        "name=unused path=null kind=102 gain=1 group=-1 index=-1 duration=-1",
        std::string("name=snd_music path=") + path + " kind=100 gain=1 group=0 index=1 duration=90",
        // The library refuses a null name, which would shift every later id.
        "name= path=null kind=102 gain=1 group=1 index=0 duration=2",
    };
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetCreate"), expected);
    EXPECT_EQ(Console(), "");
}

TEST_F(AudioAssets, GroupsAndGroupZeroDataAreHandedOverInChunkOrder)
{
    const AudioAssetsImage groups = AudioAssetsWrite([](datafile::Writer& w) {
        // An absent group and a group without a name are different things: the first is handed
        // over as "unused", the second as a null name. Both keep their place in the numbering.
        return w.AGRP({datafile::AudioGroupEntry{"audiogroup_default"}, std::nullopt, datafile::AudioGroupEntry{}});
    });
    ASSERT_TRUE(Audio_LoadGroups(groups.Body(), groups.BodySize(), groups.bytes.data(), groups.bytes.size()));
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_GroupCreate"), (std::vector<std::string>{"audiogroup_default", "unused", "null"}));

    const AudioAssetsImage data = AudioAssetsWrite([](datafile::Writer& w) {
        return w.AUDO({AudioAssetsBytes(3, 1), std::nullopt, AudioAssetsBytes(6, 2)});
    });
    // The last argument is the group number, which comes back as the first value of each recorded
    // call. The empty slot is reported with null data instead of being skipped, so the third entry
    // keeps index 2.
    ASSERT_TRUE(Audio_LoadAudioData(data.Body(), data.BodySize(), data.bytes.data(), data.bytes.size(), 0));
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetSetData"),
              (std::vector<std::string>{"0 0 length=3", "0 1 null", "0 2 length=6"}));
}

TEST_F(AudioAssets, TheChunkPassReadsTheThreeChunksAndNoAudioLoadsTheFileAll)
{
    datafile::Writer w;
    w.GEN8({});
    w.AGRP({datafile::AudioGroupEntry{"audiogroup_default"}});
    w.SOND({datafile::SoundEntry{"snd_a", 101, std::nullopt, 1.0f, 0, 0, 1.0f}});
    w.AUDO({AudioAssetsBytes(4, 7)});
    const std::vector<uint8_t> file = w.Finish();
    for (bool disabled : {false, true})
    {
        SCOPED_TRACE(disabled ? "-noaudio" : "audio on");
        // Clears the calls of the round before, as the counts below are for one load.
        KQALFake::Reset();
        Audio_SetDisabled(disabled);
        EXPECT_TRUE(testgame::Load(file, testgame::Sounds)) << Console();
        testgame::Remove();
        EXPECT_EQ(KQALFake::CallCount("KQAL_GroupCreate"), disabled ? 0 : 1);
        EXPECT_EQ(KQALFake::CallCount("KQAL_AssetCreate"), disabled ? 0 : 1);
        // With audio disabled the load must still succeed, but none of the three chunks may lead
        // to a library call.
        EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetSetData"), disabled ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{"0 0 length=4"});
        // Drops what this round loaded, so that the second round begins without game data.
        Runner_ClearGameData();
    }
    // The loop ends with audio disabled, so the setting is put back for whatever runs next in this
    // process. The loop uses EXPECT and not ASSERT, so a failed check can't skip this line.
    Audio_SetDisabled(false);
}

// Counts, offsets and lengths that run past their chunk or file: nothing is read past the end (the
// images are exactly as long as written, so a read past them is a fault the address checker sees).
TEST_F(AudioAssets, EntriesRunningPastTheirDataAreRefused)
{
    enum Reader
    {
        Sounds,
        Groups,
        Data,
        GroupFile,
    };
    // `what` is more than a label: the branches below compare it to decide which field to
    // overwrite. If a label changes here without its `if`, the image goes to the loader undamaged
    // and the case fails.
    struct Case
    {
        const char* what;
        Reader reader;
        bool chunkRefused; // the count does not fit: the chunk is refused
        // Compared as the beginning of the console text. The count cases stop before the end of
        // the message, while the entry cases run to the line break.
        const char* line;
    } cases[] = {
        {"sound count", Sounds, true, "Audio_LoadSounds: 1073741824 entries do not fit"},
        {"sound entry offset", Sounds, false, "Audio_LoadSounds: sound entry 0 lies outside the game data\n"},
        {"sound name without its end", Sounds, false, "Audio_LoadSounds: sound entry 0 lies outside the game data\n"},
        {"group count", Groups, true, "Audio_LoadGroups: 1073741824 entries do not fit"},
        {"group entry offset", Groups, false, "Audio_LoadGroups: group entry 0 lies outside the game data\n"},
        {"audio count", Data, true, "Audio_LoadAudioData: 1073741824 entries do not fit"},
        {"audio entry length", Data, false, "Audio_LoadAudioData: audio entry 0 lies outside its data\n"},
        {"audio entry offset", Data, false, "Audio_LoadAudioData: audio entry 0 lies outside its data\n"},
        {"group file count", GroupFile, true, "Audio_LoadAudioChunk: 1073741824 entries do not fit"},
        {"group file entry length", GroupFile, false, "Audio_LoadAudioChunk: audio entry 0 lies outside its data\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KQALFake::Reset();
        // The message is looked for at position 0, so text left from the case before would hide
        // it.
        ConsoleCapture::Text().clear();
        const std::string what = c.what;
        bool read = false;
        if (c.reader == Sounds)
        {
            AudioAssetsImage image = AudioAssetsWrite(
                [](datafile::Writer& w) { return w.SOND({datafile::SoundEntry{"snd", 101, std::nullopt}}); });
            // The first offset follows the four-byte count in the chunk body. It is a position in
            // the file, so it can go straight to PutU32.
            const uint32_t entry = [&] {
                uint32_t at;
                std::memcpy(&at, image.Body() + 4, 4);
                return at;
            }();
            // 0x40000000 offsets of four bytes each take 0x100000000 bytes, which is 0 in 32-bit
            // arithmetic. A size check done in 32 bits would therefore let this count through.
            if (what == "sound count") image.PutU32(image.chunk.bodyOffset, 0x40000000u);
            // The offset itself lies inside the file, but the 8 bytes after it are too few for a
            // sound entry. Checking the start alone would miss this.
            if (what == "sound entry offset") image.PutU32(image.chunk.bodyOffset + 4, static_cast<uint32_t>(image.bytes.size() - 8));
            if (what == "sound name without its end")
            {
                // The name points at the file's last byte, which is no NUL.
                image.bytes.back() = 'x';
                image.PutU32(entry, static_cast<uint32_t>(image.bytes.size() - 1));
            }
            read = Audio_LoadSounds(image.Body(), image.BodySize(), image.bytes.data(), image.bytes.size());
            // A bad entry costs no more than itself: the load still returns true, and the place is
            // filled with the same unused asset an empty entry gives, so later ids don't shift.
            if (!c.chunkRefused)
            {
                EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetCreate"),
                          (std::vector<std::string>{"name=unused path=null kind=102 gain=1 group=-1 index=-1 duration=-1"}));
            }
        }
        else if (c.reader == Groups)
        {
            AudioAssetsImage image = AudioAssetsWrite(
                [](datafile::Writer& w) { return w.AGRP({datafile::AudioGroupEntry{"grp"}}); });
            if (what == "group count") image.PutU32(image.chunk.bodyOffset, 0x40000000u);
            // Two bytes are left here, less than a single 32-bit field.
            if (what == "group entry offset") image.PutU32(image.chunk.bodyOffset + 4, static_cast<uint32_t>(image.bytes.size() - 2));
            read = Audio_LoadGroups(image.Body(), image.BodySize(), image.bytes.data(), image.bytes.size());
            if (!c.chunkRefused)
            {
                EXPECT_EQ(KQALFake::ArgsOf("KQAL_GroupCreate"), (std::vector<std::string>{"unused"}));
            }
        }
        else if (c.reader == Data)
        {
            AudioAssetsImage image =
                AudioAssetsWrite([](datafile::Writer& w) { return w.AUDO({AudioAssetsBytes(8, 1)}); });
            uint32_t entry;
            std::memcpy(&entry, image.Body() + 4, 4);
            if (what == "audio count") image.PutU32(image.chunk.bodyOffset, 0x40000000u);
            // A length this large wraps when added in 32 bits: position 0x100 plus 0xFFFFFFF0
            // gives 0xF0, which looks as if it lay inside the file.
            if (what == "audio entry length") image.PutU32(entry, 0xFFFFFFF0u);
            // Cuts the entry's own length field in half, so the reader has to check for room
            // before it reads the length.
            if (what == "audio entry offset") image.PutU32(image.chunk.bodyOffset + 4, static_cast<uint32_t>(image.bytes.size() - 2));
            read = Audio_LoadAudioData(image.Body(), image.BodySize(), image.bytes.data(), image.bytes.size(), 0);
            if (!c.chunkRefused)
            {
                EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetSetData"), (std::vector<std::string>{"0 0 null"}));
            }
        }
        else
        {
            std::vector<uint8_t> file = datafile::AudioGroupFile({AudioAssetsBytes(8, 1)});
            uint32_t entry;
            // A group file comes without a ChunkInfo, so its fields are reached by fixed
            // positions: the entry count is at byte 16 and the first entry's offset at byte 20.
            std::memcpy(&entry, file.data() + 20, 4);
            if (what == "group file count")
            {
                const uint32_t count = 0x40000000u;
                std::memcpy(file.data() + 16, &count, 4);
            }
            if (what == "group file entry length")
            {
                // The entry was written with 8 bytes, so 9 is the smallest length that runs over.
                const uint32_t length = 9;
                std::memcpy(file.data() + entry, &length, 4);
            }
            read = Audio_BindGroupFile(file.data(), file.size(), 2);
            if (!c.chunkRefused)
            {
                EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetSetData"), (std::vector<std::string>{"2 0 null"}));
            }
        }
        EXPECT_EQ(read, !c.chunkRefused);
        EXPECT_EQ(Console().rfind(c.line, 0), 0u) << Console();
        // The count is checked before the first entry is handed over, so a refused chunk leaves
        // nothing half created in the library.
        if (c.chunkRefused)
        {
            EXPECT_TRUE(KQALFake::Calls().empty());
        }
    }
}

TEST_F(AudioAssets, LoadingAGroupThatIsNotWaitingToLoadGivesFalse)
{
    Started();
    // With three groups the valid numbers are 0 to 2, which makes 3 the first one past the end.
    KQALFake::SetOutput("KQAL_GroupGetCount", 3);
    // Group 0 lies in the game data file; index 3 is past the groups: both false, silently.
    for (int32_t group : {0, 3})
    {
        EXPECT_FALSE(Audio_GroupLoad(group));
        // The group number is checked before the library is asked for a state.
        EXPECT_EQ(KQALFake::CallCount("KQAL_GroupGetLoadState"), 0);
    }
    EXPECT_EQ(Console(), "");

    struct Case
    {
        int32_t state;
        const char* line;
    } cases[] = {
        {1, "audio_group_load() -> Group 'music' is currently loading\n"},
        {2, "audio_group_load() -> Group 'music' is already loaded\n"},
        {3, "audio_group_load() -> Group 'music' is currently unloading\n"},
        {9, "audio_group_load() -> Group 'music' is in an unknown state\n"},
    };
    KQALFake::SetTextOutput("KQAL_GroupGetName", "music", 1);
    for (const Case& c : cases)
    {
        ConsoleCapture::Text().clear();
        // The last argument ties the answer to group 1. Setting it again in each round replaces
        // the state from the round before.
        KQALFake::SetOutput("KQAL_GroupGetLoadState", c.state, 1);
        EXPECT_FALSE(Audio_GroupLoad(1));
        EXPECT_EQ(Console(), c.line);
    }
    EXPECT_EQ(KQALFake::CallCount("KQAL_GroupLoadData"), 0);
}

TEST_F(AudioAssets, AGroupFileIsReadBoundAndHandedOverOrRefused)
{
    SaveArea::Put(m_area.Bundle() + "/audiogroup1.dat",
                  [] {
                      const std::vector<uint8_t> f = datafile::AudioGroupFile({AudioAssetsBytes(4, 1), AudioAssetsBytes(10, 2)});
                      return std::string(f.begin(), f.end());
                  }());
    std::vector<uint8_t> form = datafile::AudioGroupFile({AudioAssetsBytes(4, 1)});
    // Overwrites the chunk tag at byte 8. Read as a little-endian number, the letters F, O, R, M
    // (46, 4F, 52, 4D) give the id 4d524f46 that the message prints.
    std::memcpy(form.data() + 8, "FORM", 4);
    SaveArea::Put(m_area.Bundle() + "/audiogroup2.dat", std::string(form.begin(), form.end()));
    uint32_t formSize;
    std::memcpy(&formSize, form.data() + 12, 4);

    Started();
    KQALFake::SetOutput("KQAL_GroupGetCount", 4);
    // These messages are expected on standard output and not in the console text that the other
    // tests read.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Audio_GroupLoad(1));
    // The result tells whether the file could be read, not whether its content was accepted: the
    // wrong tag still gives true, while group 3, which has no file, gives false.
    EXPECT_TRUE(Audio_GroupLoad(2)) << "the file was read";
    EXPECT_TRUE(Audio_GroupLoad(2)) << "a refused file leaves the group waiting to load";
    EXPECT_FALSE(Audio_GroupLoad(3));
    char formLine[128];
    std::snprintf(formLine, sizeof(formLine), "Format error loading audiogroup2.dat, id=4d524f46, size=%08x\n", formSize);
    std::fflush(stdout);
    // The format message is expected twice because group 2 was tried twice.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(formLine) + formLine + "Failed to load audiogroup3.dat\n");
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_AssetSetData"), (std::vector<std::string>{"1 0 length=4", "1 1 length=10"}));
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_GroupLoadData"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(g_AudioGroupRequests, nullptr);
    // The library keeps group 1's file in memory after the load call returns. The block may not be
    // freed until the library hands it back.
    EXPECT_EQ(KQALFake::HeldGroupBlocks().size(), 1u);

    // The library reports the group loaded, and later gives its block back: one event, block freed.
    AudioEventWatch events;
    KQALFake::PushGroupFinished(1);
    Audio_Tick();
    KQALFake::PushGroupRequest(KQALFake::HeldGroupBlocks().front());
    Audio_Tick();
    EXPECT_EQ(AudioEventWatch::MapsOf(72), (std::vector<std::string>{"group_id=1 type=audiogroup_load"}));
    // Counted after both ticks: returning the block must not raise a second event.
    EXPECT_EQ(AudioEventWatch::Events().size(), 1u);
    EXPECT_TRUE(KQALFake::HeldGroupBlocks().empty());
}

TEST_F(AudioAssets, GroupQueriesPassTheLibrarysAnswers)
{
    Started();
    KQALFake::SetOutput("KQAL_GroupGetLoadState", 1, 1);
    KQALFake::SetOutput("KQAL_GroupGetLoadState", 2, 2);
    EXPECT_FALSE(Audio_GroupIsLoaded(1)) << "loading is not loaded";
    EXPECT_TRUE(Audio_GroupIsLoaded(2));
    KQALFake::SetOutput("KQAL_GroupGetLoadProgress", 100, 0);
    EXPECT_EQ(Audio_GroupGetLoadProgress(0), 100);
    KQALFake::SetOutput("KQAL_GroupGetAssetCount", 3, 2);
    EXPECT_EQ(Audio_GroupGetAssetIds(2), (std::vector<int32_t>{200, 201, 202}));
    EXPECT_TRUE(Audio_GroupGetAssetIds(1).empty());
    // One call in all, made for group 2. Group 1 has no assets and gets its empty list without it.
    EXPECT_EQ(KQALFake::CallCount("KQAL_GroupGetAssetIds"), 1) << "no list call for a count of 0";
    KQALFake::SetResult("KQAL_GroupUnload", 4, "Failed to unload audio group\n");
    // With throwing off, the library's failure text goes to the console with "Error: " in front,
    // and the call returns false.
    Audio_SetThrowOnError(false);
    EXPECT_FALSE(Audio_GroupUnload(1));
    EXPECT_EQ(Console(), "Error: Failed to unload audio group\n");
}
