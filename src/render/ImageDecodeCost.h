// ImageDecodeCost: what stb_image (2.27) holds at once, at the worst moment, while it decodes one
// picture for a loader's request: every buffer then alive, worked out from its own code and counted
// over rather than under.
#pragma once

#include "render/ImageHeader.h"

#include <algorithm>
#include <cstdint>

enum class ImageSamples { Bytes, Floats };  // what stbi_load and stbi_loadf return

// What a loader asks stb_image for.
struct ImageRequest {
    int channels = 0;  // 0: the file's own count
    ImageSamples samples = ImageSamples::Bytes;
};

// Beside the pixel buffers: the decoders' tables, palettes and line buffers, none above 512 KiB.
inline constexpr std::uint64_t decoderWorkingBytes = std::uint64_t(1) << 20;

// stb_image converts a 16-bit PNM's channels with its 8-bit converter and then reads the result as
// 16-bit samples, past the end of its buffer.
inline bool decoderOverreads(const ImageHeader& header, ImageRequest request)
{
    return header.format == ImageFormat::Pnm && header.bytesPerChannel == 2 && request.channels != 0 &&
           request.channels != header.channels;
}

inline std::uint64_t imagePixels(const ImageHeader& header)
{
    return std::uint64_t(header.width) * std::uint64_t(header.height);
}

// A PNG's compressed rows are gathered, inflated, unfiltered into the picture (through a second
// picture when interlaced) and its palette expanded; then its channels are converted, then its
// depth. Each step holds what the one before made.
inline std::uint64_t pngDecodeBytes(const ImageHeader& header, int requested)
{
    const PngLayout& png = header.png;
    const std::uint64_t pixels = imagePixels(header);
    const std::uint64_t sample = std::uint64_t(header.bytesPerChannel);
    const int filtered = png.paletted ? 1 : header.channels - (png.transparency ? 1 : 0);
    // A colour key, or an alpha channel asked for, is added while the rows are unfiltered.
    const bool addsAlpha = !png.paletted && (png.transparency || (requested == filtered + 1 && requested != 3));
    const int unfiltered = filtered + (addsAlpha ? 1 : 0);
    const std::uint64_t picture = pixels * std::uint64_t(unfiltered) * sample;
    const int expanded = requested >= 3 ? requested : (png.transparency ? 4 : 3);  // a palette's colours
    const int decoded = png.paletted ? expanded : unfiltered;
    const int result = requested != 0 ? requested : header.channels;

    // The inflated rows' buffer doubles when they need more than stb_image first gave them.
    const bool doubled = png.inflatedBytes > png.rowBytes;
    const std::uint64_t rows = doubled ? 2 * png.rowBytes : png.rowBytes;
    const std::uint64_t gathering = png.compressedGrowthPeak;
    const std::uint64_t inflating = png.compressedCapacity + (doubled ? png.rowBytes + rows : rows);
    // An interlaced picture is put together from its passes, the largest of which has every pixel
    // of every other row.
    const std::uint64_t largestPass = std::uint64_t(header.width) * ((std::uint64_t(header.height) + 1) / 2) *
                                      std::uint64_t(unfiltered) * sample;
    const std::uint64_t unfiltering = rows + picture + (png.interlaced ? largestPass : 0) +
                                      (png.paletted ? pixels * std::uint64_t(expanded) : 0);
    const std::uint64_t converting =
        requested != 0 && requested != decoded ? pixels * std::uint64_t(decoded + requested) * sample : 0;
    const std::uint64_t narrowing = sample == 2 ? pixels * std::uint64_t(result) * 3 : 0;
    return std::max({gathering, inflating, unfiltering, converting, narrowing});
}

// Every component of a JPEG is decoded into a plane padded to whole blocks of its sampling, with a
// plane of 16-bit coefficients beside it when progressive; all of them stay while the picture is
// resampled from them through a line buffer a component.
inline std::uint64_t jpegDecodeBytes(const ImageHeader& header, int requested)
{
    const JpegFrame& frame = header.jpeg;
    int widest = 1;
    int tallest = 1;
    for (int i = 0; i < frame.components; ++i) {
        widest = std::max(widest, frame.horizontal[i]);
        tallest = std::max(tallest, frame.vertical[i]);
    }
    const std::uint64_t width = std::uint64_t(header.width);
    const std::uint64_t blockColumns = (width + 8 * std::uint64_t(widest) - 1) / (8 * std::uint64_t(widest));
    const std::uint64_t blockRows =
        (std::uint64_t(header.height) + 8 * std::uint64_t(tallest) - 1) / (8 * std::uint64_t(tallest));
    std::uint64_t planes = 0;
    for (int i = 0; i < frame.components; ++i) {
        const std::uint64_t plane =
            blockColumns * std::uint64_t(frame.horizontal[i]) * 8 * blockRows * std::uint64_t(frame.vertical[i]) * 8;
        planes += plane + 15 + (frame.progressive ? 2 * plane + 15 : 0);
    }
    const std::uint64_t lines = std::uint64_t(frame.components) * (width + 3);
    const int result = requested != 0 ? requested : header.channels;
    return planes + lines + imagePixels(header) * std::uint64_t(result);
}

// A Radiance picture is decoded into floats whatever is asked, through a buffer of one scanline, and
// converted back into 8 bits beside them for an 8-bit request.
inline std::uint64_t hdrDecodeBytes(const ImageHeader& header, ImageRequest request)
{
    const std::uint64_t channels = std::uint64_t(request.channels != 0 ? request.channels : 3);
    const std::uint64_t floats = imagePixels(header) * channels * sizeof(float);
    const std::uint64_t scanline = std::uint64_t(header.width) * 4;
    return floats + scanline + (request.samples == ImageSamples::Bytes ? imagePixels(header) * channels : 0);
}

// The other decoders hold at most what a GIF holds: its picture, its background and its history,
// 9 bytes a pixel, beside the channels it is converted to. BMP, PSD, PIC, TGA and PNM hold less.
inline std::uint64_t otherDecodeBytes(const ImageHeader& header, int requested)
{
    return imagePixels(header) * std::uint64_t(9 + requested);
}

// The most that decoding the picture for `request` holds at once.
inline std::uint64_t imageDecodeBytes(const ImageHeader& header, ImageRequest request)
{
    std::uint64_t held = 0;
    switch (header.format) {
    case ImageFormat::Png: held = pngDecodeBytes(header, request.channels); break;
    case ImageFormat::Jpeg: held = jpegDecodeBytes(header, request.channels); break;
    case ImageFormat::Hdr: held = hdrDecodeBytes(header, request); break;
    case ImageFormat::Pnm:
    case ImageFormat::Other: held = otherDecodeBytes(header, request.channels); break;
    }
    // stbi_loadf turns the 8-bit result into floats beside it.
    if (request.samples == ImageSamples::Floats && header.format != ImageFormat::Hdr) {
        const int channels = request.channels != 0 ? request.channels : header.channels;
        held = std::max(held, imagePixels(header) * std::uint64_t(channels) * (1 + sizeof(float)));
    }
    return held + decoderWorkingBytes;
}
