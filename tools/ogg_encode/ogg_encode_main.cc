// Encodes raw PCM as an Ogg Vorbis file, for the tests' and benchmarks' fixtures:
//   qf_ogg_encode IN.raw OUT.ogg CHANNELS RATE [QUALITY]
// IN.raw holds interleaved signed 16-bit little-endian samples. The reference encoder runs in a
// process of its own: its decoder symbols would clash with the engine's integer decoder.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
// A page is two separate buffers, and both must be written whole, header first. A short write of
// either one counts as failure.
bool WritePage(FILE* out, const ogg_page& page)
{
    return fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) == static_cast<size_t>(page.header_len) &&
           fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        fprintf(stderr, "usage: qf_ogg_encode IN.raw OUT.ogg CHANNELS RATE [QUALITY]\n");
        return 2;
    }
    const int channels = atoi(argv[3]);
    const long rate = atol(argv[4]);
    // Quality uses the encoder's VBR scale, where 1.0 is the highest, not a percentage.
    const float quality = argc > 5 ? static_cast<float>(atof(argv[5])) : 0.4f;
    FILE* in = fopen(argv[1], "rb");
    if (in == nullptr || channels < 1 || rate < 1)
    {
        fprintf(stderr, "qf_ogg_encode: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<int16_t> pcm;
    int16_t chunk[4096];
    // Counts whole samples, so an odd trailing byte in the input is dropped.
    size_t n = 0;
    while ((n = fread(chunk, sizeof(int16_t), 4096, in)) > 0) pcm.insert(pcm.end(), chunk, chunk + n);
    fclose(in);
    FILE* out = fopen(argv[2], "wb");
    if (out == nullptr)
    {
        fprintf(stderr, "qf_ogg_encode: cannot write %s\n", argv[2]);
        return 1;
    }

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
    {
        fprintf(stderr, "qf_ogg_encode: the encoder refused %d channels at %ld Hz\n", channels, rate);
        return 1;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The number is the stream's serial, carried by each of its pages. One fixed value is enough
    // because the file holds a single stream.
    ogg_stream_init(&os, 1234);
    ogg_packet header, comments, codebooks;
    // Vorbis requires these three packets first and in this order. The flush below forces them out
    // even if the page is not full, so that audio begins on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    bool ok = true;
    while (ogg_stream_flush(&os, &page) != 0) ok = ok && WritePage(out, page);

    // A frame is one sample per channel, and the division drops an incomplete last one: 7 stereo
    // samples give 3 frames.
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos)
    {
        // The last step may be shorter: 2500 frames go in as 1024, 1024 and 452, and the next pass
        // gets 0.
        const size_t step = std::min<size_t>(1024, frames - done);
        if (step == 0)
        {
            // Writing zero samples declares the end of input, which lets the encoder emit its
            // final blocks and mark the last packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(step));
            // Turns interleaved samples into one float array per channel. Dividing by 32768 maps
            // -32768 to -1.0 and 32767 to just under 1.0.
            for (size_t f = 0; f < step; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = pcm[(done + f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(step));
            done += step;
        }
        // One submission may yield no block or several, so blocks, packets and pages are each
        // drained until none is left.
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0)
            {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                {
                    // After a failed write `ok` stays false and no more pages are written, but
                    // encoding continues, as only the end-of-stream page stops the outer loop.
                    ok = ok && WritePage(out, page);
                    if (ogg_page_eos(&page) != 0) eos = true;
                }
            }
        }
    }
    // Torn down in reverse order of setup; the info goes last because the encoder state refers to
    // it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose stands first so that it runs even after an earlier failure; it can also report
    // buffered data that did not reach the disk.
    ok = fclose(out) == 0 && ok;
    return ok ? 0 : 1;
}
