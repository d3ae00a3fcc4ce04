// synth_encode.cpp -- Ogg Vorbis encoding of the rendered piece, byte for byte repeatable
#include "synth.h"

#include <stdio.h>
#include <vorbis/vorbisenc.h>

// Feeds stereo samples to libvorbis in blocks and stores the packets as Ogg pages. encode_ogg
// writes the headers first, then alternates between submitting a block and draining finished
// packets, and closes with an empty submission and a flush. A failed write clears ok, which stops
// the loop but still runs the cleanup.
enum {
    ENCODE_BLOCK = 1024,
    ENCODE_SERIAL = 0x20041224,  // fixed, so the same audio always gives the same file
    ENCODE_BITRATE = 64000,
};

static int encode_write_pages(ogg_stream_state *os, FILE *f, int flush)
{
    ogg_page og;
    // pageout yields a page only once enough data has gathered; flush also forces out a partly
    // filled one.
    while (flush ? ogg_stream_flush(os, &og) : ogg_stream_pageout(os, &og)) {
        if (fwrite(og.header, 1, og.header_len, f) != (size_t)og.header_len) return 0;
        if (fwrite(og.body, 1, og.body_len, f) != (size_t)og.body_len) return 0;
    }
    return 1;
}

static int encode_drain(vorbis_dsp_state *vd, vorbis_block *vb, ogg_stream_state *os, FILE *f)
{
    ogg_packet op;
    while (vorbis_analysis_blockout(vd, vb) == 1) {
        // No packet is taken here because the bitrate manager hands them out below, possibly none
        // for a given block.
        vorbis_analysis(vb, NULL);
        vorbis_bitrate_addblock(vb);
        while (vorbis_bitrate_flushpacket(vd, &op)) {
            ogg_stream_packetin(os, &op);
            if (!encode_write_pages(os, f, 0)) return 0;
        }
    }
    return 1;
}

static int encode_headers(vorbis_dsp_state *vd, vorbis_comment *vc, ogg_stream_state *os, FILE *f)
{
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(vd, vc, &h0, &h1, &h2);
    ogg_stream_packetin(os, &h0);
    ogg_stream_packetin(os, &h1);
    ogg_stream_packetin(os, &h2);
    return encode_write_pages(os, f, 1);  // audio starts on a fresh page
}

int encode_ogg(const float *interleaved, int frames, const char *path)
{
    FILE *f = fopen(path, "wb");
    if (!f) return 0;
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    vorbis_info_init(&vi);
    if (vorbis_encode_init(&vi, 2, SYNTH_RATE, -1, ENCODE_BITRATE, -1) != 0) {
        fclose(f);
        return 0;
    }
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, ENCODE_SERIAL);
    int ok = encode_headers(&vd, &vc, &os, f);
    for (int pos = 0; ok && pos < frames; pos += ENCODE_BLOCK) {
        // The last block may be short: 9793075 frames leave 563 after 9563 full blocks.
        int n = frames - pos < ENCODE_BLOCK ? frames - pos : ENCODE_BLOCK;
        float **buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; i++) {
            buf[0][i] = interleaved[2 * (pos + i)];
            buf[1][i] = interleaved[2 * (pos + i) + 1];
        }
        vorbis_analysis_wrote(&vd, n);
        ok = encode_drain(&vd, &vb, &os, f);
    }
    // Submitting zero frames marks the end of the stream, which releases the blocks still held
    // back for look-ahead.
    vorbis_analysis_wrote(&vd, 0);
    if (ok) ok = encode_drain(&vd, &vb, &os, f) && encode_write_pages(&os, f, 1);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose comes first in the test so that the file is closed even when ok is 0.
    return fclose(f) == 0 && ok;
}
