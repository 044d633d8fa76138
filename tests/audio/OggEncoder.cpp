/*
 * Produces an Ogg Vorbis file in memory from interleaved float samples, for the audio tests. The
 * three header packets go onto their own flushed pages. The samples are then fed in chunks of 1024
 * frames, and each chunk's packets are drained into pages. An end-of-input mark and a final flush
 * write out the rest.
 */
#include "OggEncoder.h"

#include <algorithm>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

namespace talmire::audio::testing {

std::string encodeOggVorbis(const std::vector<float>& samples, int channels, int rate) {
    std::string out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bitrate at quality 0.4; a setup failure throws.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) throw std::runtime_error("vorbis encoder setup");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state ogg;
    // There is only one logical stream, so the serial number is a fixed 1.
    ogg_stream_init(&ogg, 1);

    auto writePage = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    };
    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&ogg, &header);
    ogg_stream_packetin(&ogg, &commentHeader);
    ogg_stream_packetin(&ogg, &codebooks);
    // Flushing forces the headers onto their own pages before any audio, as Vorbis decoders
    // expect.
    ogg_page page;
    while (ogg_stream_flush(&ogg, &page) != 0) writePage(page);

    // Moves every finished block through analysis and bitrate management, writing each full page
    // as packets arrive.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&ogg, &packet);
                while (ogg_stream_pageout(&ogg, &page) != 0) writePage(page);
            }
        }
    };
    // A trailing partial frame is dropped by the integer division.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kChunk = 1024;
    for (std::size_t start = 0; start < frames; start += kChunk) {
        const std::size_t n = std::min(kChunk, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        // libvorbis takes one buffer per channel, so the interleaved input is split here.
        for (std::size_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = samples[(start + f) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero frames marks the end of input, so the last packets come out.
    vorbis_analysis_wrote(&dsp, 0);
    // The flush after this drain writes out the last page, which is not yet full.
    drain();
    while (ogg_stream_flush(&ogg, &page) != 0) writePage(page);

    // Released in the reverse order of setup.
    ogg_stream_clear(&ogg);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace talmire::audio::testing
