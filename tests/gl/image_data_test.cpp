/*
 * Follows an image from a file to a GL texture. load decodes a file into RGBA pixels, buildMips
 * derives the smaller levels on the CPU, and uploadSliced sends them to GL a few rows at a time,
 * after which the levels are read back and compared byte for byte. The decode and mip cases need
 * no context, while the TextureUpload cases run in the fixture's. Failed loads are judged by the
 * log line they leave and by what stays untouched.
 */
#include "gl/image_data.h"

#include "core/assets/shared_files.h"
#include "gl/texture.h"
#include "pack_textures.h"
#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>

namespace vexa::gl {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;

// An image in memory, for the mip and upload cases that need exact sizes and bytes.
ImageData makeImage(int32_t width, int32_t height, uint8_t seed) {
    // Bytes follow i * 7 + seed modulo 256, so seed 0 gives 0, 7, 14 and neighbours differ. Width
    // is widened to size_t before multiplying, which keeps the byte count from overflowing an int.
    ImageData image;
    image.width = width;
    image.height = height;
    auto* block = static_cast<uint8_t*>(std::malloc(size_t(width) * height * 4));
    for (size_t i = 0; i < size_t(width) * height * 4; ++i) {
        block[i] = uint8_t(i * 7 + seed);
    }
    image.pixels.reset(block);  // stb frees with free()
    image.path = "memory.png";
    return image;
}

TEST(ImageData, AlphaFollowsTheFilesChannelsThoughPixelsAreAlwaysRgba) {
    const struct {
        const char* file;
        bool alpha;
    } cases[] = {{"grey.png", false}, {"rgb.png", false}, {"hero.bmp", false},
                 {"grey_alpha.png", true}, {"rgba.png", true}, {"villain.tga", true}};
    for (const auto& c : cases) {
        ImageData image;
        ASSERT_TRUE(image.load(packTexture(c.file))) << c.file;
        EXPECT_EQ(image.hasAlpha, c.alpha) << c.file;
        EXPECT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.path, packTexture(c.file));
    }
    ImageData npot;
    ASSERT_TRUE(npot.load(packTexture("npot.png")));
    EXPECT_EQ(npot.width, 100);
    EXPECT_EQ(npot.height, 64);
}

TEST(ImageData, AFailedDecodeLeavesTheEarlierImageAndQuotesTheAskedPath) {
    ImageData image;
    ASSERT_TRUE(image.load(packTexture("rgb.png")));
    // Comparing the address, not just the bytes, shows that a failed load did not replace the
    // block. Pixels, size and path must stay together, so that the image still describes one
    // picture.
    const uint8_t* before = image.pixels.get();
    for (const char* bad : {"broken_truncated.png", "broken_empty.png", "broken_text.png", "absent.png"}) {
        LogCapture log;
        EXPECT_FALSE(image.load(packTexture(bad))) << bad;
        EXPECT_TRUE(log.contains("texture load failed: " + packTexture(bad).string() + " (")) << log.text();
        EXPECT_EQ(image.pixels.get(), before);
        EXPECT_EQ(image.width, 64);
        EXPECT_EQ(image.height, 32);
        EXPECT_EQ(image.path, packTexture("rgb.png"));
    }
}

// A TGA 2 x 2, 24 bits, top row first: run-length coded when rle, else raw.
std::string smallTga(bool rle) {
    // An 18-byte header comes before the pixels. Width and height are little-endian pairs at bytes
    // 12 and 14, so setting the low bytes to 2 is enough; the raw body is 2 * 2 * 3 = 12 bytes.
    std::string b(18, '\0');
    b[2] = rle ? 10 : 2;
    b[12] = 2;
    b[14] = 2;
    b[16] = 24;
    b[17] = 0x20;
    if (rle) {
        // The top bit of a packet's first byte marks a run and the low seven bits hold the count
        // less one: 0x81 is a run of 1 + 1 = 2 pixels, 0x01 is two pixels spelt out.
        b += std::string("\x81\x10\x20\x30", 4);  // a run of two pixels
        b += std::string("\x01\x40\x50\x60\x70\x80\x90", 7);  // two raw pixels
    } else {
        b += std::string(12, '\x33');
    }
    return b;
}

struct CutCase {
    std::string name;
    std::string bytes;
    bool loads;
};

// The decoder reads the bytes missing from a TGA or BMP as zeros: such a file is refused with the
// failure line instead of giving a blank texture in silence.
TEST(ImageData, ATgaOrBmpCutShortIsAFailure) {
    const std::string panels = test::readFile(packTexture("panels1.tga"));
    const std::string hero = test::readFile(packTexture("hero.bmp"));
    const std::string rle = smallTga(true);
    const std::string raw = smallTga(false);
    std::string huge = raw;  // a header of 20036 x 18756 pixels over a few bytes of them
    // Low byte first: 0x4e44 is 20036 and 0x4944 is 18756. At three bytes a pixel the header
    // promises over a gigabyte, so the length of the file alone shows that it is cut short.
    huge[12] = 0x44, huge[13] = 0x4e, huge[14] = 0x44, huge[15] = 0x49;
    // Among the rle cases, the cut at 18 + 4 bytes falls exactly between two packets, and the cut
    // of one byte falls inside the last packet.
    const std::vector<CutCase> cases = {
        {"panels1.tga", panels.substr(0, panels.size() / 2), false},
        {"panels1.tga", panels.substr(0, panels.size() - 1), false},
        {"panels1.tga", panels, true},
        {"hero.bmp", hero.substr(0, hero.size() / 2), false},
        {"hero.bmp", hero, true},
        {"rle.tga", rle, true},
        {"rle.tga", rle.substr(0, rle.size() - 1), false},
        {"rle.tga", rle.substr(0, 18 + 4), false},
        {"raw.tga", raw, true},
        {"raw.tga", raw.substr(0, raw.size() - 1), false},
        {"raw.png", raw, true},  // judged by its bytes, whatever its name
        {"huge.png", huge, false},
        {"hero.png", hero.substr(0, hero.size() / 2), false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name + " of " + std::to_string(c.bytes.size()) + " bytes");
        test::TempDir dir;
        test::writeFile(dir / c.name, c.bytes);
        ImageData image;
        LogCapture log;
        EXPECT_EQ(image.load(dir / c.name), c.loads);
        // The whole log is compared, so a file that loads must log nothing and a refusal must log
        // this one line and no more.
        EXPECT_EQ(log.text(),
                  c.loads ? "" : "[WARN ] texture load failed: " + (dir / c.name).string() + " (file cut short)\n");
    }
    ImageData image;
    test::TempDir dir;
    test::writeFile(dir / "rle.tga", rle);
    ASSERT_TRUE(image.load(dir / "rle.tga"));
    // TGA stores blue first: file bytes 10 20 30 come out as 30 20 10, with alpha 0xff added.
    // Three of the four pixels are compared: the run of two and the first raw one.
    const uint8_t expected[] = {0x30, 0x20, 0x10, 0xff, 0x30, 0x20, 0x10, 0xff, 0x60, 0x50, 0x40, 0xff};
    EXPECT_EQ(std::memcmp(image.pixels.get(), expected, sizeof expected), 0);
}

// Empty image-data chunks carry no pixels: a PNG with one before its first data chunk and one
// after it decodes to the same image (the decoder would copy the first into a null buffer).
TEST(ImageData, EmptyPngDataChunksDecodeAsIfAbsent) {
    const std::string png = test::readFile(packTexture("rgba.png"));
    const size_t firstData = png.find("IDAT");
    ASSERT_NE(firstData, std::string::npos);
    // A chunk is a four-byte length, a four-byte type, its data and a four-byte CRC, so 12 bytes
    // when there is no data. The explicit length is needed because the string would otherwise end
    // at the first zero.
    const std::string empty("\0\0\0\0IDAT\0\0\0\0", 12);
    std::string padded = png;
    // find lands on the type field, four bytes after the chunk starts, hence the - 4. IEND is
    // looked up after this insertion, which shifts everything behind it by 12 bytes.
    padded.insert(firstData - 4, empty);
    padded.insert(padded.find("IEND") - 4, empty);
    test::TempDir dir;
    test::writeFile(dir / "plain.png", png);
    test::writeFile(dir / "padded.png", padded);
    ImageData plain;
    ImageData image;
    ASSERT_TRUE(plain.load(dir / "plain.png"));
    ASSERT_TRUE(image.load(dir / "padded.png"));
    ASSERT_EQ(image.width, plain.width);
    ASSERT_EQ(image.height, plain.height);
    EXPECT_EQ(std::memcmp(image.pixels.get(), plain.pixels.get(), size_t(plain.width) * plain.height * 4), 0);
}

TEST(ImageData, AStoredOnceFileIsReadFromItsCopy) {
    test::TempDir dir;
    // Each line pairs a name in the directory with the file that holds its bytes, split by a tab.
    // listed.png is never written to dir, so a successful load can only come from the copy.
    test::writeFile(dir / "SHARED.txt", "listed.png\t" + packTexture("rgba.png").string() + "\nlost.png\tnowhere.png\n");
    loadSharedFiles(dir.path());
    ImageData image;
    ASSERT_TRUE(image.load(dir / "listed.png"));
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.path, dir / "listed.png");
    LogCapture log;
    EXPECT_FALSE(image.load(dir / "lost.png"));
    EXPECT_TRUE(log.contains("texture load failed: " + (dir / "lost.png").string() + " ("));
    EXPECT_FALSE(log.contains("nowhere.png"));
}

TEST(ImageData, MipsAreBuiltOnlyForPowerOfTwoSides) {
    // A 1 x 1 image is already the last level, so there is nothing to build.
    ImageData one = makeImage(1, 1, 0);
    one.buildMips();
    EXPECT_TRUE(one.mips.empty());

    ImageData npot = makeImage(100, 64, 0);
    npot.buildMips();
    EXPECT_TRUE(npot.mips.empty());

    ImageData square = makeImage(8, 2, 0);
    square.buildMips();
    ASSERT_EQ(square.mips.size(), 3u);  // 4x1, 2x1, 1x1
    // mips[0] is level 1, as level 0 stays in pixels: 4 x 1 pixels of four bytes make 16.
    EXPECT_EQ(square.mips[0].size(), 4u * 1 * 4);
    EXPECT_EQ(square.mips[2].size(), 4u);
}

TEST(ImageData, AWideLineKeepsRepeatingItsRowAndRoundsToNearest) {
    ImageData line = makeImage(4, 1, 0);
    const uint8_t values[4] = {0, 1, 2, 255};  // red of the four pixels
    for (int x = 0; x < 4; ++x) {
        line.pixels.get()[x * 4] = values[x];
    }
    line.buildMips();
    ASSERT_EQ(line.mips.size(), 2u);
    ASSERT_EQ(line.mips[0].size(), 2u * 4);
    ASSERT_EQ(line.mips[1].size(), 4u);
    // Rows are clamped: each output sums its two pixels twice. (0+1+0+1+2)>>2 = 1, (2+255)*2+2 >> 2 = 129.
    EXPECT_EQ(line.mips[0][0], 1);
    EXPECT_EQ(line.mips[0][4], 129);
    // Built from the level before it, not from the full image: 262 >> 2 = 65.
    EXPECT_EQ(line.mips[1][0], (1 + 129 + 1 + 129 + 2) >> 2);
    line.freePixels();
    // With the pixels gone there is nothing to build from, so no levels may remain.
    line.buildMips();
    EXPECT_TRUE(line.mips.empty());
}

TEST(RowSlices, ALevelIsCutIntoSlicesOfAtMostTheGivenRows) {
    // 130 rows at 64 a slice give 64 + 64 + 2. An exact multiple adds no empty slice at the end,
    // and zero rows give no slice at all.
    const auto slices = sliceRows(130, 64);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].row, 0);
    EXPECT_EQ(slices[0].rows, 64);
    EXPECT_EQ(slices[1].row, 64);
    EXPECT_EQ(slices[1].rows, 64);
    EXPECT_EQ(slices[2].row, 128);
    EXPECT_EQ(slices[2].rows, 2);
    EXPECT_TRUE(sliceRows(0, 64).empty());
    EXPECT_EQ(sliceRows(64, 64).size(), 1u);
}

// Level of the texture bound to GL_TEXTURE_2D, read back as RGBA8.
std::vector<uint8_t> readLevel(int level) {
    GLint w = 0;
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    // Alignment 1 keeps rows tightly packed whatever value was set before, so the image fills out
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

using TextureUpload = test::GlTest;

TEST_F(TextureUpload, LoadMakesTheFilesPixelsTopRowFirst) {
    ImageData image;
    ASSERT_TRUE(image.load(packTexture("rgba.png")));
    Texture texture;
    ASSERT_TRUE(texture.load(packTexture("rgba.png"), TextureDesc{}));
    EXPECT_NE(texture.id, 0u);
    EXPECT_TRUE(texture.hasAlpha);
    EXPECT_EQ(texture.path, packTexture("rgba.png"));
    texture.bind(0);
    const auto level = readLevel(0);
    ASSERT_EQ(level.size(), size_t(image.width) * image.height * 4);
    EXPECT_EQ(std::memcmp(level.data(), image.pixels.get(), level.size()), 0);

    Texture untouched;
    EXPECT_FALSE(untouched.load(packTexture("broken_text.png"), TextureDesc{}));
    EXPECT_EQ(untouched.id, 0u);
    EXPECT_TRUE(untouched.path.empty());
}

TEST_F(TextureUpload, SlicedUploadFillsEveryRowAndTheCpuMips) {
    ImageData image = makeImage(32, 130, 3);
    Texture tall;
    tall.uploadSliced(image, TextureDesc{}, 64);
    tall.bind(0);
    const auto level = readLevel(0);
    ASSERT_EQ(level.size(), size_t(32) * 130 * 4);
    EXPECT_EQ(std::memcmp(level.data(), image.pixels.get(), level.size()), 0);
    EXPECT_FALSE(tall.hasMipmaps);

    ImageData square = makeImage(16, 8, 9);
    square.buildMips();
    Texture mipped;
    // Three does not divide 8, so the rows of level 0 go up as 3, 3 and 2. GL's level k + 1 must
    // then equal mips[k], which shows that the CPU levels were used.
    mipped.uploadSliced(square, TextureDesc{true, false, true}, 3);
    EXPECT_TRUE(mipped.hasMipmaps);
    mipped.bind(0);
    for (size_t k = 0; k < square.mips.size(); ++k) {
        EXPECT_EQ(readLevel(int(k) + 1), square.mips[k]) << "level " << k + 1;
    }
}

TEST_F(TextureUpload, ASizeThatIsNotAPowerOfTwoGetsItsChainFromGl) {
    ImageData image;
    ASSERT_TRUE(image.load(packTexture("npot.png")));
    image.buildMips();
    ASSERT_TRUE(image.mips.empty());
    Texture texture;
    // The desc asks for mipmaps but the image brings no levels, so GL has to generate them.
    texture.uploadSliced(image, TextureDesc{true, false, true}, 64);
    texture.bind(0);
    GLint w = 0;
    // Each step halves and rounds down, so 25 becomes 12. The height reaches 64 >> 6 = 1 at the
    // same level, so level 6 is one pixel of four bytes.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1);  // 100 -> 50 -> 25 -> 12 -> 6 -> 3 -> 1
    const auto last = readLevel(6);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_NE(last[3], 0);  // generated from the picture, not left undefined

    Texture fromImage;
    fromImage.createFromImage(image, TextureDesc{});
    EXPECT_EQ(fromImage.width, 100);
    EXPECT_TRUE(fromImage.hasAlpha);
    EXPECT_EQ(fromImage.path, packTexture("npot.png"));
}

}  // namespace
}  // namespace vexa::gl
