/*
 * Draws a simple company logo and returns it as a complete uncompressed 24-bit BMP file in memory.
 * makeLogoBitmap writes the headers through put16 and put32, then asks pixelAt for the colour of
 * each pixel, so the drawing is independent of the file layout.
 */
#include "plantdb/logo_bitmap.h"

namespace plantdb {

namespace {

// Low byte first, as BMP requires: 0x1234 is written as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The first match wins: frame, disc, bars, then white. At 96 by 48, the disc has radius 16 around
// (24, 24); the bars start at x = 48 and y = 12, 21 and 31, and end before x = 90, 78 and 66.
Rgb pixelAt(int x, int y, int width, int height, Rgb primary, Rgb accent) {
    const Rgb white{255, 255, 255};
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return primary;
    const int radius = height / 3;
    const int cx = height / 2, cy = height / 2;
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) return primary;
    const int barLeft = height, barRight = width - 6;
    for (int bar = 0; bar < 3; ++bar) {
        const int top = height / 4 + bar * height / 5;
        if (x >= barLeft && x < barRight - bar * (width / 8) && y >= top && y < top + height / 10)
            return accent;
    }
    return white;
}

}  // namespace

std::vector<std::uint8_t> makeLogoBitmap(int width, int height, Rgb primary, Rgb accent) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowSize * static_cast<std::uint32_t>(height);
    const std::uint32_t headerSize = 14 + 40;

    std::vector<std::uint8_t> out;
    out.reserve(headerSize + pixelBytes);
    out.push_back('B');  // file header
    out.push_back('M');
    put32(out, headerSize + pixelBytes);
    put32(out, 0);
    put32(out, headerSize);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
    put16(out, 1);                                   // planes
    put16(out, 24);                                  // bits per pixel
    put32(out, 0);                                   // no compression
    put32(out, pixelBytes);
    put32(out, 3780);  // 96 dpi in pixels per metre
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);

    // Starts at the bottom row, to match the positive height in the header.
    for (int row = height - 1; row >= 0; --row) {
        std::uint32_t written = 0;
        for (int x = 0; x < width; ++x, written += 3) {
            const Rgb p = pixelAt(x, row, width, height, primary, accent);
            out.push_back(p.blue);
            out.push_back(p.green);
            out.push_back(p.red);
        }
        for (; written < rowSize; ++written) out.push_back(0);
    }
    return out;
}

}  // namespace plantdb
