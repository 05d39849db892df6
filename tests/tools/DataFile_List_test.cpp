// The data-file lister over writer-made files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataFile/DataFileSamples.h"
#include "DataFile/DataFileWriter.h"
#include "datafile_list/DataFile_List.h"
#include "TempDir.h"

namespace
{
// Looks the sample up by name. An unknown name fails the test without stopping it and gives an
// empty image.
std::vector<uint8_t> Sample(const std::string& name)
{
    for (auto& s : datafile::SampleFiles())
        if (s.name == name) return s.bytes;
    ADD_FAILURE() << "no sample " << name;
    return {};
}

// Lists an image from memory. The text comes back on failure too, since the listing then ends in
// the error line that the tests look for.
std::string List(const std::vector<uint8_t>& bytes, bool* ok)
{
    std::ostringstream out;
    *ok = DataFile_ListImage(bytes.data(), bytes.size(), out);
    return out.str();
}
} // namespace

TEST(DataFileList, ListsEveryChunkWithItsRecordCount)
{
    TempDir dir;
    std::vector<uint8_t> bytes = Sample("complete_v17");
    {
        // The inner block closes the stream, so all the bytes are on disk before the lister opens
        // the file. Binary mode keeps bytes that look like line ends unchanged.
        std::ofstream f(dir.File("game.ios"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ostringstream out;
    ASSERT_TRUE(DataFile_List(dir.File("game.ios"), out)) << out.str();
    const std::string text = out.str();
    // Searching backwards from position 0 can match just at the start, so this tests the first
    // line of the listing.
    EXPECT_EQ(text.rfind("FORM " + std::to_string(bytes.size() - 8) + " bytes\n", 0), 0u) << text;
    for (const char* expected :
         {"version 17, 2 rooms", "version 2, 3 constants", "1 languages, 2 entries", "FEAT", "CODE", "VARI",
          "SCPT", "FUNC", "GLOB", "OBJT", "TMLN", "QFEN", "STRG"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> found;
    while (std::getline(lines, line))
        found.push_back(line);
    // The FORM line and 13 chunk lines. The assertion has to stop the test here, because the fixed
    // indexes below would otherwise read past the vector.
    ASSERT_EQ(found.size(), 14u) << text;
    EXPECT_EQ(found[1].substr(0, 4), "GEN8");
    EXPECT_NE(found[5].find("3 records"), std::string::npos) << found[5]; // CODE, with a shared entry
    EXPECT_NE(found[6].find("1 records"), std::string::npos) << found[6]; // VARI up to its end record
    EXPECT_NE(found[7].find("2 records"), std::string::npos) << found[7]; // SCPT slots
}

TEST(DataFileList, OldFormatsAndOddChunks)
{
    bool ok;
    std::string v8 = List(Sample("complete_v8"), &ok);
    ASSERT_TRUE(ok) << v8;
    EXPECT_NE(v8.find("1 records (old format)"), std::string::npos) << v8;

    std::string odd = List(Sample("odd_chunks"), &ok);
    ASSERT_TRUE(ok) << odd;
    // An unknown tag is no error: the chunk is listed by its size.
    EXPECT_NE(odd.find("ZZZZ          2 bytes"), std::string::npos) << odd;
    EXPECT_EQ(odd.find("EMPT"), std::string::npos) << odd; // size 0 is skipped
}

TEST(DataFileList, ErrorsEndTheListing)
{
    bool ok;
    std::vector<uint8_t> bad = Sample("complete_v17");
    // Byte 4 is the low byte of the FORM size, so flipping its lowest bit puts the size off by one
    // from the file's.
    bad[4] ^= 1;
    std::string text = List(bad, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("error: Error attempting to load wad file with unexpected size"), std::string::npos);

    datafile::Writer w;
    w.GLOB({1});
    w.RawChunk("CUT!", std::vector<uint8_t>{1, 2}, 50);
    text = List(w.Finish(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("GLOB"), std::string::npos);
    // GLOB starts at 8 and has 8 bytes of header and 8 of body, a count and one id, so the cut
    // chunk is at 24. GLOB is still listed, since the chunks before the bad one are written out
    // first.
    EXPECT_NE(text.find("error: chunk CUT! at file offset 24: body size 50"), std::string::npos) << text;

    datafile::Writer q;
    // The count says 9 but the 4-byte body ends right after it, so the ids it announces can't be
    // there.
    q.RawChunk("QFEN", std::vector<uint8_t>{9, 0, 0, 0});
    text = List(q.Finish(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("count 9 does not fit"), std::string::npos) << text;

    std::ostringstream out;
    EXPECT_FALSE(DataFile_List("/nonexistent/game.ios", out));
    EXPECT_EQ(out.str(), "error: cannot open /nonexistent/game.ios\n");
}

TEST(DataFileList, RoomsShowTheirLayers)
{
    bool ok;
    const std::string text = List(Sample("rooms"), &ok);
    ASSERT_TRUE(ok) << text;
    // The indents and line ends in the expected texts pin down the nesting and the whole line; the
    // two texts without a line end leave the rest of their line open.
    for (const char* expected :
         {"2 rooms\n", "  room 0 rm_level\n", "    layer Background id 1 type 1 depth 300\n",
          "    layer Instances id 2 type 2 depth 0: 1 instances\n",
          "    layer Assets id 3 type 3 depth 0: 1 tiles 1 sprites 1 sequences 1 particle systems 1 texts\n",
          "    layer Tiles id 4 type 4 depth 0: tilemap 4 x 2 of tileset 0\n", "    layer Effect id 5 type 6 depth 0",
          "  room 1 rm_old"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}
