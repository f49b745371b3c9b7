// gzip files and CCZ archives made by gzip and Python (data/make_fixtures.py), and damaged
// copies of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/support/zip_support/ZipUtils.h"

using engine::ZipUtils;

namespace {

const std::string kData = std::string(LF_TEST_SOURCE_DIR) + "/engine/support/data/";
// The key that opens enciphered.ccz. The unpacker keeps its key between calls, so each test that
// depends on it sets it first.
const uint32_t kKey[4] = {0x12345678u, 0x9abcdef0u, 0x0fedcba9u, 0x87654321u};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Same patterns as the generator script.
std::vector<unsigned char> pattern(size_t length, unsigned seed) {
    // The first term repeats every 251 bytes, and the XOR changes its value every 512 bytes, which
    // breaks that repeat. With seed 1, byte 0 is 1 ^ 0 = 1 and byte 512 is (3585 % 251) ^ 1 = 71 ^
    // 1 = 70.
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(((i * 7 + seed) % 251) ^ ((i >> 9) & 0x3f));
    return bytes;
}

// Has no XOR term, so the bytes repeat exactly every 251 and a long run packs into a small file.
std::vector<unsigned char> repetitive(size_t length, unsigned seed) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + seed) % 251);
    return bytes;
}

// A folder of its own for each test, deleted with everything in it when the object goes out of
// scope.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array,
        // not a pointer to a literal.
        char name[] = "/tmp/lf_zip_XXXXXX";
        m_path = mkdtemp(name);
        m_path += "/";
    }
    ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    // Replaces an earlier file of the same name, so loops can reuse one name. The stream closes as
    // the function returns, so the bytes are written out before the caller opens the path.
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(m_path + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_path + name;
    }

private:
    std::string m_path;
};

// Owns the buffer an unpack call hands back and frees it with free(). A copy would free the same
// buffer twice, so it is passed by pointer. The length starts at -1, the value the tests read as
// failure.
struct Inflated {
    int length = -1;
    unsigned char* bytes = nullptr;
    ~Inflated() { std::free(bytes); }
    std::vector<unsigned char> vector() const {
        return length > 0 ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>();
    }
};

// Give each call a fresh Inflated: reusing one would overwrite the pointer to the first buffer and
// leak it.
void inflateGzip(const std::string& path, Inflated* out) {
    out->length = ZipUtils::ccInflateGZipFile(path.c_str(), &out->bytes);
}
void inflateCcz(const std::string& path, Inflated* out) {
    out->length = ZipUtils::ccInflateCCZFile(path.c_str(), &out->bytes);
}

// Works on its own copy, so the archive passed in stays intact. The highest byte goes first: 4999
// with width 4 becomes 00 00 13 87. The range is not checked, so offset + width must fit in the
// vector.
std::vector<unsigned char> withWord(std::vector<unsigned char> bytes, size_t offset, uint32_t bigEndian,
                                    int width) {
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<unsigned char>(bigEndian >> (8 * (width - 1 - i)));
    return bytes;
}

}  // namespace

TEST(GZipTest, UnpacksSmallAndGrowingFiles) {
    Inflated small;
    inflateGzip(kData + "small.txt.gz", &small);
    ASSERT_EQ(small.length, 100);
    // Compares a range of ten bytes, since the buffer holds raw data and need not end in a zero.
    EXPECT_EQ(std::string(small.bytes, small.bytes + 10), "The quick ");

    // 600 KiB needs a second, larger read.
    Inflated large;
    inflateGzip(kData + "large.bin.gz", &large);
    ASSERT_EQ(large.length, 600 * 1024);
    EXPECT_EQ(large.vector(), repetitive(600 * 1024, 3));
}

TEST(GZipTest, TruncatedDamagedAndForeignFilesFail) {
    TempFolder temp;
    const std::vector<unsigned char> small = readFile(kData + "small.txt.gz");
    const std::vector<unsigned char> large = readFile(kData + "large.bin.gz");
    // Without this, a missing fixture would make the loop below run zero times and pass.
    ASSERT_FALSE(small.empty());
    // Every cut of the small file, the trailer-only cuts and some of the large one.
    for (size_t length = 0; length < small.size(); ++length) {
        Inflated result;
        inflateGzip(temp.write("cut.gz", std::vector<unsigned char>(small.begin(), small.begin() + length)),
                    &result);
        EXPECT_EQ(result.length, -1) << "cut at " << length;
        EXPECT_EQ(result.bytes, nullptr);
    }
    // A gzip file ends in a 4-byte check value and a 4-byte length. Cutting 8 bytes leaves the
    // whole compressed stream without its trailer, and cutting 1 leaves the length incomplete.
    for (size_t length : {size_t(20), large.size() / 2, large.size() - 8, large.size() - 1}) {
        Inflated result;
        inflateGzip(temp.write("cut.gz", std::vector<unsigned char>(large.begin(), large.begin() + length)),
                    &result);
        EXPECT_EQ(result.length, -1) << "cut at " << length;
    }
    // A wrong check value in the trailer.
    std::vector<unsigned char> badCrc = small;
    // The check value takes the 8th to 5th bytes from the end, so the 6th from the end falls
    // inside it and the length stays right.
    badCrc[badCrc.size() - 6] ^= 0xff;
    Inflated crc;
    inflateGzip(temp.write("crc.gz", badCrc), &crc);
    EXPECT_EQ(crc.length, -1);
    // Plain text is not handed back as if it had been unpacked.
    Inflated plain;
    // zlib's gzip reader by default passes on a file without a gzip header unchanged, so the
    // unpacker has to reject this case itself.
    inflateGzip(temp.write("plain.gz", std::vector<unsigned char>(100, 'x')), &plain);
    EXPECT_EQ(plain.length, -1);
    Inflated missing;
    // Adds a suffix to the path of a real file, which names one that does not exist in this fresh
    // folder.
    inflateGzip(temp.write("x", {}) + ".missing", &missing);
    EXPECT_EQ(missing.length, -1);
}

TEST(GZipTest, RandomCorruptionNeverCrashes) {
    TempFolder temp;
    const std::vector<unsigned char> original = readFile(kData + "large.bin.gz");
    // The fixed seed makes every run damage the same bytes. The XOR mask is 1 to 255, never 0, so
    // each single flip changes its byte.
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round) {
        std::vector<unsigned char> damaged = original;
        for (int flips = 0; flips < 4; ++flips)
            damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1 + random() % 255);
        Inflated result;
        inflateGzip(temp.write("damaged.gz", damaged), &result);
        // Damage may hit header bytes that no check covers, such as the time stamp, so success is
        // allowed, but only with the full length.
        if (result.length >= 0) {
            EXPECT_EQ(result.length, 600 * 1024);
        }
    }
}

TEST(CCZTest, UnpacksPlainAndEncipheredArchives) {
    Inflated plain;
    inflateCcz(kData + "plain.ccz", &plain);
    ASSERT_EQ(plain.length, 5000);
    EXPECT_EQ(plain.vector(), pattern(5000, 1));

    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    Inflated enciphered;
    inflateCcz(kData + "enciphered.ccz", &enciphered);
    ASSERT_EQ(enciphered.length, 30000);
    EXPECT_EQ(enciphered.vector(), pattern(30000, 2));

    // A wrong key garbles the length or the stream.
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3] ^ 1);
    Inflated wrong;
    inflateCcz(kData + "enciphered.ccz", &wrong);
    EXPECT_EQ(wrong.length, -1);
    EXPECT_EQ(wrong.bytes, nullptr);
}

TEST(CCZTest, KeyStreamMatchesIndependentXxteaAndIgnoresEarlierKeys) {
    const std::vector<unsigned char> expectedBytes = readFile(kData + "key_stream.bin");
    ASSERT_EQ(expectedBytes.size(), 4096u);
    std::vector<uint32_t> expected(1024);
    std::memcpy(expected.data(), expectedBytes.data(), 4096);

    // 512 + 64 * 512 zero words expose every word of the stream once.
    auto streamFromZeros = [] {
        // Deciphering XORs words with the stream, so zero words turn into the stream itself. The
        // first 512 words take one stream word each, and after that every 64th word takes one.
        std::vector<uint32_t> words(512 + 64 * 512, 0);
        ZipUtils::ccDecodeEncodedPvr(words.data(), static_cast<int>(words.size()));
        std::vector<uint32_t> stream(words.begin(), words.begin() + 512);
        // The last index read is 512 + 64 * 511 = 33216, within the 33280 words.
        for (int j = 0; j < 512; ++j) stream.push_back(words[512 + 64 * j]);
        return stream;
    };
    // Another key first: the stream must depend on the current key only.
    ZipUtils::ccSetPvrEncryptionKey(1, 2, 3, 4);
    // The result is dropped; the call only makes the decoder work with this key, so that anything
    // it kept would show up under the next one.
    streamFromZeros();
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    EXPECT_EQ(streamFromZeros(), expected);
    // Setting the same key again keeps the same stream.
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    EXPECT_EQ(streamFromZeros(), expected);
    // Changing one of the four words must rebuild the stream, and putting it back must restore it.
    ZipUtils::ccSetPvrEncryptionKeyPart(2, 99);
    EXPECT_NE(streamFromZeros(), expected);
    ZipUtils::ccSetPvrEncryptionKeyPart(2, kKey[2]);
    EXPECT_EQ(streamFromZeros(), expected);
}

TEST(CCZTest, DeciphersFirst512WordsThenEvery64th) {
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    // An archive of 10,000 bytes has 2497 enciphered words after its clear 12 bytes.
    std::vector<uint32_t> words(2497, 0);
    ZipUtils::ccDecodeEncodedPvr(words.data(), static_cast<int>(words.size()));
    for (size_t i = 0; i < words.size(); ++i) {
        // For 2497 words this marks the first 512 and then 32 more, the last at 512 + 64 * 31 =
        // 2496. Because the input is zero, a nonzero word counts as touched, which needs every
        // stream word used here to be nonzero.
        const bool touched = i < 512 || (i - 512) % 64 == 0;
        EXPECT_EQ(words[i] != 0, touched) << "word " << i;
    }
    // Deciphering is its own inverse.
    ZipUtils::ccDecodeEncodedPvr(words.data(), static_cast<int>(words.size()));
    // The second pass cancels the first only if each call starts again at the beginning of the
    // stream.
    EXPECT_EQ(words, std::vector<uint32_t>(2497, 0));
}

// Each altered header changes one field of a valid archive: the 2-byte compression type at offset
// 4, the 2-byte version at 6 or the 4-byte length at 12.
TEST(CCZTest, RejectsBadHeaders) {
    TempFolder temp;
    const std::vector<unsigned char> plain = readFile(kData + "plain.ccz");
    // With the right key set, the enciphered case can fail only because of its version.
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    const std::vector<unsigned char> enciphered = readFile(kData + "enciphered.ccz");

    std::vector<unsigned char> badSignature = plain;
    badSignature[3] = '?';
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"plain version 3", withWord(plain, 6, 3, 2)},
        {"compression type 1", withWord(plain, 4, 1, 2)},
        {"enciphered version 1", withWord(enciphered, 6, 1, 2)},
        {"unknown signature", badSignature},
        {"shorter than the header", std::vector<unsigned char>(plain.begin(), plain.begin() + 15)},
        {"length smaller than the stream", withWord(plain, 12, 4999, 4)},
        {"length larger than the stream", withWord(plain, 12, 5001, 4)},
        {"length past the cap", withWord(plain, 12, 0xffffffffu, 4)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        Inflated result;
        inflateCcz(temp.write("case.ccz", c.bytes), &result);
        EXPECT_EQ(result.length, -1) << c.what;
        EXPECT_EQ(result.bytes, nullptr) << c.what;
    }
    // The plain archive's version 0..2 are all fine.
    Inflated version0;
    inflateCcz(temp.write("v0.ccz", withWord(plain, 6, 0, 2)), &version0);
    EXPECT_EQ(version0.length, 5000);
}

TEST(CCZTest, TruncatedAndCorruptedArchivesFailCleanly) {
    TempFolder temp;
    ZipUtils::ccSetPvrEncryptionKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    std::mt19937 random(99);
    for (const char* name : {"plain.ccz", "enciphered.ccz"}) {
        const std::vector<unsigned char> original = readFile(kData + name);
        // The step grows with the length: 0, 1, 2 up to 8, then 10, 12, 14, 16, 19. Every cut near
        // the header is tried, and later ones ever more thinly.
        for (size_t length = 0; length < original.size(); length += 1 + length / 8) {
            Inflated result;
            inflateCcz(temp.write("cut.ccz",
                                  std::vector<unsigned char>(original.begin(), original.begin() + length)),
                       &result);
            EXPECT_EQ(result.length, -1) << name << " cut at " << length;
        }
        for (int round = 0; round < 150; ++round) {
            std::vector<unsigned char> damaged = original;
            for (int flips = 0; flips < 3; ++flips)
                damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1 + random() % 255);
            // Either outcome is accepted. The call has to return, and a buffer it hands back has
            // to be one the destructor can free.
            Inflated result;
            inflateCcz(temp.write("damaged.ccz", damaged), &result);
            (void)result;
        }
    }
}
