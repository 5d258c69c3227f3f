// Draws the About window's picture, a stylised glass under a dispensing spout on a dusk-blue
// ground, pixel by pixel, and writes it as a JPEG to the path given.
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

constexpr int kSide = 160;

struct Rgb {
    unsigned char r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    auto m = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(x + (y - x) * t));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb PixelAt(int x, int y)
{
    const Rgb top{24, 44, 92};
    const Rgb bottom{70, 110, 170};
    Rgb c = Mix(top, bottom, y / double(kSide - 1));

    // The spout: a grey bar across the top with a nozzle in the middle.
    if (y >= 12 && y < 22 && x >= 40 && x < 120)
        return {180, 180, 190};
    if (y >= 22 && y < 34 && x >= 74 && x < 86)
        return {150, 150, 160};
    // The pour: a thin amber stream from the nozzle into the glass.
    if (y >= 34 && y < 96 && x >= 78 && x < 82)
        return {220, 150, 40};
    // The glass: a tapered outline, filled with amber below its middle.
    const int glassTop = 70, glassBottom = 140;
    if (y >= glassTop && y <= glassBottom) {
        const double t = (y - glassTop) / double(glassBottom - glassTop);
        const double half = 34 - 10 * t;
        const double dx = std::fabs(x - 79.5);
        if (dx <= half) {
            if (dx > half - 3 || y > glassBottom - 4)
                return {230, 235, 240};
            if (y >= 96)
                return Mix({240, 170, 50}, {190, 110, 20}, (y - 96) / 44.0);
            return Mix(c, {255, 255, 255}, 0.15);
        }
    }
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<unsigned char> row(kSide * 3);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const Rgb p = PixelAt(x, y);
            row[x * 3] = p.r;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.b;
        }
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&cinfo, &rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
