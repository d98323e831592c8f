/*
 * Tests the PNG check that runs before decoding, through pngFault and loadImageFile. A well-formed
 * PNG, other formats and empty data give an empty fault. Cut chunks, bad CRCs, a missing IHDR or
 * IEND, and oversized sides each give a message, which loadImageFile also leaves in SDL_GetError.
 * Each case writes a sound PNG through testutil and then changes bytes in it. setWindowIcon logs
 * such a refusal as a warning.
 */
#include "ravek/src/debug.h"
#include "ravek/src/imagefile.h"

#include "ravek/tests/gl_util.h"
#include "ravek/tests/test_util.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace ravek;
using testutil::TempDir;

namespace {

typedef std::vector<unsigned char> Bytes;

// A PNG whose tRNS chunk claims more bytes than the file holds: libpng then warns for ever.
Bytes const CUT_TRNS = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
                        0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00,
                        0x00, 0x09, 0x08, 0x00, 0x00, 0x00, 0x00, 0xf1, 0x83, 0x98, 0xd0,
                        0x00, 0x00, 0xfd, 0x01, 0x74, 0x52, 0x4e, 0x53};

// An empty string means pngFault found nothing to refuse.
std::string fault(Bytes const& data) {
    return pngFault(data.data(), data.size());
}

// Writes the most significant byte first, as PNG stores its numbers: 0x80000000 at 8 gives 80 00
// 00 00. at() throws if the four bytes don't fit.
void putBigEndian(Bytes& data, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        data.at(at + i) = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A sound 3 x 2 RGBA picture as the file bytes.
Bytes soundPng(TempDir const& dir) {
    // 3 * 2 pixels with 4 channels each gives 24 bytes, all 0x80.
    testutil::writePng(dir.file("sound.png"), 3, 2, 4, Bytes(3 * 2 * 4, 0x80));
    std::string text = testutil::readFile(dir.file("sound.png"));
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(PngStructure, SoundFilesLoadAndOtherFormatsAreLeftToSdlImage) {
    TempDir dir;
    EXPECT_EQ("", fault(soundPng(dir)));
    SDL_Surface* surface = loadImageFile(dir.file("sound.png"));
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(3, surface->w);
    EXPECT_EQ(2, surface->h);
    SDL_FreeSurface(surface);
    EXPECT_EQ("", fault(Bytes{'B', 'M', 0, 0}));
    EXPECT_EQ("", fault(Bytes()));
    EXPECT_EQ(nullptr, loadImageFile(dir.file("missing.png")));
    EXPECT_EQ("Couldn't open " + dir.file("missing.png"), SDL_GetError());
}

TEST(PngStructure, BrokenChunksAreRefusedBeforeTheDecoderSeesThem) {
    TempDir dir;
    EXPECT_EQ("PNG chunk tRNS runs past the end of the file", fault(CUT_TRNS));
    std::string file = dir.write("cut.png", std::string(CUT_TRNS.begin(), CUT_TRNS.end()));
    double started = testutil::threadSeconds();
    EXPECT_EQ(nullptr, loadImageFile(file));
    // Under a second of thread time shows the check stopped the file before libpng could loop on
    // warnings.
    EXPECT_LT(testutil::threadSeconds() - started, 1.0);
    EXPECT_EQ("PNG chunk tRNS runs past the end of the file", std::string(SDL_GetError()));

    Bytes sound = soundPng(dir);
    Bytes badCrc = sound;
    badCrc[sound.size() - 20] ^= 0x01; // inside the last IDAT
    EXPECT_EQ("PNG chunk IDAT has a bad CRC", fault(badCrc));
    // The last 12 bytes are the whole IEND chunk (length, type and CRC, with no data).
    EXPECT_EQ("PNG file without IEND chunk", fault(Bytes(sound.begin(), sound.end() - 12)));
    // The first 8 bytes are only the signature, so no chunk is left.
    EXPECT_EQ("PNG file without IHDR chunk", fault(Bytes(sound.begin(), sound.begin() + 8)));
    Bytes renamed = sound;
    // Byte 12 is the first letter of the first chunk's type, after the 8-byte signature and the
    // 4-byte length. The CRC covers the type, so the CRC check fails.
    renamed[12] = 'X';
    EXPECT_EQ("PNG chunk XHDR has a bad CRC", fault(renamed));
    // A length beyond 2^31 never fits, whatever the file's size.
    Bytes huge = sound;
    // Offset 8 is the IHDR length field.
    putBigEndian(huge, 8, 0x80000000u);
    EXPECT_EQ("PNG chunk IHDR runs past the end of the file", fault(huge));
}

TEST(PngStructure, PicturesLargerThanTheLimitAreRefused) {
    TempDir dir;
    for (std::uint32_t side : {MAX_IMAGE_SIDE, MAX_IMAGE_SIDE + 1, 0u}) {
        Bytes data = soundPng(dir);
        // Offset 16 is the IHDR width: 8 signature bytes, 4 length bytes, then 4 type bytes.
        putBigEndian(data, 16, side);
        // The CRC at 29 covers the type and the 13 data bytes, 17 bytes from offset 12.
        // Recomputing it leaves only the size check to fail.
        putBigEndian(data, 29, static_cast<std::uint32_t>(crc32(0L, &data[12], 17)));
        std::string expected = side == MAX_IMAGE_SIDE ? ""
                                                      : "PNG image of " + std::to_string(side) +
                                                            " x 2 pixels (at most 4096 x 4096)";
        EXPECT_EQ(expected, fault(data)) << side;
    }
}

TEST(ImageFileGL, WindowIconThatCannotBeReadIsLoggedAndLeftOut) {
    testutil::Window window(16, 16);
    TempDir dir;
    std::string file = dir.write("cut.png", std::string(CUT_TRNS.begin(), CUT_TRNS.end()));
    testutil::LogCapture log;
    // The icon file is the cut tRNS file, so loading fails and only the warning is written.
    setWindowIcon(file.c_str());
    EXPECT_NE(std::string::npos,
              log.text().find("(warning) Could not load window icon \"" + file +
                              "\": PNG chunk tRNS runs past the end of the file.\n"))
        << log.text();
}
