#pragma once
// Company logos of the demo plant: small uncompressed 24-bit Windows bitmaps (BMP), drawn in
// code so that the generator needs no picture files.

#include <cstdint>
#include <vector>

namespace plantdb {

struct Rgb {
    std::uint8_t red, green, blue;
};

// A width x height logo (pixels): white field, a border and a round emblem in `primary`, and
// three bars in `accent` where a name would stand. The bytes are a complete BMP file.
std::vector<std::uint8_t> makeLogoBitmap(int width, int height, Rgb primary, Rgb accent);

}  // namespace plantdb
