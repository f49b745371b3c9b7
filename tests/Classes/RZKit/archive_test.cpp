/*
 * Checks the keyed archive from its ciphers up to whole files on disk. Writing turns a dictionary
 * into compact JSON, enciphers it with RC4, encodes it as Base64 and stores it as one entry of a
 * property list; reading goes the other way and answers null when a step fails. A separate Python
 * tool encodes and decodes the same format, so an error made alike in the writer and the reader
 * still shows. File tests work in a temporary folder of their own and take the key from the
 * settings, which must match the key text given to the tool.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "RZKit/RZCoder/RZBase64Encode.h"
#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZCoding.h"
#include "RZKit/RZCoder/RZEncryptRC4.h"
#include "RZKit/RZCoder/RZKeyedArchiver.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "rzkit_test_support.h"
#include "support/hostile_plists.h"
#include "support/test_settings.h"

using namespace engine;
using namespace razorbill;
using rzkit_test::dump;

namespace {

// The source folder comes from the build, so the tool and the fixtures are found from any working
// directory.
const std::string kTool = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/archive_tool.py";
const std::string kData = std::string(LF_TEST_SOURCE_DIR) + "/Classes/RZKit/data/";

// Makes one shell word of any text without zero bytes. Within single quotes only the quote itself
// is special, so it is written as close, escaped quote, reopen: a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs the independent Python tool and answers its standard output.
std::string runTool(const std::string& arguments) {
    // The arguments go to the shell as they are, so callers quote each path, key and JSON text
    // themselves.
    const std::string command = "/usr/bin/python3 " + shellQuoted(kTool) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "<no tool>";
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // A failed tool gives a marker instead of its partial output. The marker is not hexadecimal,
    // so it cannot equal an expected result, and unhex throws on it because std::stoi finds no
    // digit in "<t".
    const int status = pclose(pipe);
    return status == 0 ? out : "<tool failed>";
}

// Turns two digits at a time into one byte, so "7b" becomes "{". A single digit left at the end is
// ignored.
std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The loop variable is unsigned on purpose: 0xE9 gives the indexes 14 and 9, hence "e9", while a
// signed char would give a negative index.
std::string hexOf(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The stream is flushed and closed when the function returns, so the archiver sees the complete
// file. Binary mode keeps zero bytes and line ends unchanged.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Builds an archive file around an entry chosen by the test. The entry is inserted without XML
// escaping, so it must not contain "<" or "&"; Base64 text never does.
std::string plistWithEntry(const std::string& entry) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>kRZKeyedArchiverKey</key>\n\t<string>" +
           entry + "</string>\n</dict>\n</plist>\n";
}

// A small record with a number, a flag and a text. Its defaults differ from the values the round
// trip stores, so a field that was not restored would be noticed.
class Pet : public RZCoding {
public:
    int bestTime = 0;
    bool music = true;
    std::string name = "none";
    void encodeWithCoder(RZCoder* coder) override {
        coder->encodeIntForKey(bestTime, "bestTime");
        coder->encodeBoolForKey(music, "music");
        coder->encodeStringForKey(CCString::create(name), "name");
    }
    // Each field offers its present value as the fallback, so a key absent from the coder is meant
    // to leave that field unchanged.
    void initWithCoder(RZCoder* coder) override {
        bestTime = coder->decodeIntForKey("bestTime", bestTime);
        music = coder->decodeBoolForKey("music", music);
        name = coder->decodeStringForKey("name", CCString::create(name))->getString();
    }
};

// Gives each test a new folder, so the tests cannot see each other's files and one of them can
// count what is left. The base fixture's TearDown still has to run after the folder is removed.
class ArchiveTest : public rzkit_test::PoolTest {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/rzkit-archive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::system(("rm -rf " + shellQuoted(dir)).c_str());
        rzkit_test::PoolTest::TearDown();
    }
    CCString* path(const char* name) { return CCString::create(dir + "/" + name); }
    // Read from the settings at each call, so it follows any change made to them.
    static CCString* key() { return CCString::create(RZSettings::stringForKey(kRZSettingGameSaveCipherKey)); }
    std::string dir;
};

// Beside the known results, this fixes what happens without a usable key: the raw function reports
// length 0 and leaves the output alone, and the string versions answer null.
TEST(CipherTest, Rc4KnownVectorsAndEmptyKey) {
    struct Vector {
        const char* key;
        const char* plain;
        const char* hex;
    };
    const Vector vectors[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
                              {"Wiki", "pedia", "1021bf0420"},
                              {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}};
    for (const Vector& v : vectors) {
        std::string out(std::strlen(v.plain), '\0');
        // Starts at a value that no vector has as its length, so the check below proves that the
        // function wrote it.
        unsigned int length = 99;
        RZEncryptRC4RC4(reinterpret_cast<const unsigned char*>(v.plain),
                        static_cast<unsigned int>(out.size()), reinterpret_cast<const unsigned char*>(v.key),
                        static_cast<unsigned int>(std::strlen(v.key)),
                        reinterpret_cast<unsigned char*>(&out[0]), &length);
        EXPECT_EQ(hexOf(out), v.hex);
        EXPECT_EQ(length, out.size());
    }
    // An empty key is refused instead of dividing by zero; null pointers do nothing.
    unsigned char data[3] = {1, 2, 3};
    unsigned char out[3] = {0, 0, 0};
    unsigned int length = 99;
    RZEncryptRC4RC4(data, 3, reinterpret_cast<const unsigned char*>(""), 0, out, &length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(out[0], 0);
    // Set to 99 again to tell the two refusals apart: an empty key writes 0, whereas a null input
    // returns before touching the length.
    length = 99;
    RZEncryptRC4RC4(nullptr, 3, data, 3, out, &length);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(RZEncryptRC4::encrypt(CCString::create("text"), CCString::create("")), nullptr);
    // "dGV4dA==" is valid Base64 for "text", so the null can only come from the empty key.
    EXPECT_EQ(RZEncryptRC4::decrypt(CCString::create("dGV4dA=="), CCString::create("")), nullptr);
    EXPECT_EQ(RZEncryptRC4::encrypt(nullptr, CCString::create("k")), nullptr);
    // These tests use no pool fixture, so the strings created above are released by hand.
    CCPoolManager::purgePoolManager();
}

TEST(CipherTest, Rc4MatchesTheIndependentImplementation) {
    std::string data;
    // 600 bytes take the cipher's 256-entry state through more than two rounds of its index. As 37
    // is odd, any 256 neighbouring values of i give every byte value once, zero and the high bytes
    // included.
    for (int i = 0; i < 600; ++i) data += static_cast<char>((i * 37 + 11) & 0xFF);
    // The two bytes above 0x7F would disturb the key schedule if they were read as signed.
    const std::string keyText = "k\xc3\xa9y with spaces";
    std::string out(data.size(), '\0');
    unsigned int length = 0;
    RZEncryptRC4RC4(
        reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()),
        reinterpret_cast<const unsigned char*>(keyText.data()), static_cast<unsigned int>(keyText.size()),
        reinterpret_cast<unsigned char*>(&out[0]), &length);
    EXPECT_EQ(hexOf(out), runTool("rc4 " + shellQuoted(keyText) + " " + hexOf(data)));
}

// The plain texts of 0 to 6 bytes cover each padding case twice: one byte over a multiple of three
// takes "==", two take "=", and none takes no padding.
TEST(CipherTest, Base64EncodeAndLenientDecode) {
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RZBase64Encode::encode(reinterpret_cast<const unsigned char*>(c.plain),
                                         static_cast<unsigned int>(std::strlen(c.plain))),
                  c.text);
        unsigned char* out = nullptr;
        unsigned int length = 0;
        RZBase64Encode::decode(c.text, &out, &length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.plain);
        // decode allocates the result with new[] and the caller owns it, so it has to be freed
        // with delete[].
        delete[] out;
    }
    // The bits of FB FF BF split into 62, 63, 62, 63, which reaches the last two signs of the
    // alphabet, "+" and "/".
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(RZBase64Encode::encode(high, 3), "+/+/");

    // Strays are skipped, decoding stops at the first "=".
    unsigned char* out = nullptr;
    unsigned int length = 0;
    RZBase64Encode::decode(" Zm9v\r\nYm Fy\t==ignored", &out, &length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), "foobar");
    delete[] out;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Two characters carry 12 bits and no "=" says that the rest is padding, so the text counts as
    // cut off. The pointer still holds the block freed above; finding null there shows that decode
    // clears it on failure.
    EXPECT_EQ(RZBase64Encode::decode("Zm", &out, &length), 0u);
    EXPECT_EQ(out, nullptr);
    // Neither message ends in a line break, so the next output follows on the same line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "base64 encoding incomplete: at least 12 bits truncated");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");

    unsigned char buffer[8];
    // The lower-level decoder fills a buffer supplied by the caller. "Zm9v" gives three bytes; the
    // "Y" brings 6 bits, 2 short of a byte, which is reported, yet the call still answers 1 and
    // counts the three whole bytes.
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        RZBase64Encode::decodeBase64(reinterpret_cast<const unsigned char*>("Zm9vY="), 6, buffer, &length),
        1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(length, 3u);
}

// Each archive is read twice, by the tool to fix the bytes on disk and by the archiver to fix what
// the game gets back.
TEST_F(ArchiveTest, WrittenFileDecodesByteForByteWithAnIndependentDecoder) {
    CCDictionary* root = CCDictionary::create();
    root->setObject(RZNumber::create(1), "a");
    ASSERT_TRUE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), path("one.bin")));
    // Seven bytes: the compact JSON of the tree.
    EXPECT_EQ(unhex(runTool("decode " + shellQuoted(dir + "/one.bin") + " kTorchLedgerCipherZ")),
              "{\"a\":1}");

    CCDictionary* back = RZKeyedArchiver::unarchiveFromFile(key(), path("one.bin"));
    ASSERT_NE(back, nullptr);
    auto* number = dynamic_cast<RZNumber*>(back->objectForKey("a"));
    ASSERT_NE(number, nullptr);
    // A whole number must return as an integer; a reader that made every number a double would
    // fail here.
    EXPECT_EQ(number->valueType(), kRZNumberTypeInt);
    EXPECT_EQ(number->intValue(), 1);

    // A save-like tree with records, boxes, escapes and non-ASCII text.
    auto* pet = new Pet();
    pet->bestTime = 12345;
    pet->music = false;
    // One three-byte UTF-8 character, a quote and a line break: the first must pass unchanged and
    // the other two must be escaped in the JSON.
    pet->name = "\xe4\xb8\xad\"\n";
    CCDictionary* save = CCDictionary::create();
    save->setObject(pet, "gameUser");
    // The dictionary retains the record, so this gives up the reference from new and leaves the
    // dictionary as the owner.
    pet->release();
    save->setObject(CCFloat::create(0.5f), "volume");
    save->setObject(CCBool::create(true), "rated");
    // This kind of box is not supported: its entry is left out and the rest of the archive is
    // still written.
    save->setObject(CCDouble::create(1.0), "dropped");
    ASSERT_TRUE(RZKeyedArchiver::archiveDictionarytoFile(save, key(), path("save.bin")));
    EXPECT_EQ(
        unhex(runTool("decode " + shellQuoted(dir + "/save.bin") + " kTorchLedgerCipherZ")),
        "{\"gameUser\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"bestTime\":12345,\"music\":false,"
        "\"name\":\"\xe4\xb8\xad\\\"\\n\"}},\"volume\":0.500000,\"rated\":true}");

    CCDictionary* loaded = RZKeyedArchiver::unarchiveFromFile(key(), path("save.bin"));
    ASSERT_NE(loaded, nullptr);
    // The reader does not recreate a Pet. The file names the class "RZCoder", so a coder holding
    // the fields comes back and the caller restores its own object from it.
    auto* coder = dynamic_cast<RZCoder*>(loaded->objectForKey("gameUser"));
    ASSERT_NE(coder, nullptr);
    Pet restored;
    restored.initWithCoder(coder);
    EXPECT_EQ(restored.bestTime, 12345);
    EXPECT_FALSE(restored.music);
    EXPECT_EQ(restored.name, "\xe4\xb8\xad\"\n");
    // Boxed values come back as numbers.
    EXPECT_EQ(dump(loaded->objectForKey("volume")), "f:0.5");
    EXPECT_EQ(dump(loaded->objectForKey("rated")), "b:true");
    EXPECT_EQ(loaded->objectForKey("dropped"), nullptr);
}

TEST_F(ArchiveTest, ReadsFilesMadeByTheIndependentWriter) {
    // This is the form of the dump helper, where "i:", "b:" and "s" mark the type, so a number
    // stored as text would not match.
    const std::string expected =
        "{\"appInfo\":{\"version\":s\"1.0\",\"launches\":i:12},\"appSetting\":{\"music\":b:true,\"sound\":b:"
        "false},"
        "\"gameUser\":{\"bestTime\":i:12345,\"name\":s\"\\xC3\\xA9\\x0A\"}}";
    // Committed fixtures (XML, binary and wrapped cipher text) and one made now.
    ASSERT_NE(
        runTool("encode " + shellQuoted(dir + "/fresh.bin") + " kTorchLedgerCipherZ " +
                shellQuoted("{\"gameUser\":{\"CodingClass\":\"RZCoder\",\"CodingValue\":{\"bestTime\":7}}}")),
        "<tool failed>");
    // The three files hold the same save in different outer forms, so one expected text serves for
    // all of them.
    for (const std::string& file :
         {kData + "save_xml.bin", kData + "save_binary.bin", kData + "save_wrapped.bin"}) {
        SCOPED_TRACE(file);
        CCDictionary* loaded = RZKeyedArchiver::unarchiveFromFile(key(), CCString::create(file));
        ASSERT_NE(loaded, nullptr);
        std::string rendered = "{";
        bool first = true;
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(loaded, element) {
            // In these files each top-level entry is an encoded record, so anything but a coder is
            // an error. Joining the entries as they come also fixes their order.
            auto* coder = dynamic_cast<RZCoder*>(element->getObject());
            ASSERT_NE(coder, nullptr);
            rendered += std::string(first ? "" : ",") + "\"" + element->getStrKeyString() +
                        "\":" + dump(coder->getEncodeDic());
            first = false;
        }
        EXPECT_EQ(rendered + "}", expected);
    }
    CCDictionary* fresh = RZKeyedArchiver::unarchiveFromFile(key(), path("fresh.bin"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<RZCoder*>(fresh->objectForKey("gameUser"))->decodeIntForKey("bestTime"), 7);

    // An entry ending in a stray letter and a zero byte: a property list whose text holds a
    // zero is refused whole (libplist aborts when such a text is read), never read.
    ASSERT_NE(runTool("encode " + shellQuoted(dir + "/stray.bin") +
                      " kTorchLedgerCipherZ '{\"k\":2}' --binary --stray"),
              "<tool failed>");
    // Refusing the whole file is what lets the test go on; reading that text would end the program
    // instead of failing one case.
    EXPECT_EQ(dump(RZKeyedArchiver::unarchiveFromFile(key(), path("stray.bin"))), "<nil>");
}

// Failures come in two kinds, and the log tells them apart. Up to finding a non-empty entry the
// reader is silent; once it has an entry that does not become a dictionary, it logs one line.
TEST_F(ArchiveTest, ReadFailures) {
    CCDictionary* root = CCDictionary::create();
    root->setObject(RZNumber::create(1), "a");
    ASSERT_TRUE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), path("one.bin")));

    testing::internal::CaptureStdout();
    // RC4 has no check of its own, so a wrong key deciphers without an error and is noticed only
    // because the result is no JSON dictionary.
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(CCString::create("another key"), path("one.bin")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: RZKeyedArchiver::unarchiveFromFile no dic found\n");

    // Silent nulls: bad arguments, no file, not a property list, no entry, empty entry.
    writeFile(dir + "/text.bin", "not a property list");
    writeFile(dir + "/empty.bin", plistWithEntry(""));
    writeFile(dir + "/other.bin",
              "<?xml version=\"1.0\"?><plist "
              "version=\"1.0\"><dict><key>x</key><string>abc</string></dict></plist>");
    writeFile(dir + "/array.bin", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    writeFile(dir + "/number.bin",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>kRZKeyedArchiverKey</key>"
              "<integer>5</integer></dict></plist>");
    // One capture spans all the silent cases, so a line from any of them fails the comparison with
    // the empty text.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(nullptr, path("one.bin")), nullptr);
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), nullptr), nullptr);
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(CCString::create(""), path("one.bin")), nullptr);
    for (const char* name :
         {"missing.bin", "text.bin", "empty.bin", "other.bin", "array.bin", "number.bin"}) {
        EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), path(name)), nullptr) << name;
    }
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), CCString::create(dir)), nullptr);  // a folder
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Plain text in the entry: deciphers to noise, which is no dictionary.
    writeFile(dir + "/plain.bin", plistWithEntry("plain text in entry"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), path("plain.bin")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: RZKeyedArchiver::unarchiveFromFile no dic found\n");

    // Two characters without "=": the decoder's messages, then the log line.
    writeFile(dir + "/short.bin", plistWithEntry("Zm"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), path("short.bin")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "base64 encoding incomplete: at least 12 bits truncated");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Base64Utils: error decoding"
              "Engine: RZKeyedArchiver::unarchiveFromFile no dic found\n");

    // A top-level array is no dictionary either.
    std::string cipher;
    // Enciphered with the right key, so the text deciphers to valid JSON and only the check for a
    // dictionary can refuse it.
    ASSERT_TRUE(RZEncryptRC4::encryptBytes("[1]", "kTorchLedgerCipherZ", &cipher));
    writeFile(dir + "/toparray.bin", plistWithEntry(cipher));
    testing::internal::CaptureStdout();
    EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), path("toparray.bin")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Engine: RZKeyedArchiver::unarchiveFromFile no dic found\n");
}

// An archive file is a property list from outside like any other: the same guards stand
// before the parser (shared-object bombs, deep chains, keys that are not texts).
TEST_F(ArchiveTest, HostilePropertyListsAreRefusedBeforeParsing) {
    // The binary lists are copied by their iterators because they may hold zero bytes, at which a
    // C string would end. The expanding one sits under the archive's own key, where the reader
    // looks for its entry.
    const std::vector<char> sharedKey = hostile_plists::dictKeyedByChain(26, 2);
    const std::vector<char> deepChain = hostile_plists::chainedArrays(100000, 1);
    const std::vector<char> deepKey = hostile_plists::dictKeyedByChain(100000, 1);
    const std::vector<char> expanding = hostile_plists::dictHoldingChain(kRZKeyedArchiverKey, 22, 2);
    const std::string commented = hostile_plists::nestedArrayXml(300000, "<!--</array>-->");
    const std::pair<const char*, std::string> files[] = {
        {"shared_key.bin", std::string(sharedKey.begin(), sharedKey.end())},
        {"deep_chain.bin", std::string(deepChain.begin(), deepChain.end())},
        {"deep_key.bin", std::string(deepKey.begin(), deepKey.end())},
        {"expanding.bin", std::string(expanding.begin(), expanding.end())},
        {"commented.bin", commented},
    };
    for (const auto& [name, bytes] : files) {
        writeFile(dir + "/" + name, bytes);
        // Null is only half of the result: the call also has to return at all, without exhausting
        // the stack or the memory.
        EXPECT_EQ(RZKeyedArchiver::unarchiveFromFile(key(), path(name)), nullptr) << name;
    }
}

TEST_F(ArchiveTest, SpacesAndLineBreaksInTheCipherTextAreSkipped) {
    std::string cipher;
    ASSERT_TRUE(RZEncryptRC4::encryptBytes("{\"k\":\"v\"}", "kTorchLedgerCipherZ", &cipher));
    std::string spaced;
    for (size_t i = 0; i < cipher.size(); ++i) {
        spaced += cipher[i];
        // A break follows each third character. The positions 2, 5, 8, 11 are even and odd in
        // turn, so line breaks and spaces alternate.
        if (i % 3 == 2) spaced += (i % 2) ? " " : "\n";
    }
    writeFile(dir + "/spaced.bin", plistWithEntry(spaced));
    EXPECT_EQ(dump(RZKeyedArchiver::unarchiveFromFile(key(), path("spaced.bin"))), "{\"k\":s\"v\"}");
}

// Runs through the failures in the order the writer can meet them: arguments, JSON, opening the
// file, writing it. The good file made first is compared at the end, after all of them.
TEST_F(ArchiveTest, WriteFailuresLeaveTheOldFileWhole) {
    CCDictionary* root = CCDictionary::create();
    root->setObject(RZNumber::create(1), "a");
    ASSERT_TRUE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), path("save.bin")));
    const std::string original = readFile(dir + "/save.bin");

    testing::internal::CaptureStdout();
    // Four characters long, but the key is used as a C string and so counts as empty.
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(root, CCString::create(std::string("\0key", 4)),
                                                          path("save.bin")));  // empty up to its zero
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), nullptr));
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(nullptr, key(), path("save.bin")));
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(root, nullptr, path("save.bin")));
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(root, CCString::create(""), path("save.bin")));
    const std::string paramLine = "Engine: RZKeyedArchiver::archiveDictionarytoFile param can't be NULL\n";
    // Five refused calls, five equal lines: the empty keys get the same message as the null
    // arguments.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              paramLine + paramLine + paramLine + paramLine + paramLine);

    // A tree the coder cannot walk (a cycle) fails the archive.
    CCDictionary* cyclic = CCDictionary::create();
    cyclic->setObject(cyclic, "self");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(cyclic, key(), path("save.bin")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Engine: Json encode error\n");
    // The dictionary retains itself, so without this its reference count would never reach zero.
    cyclic->removeAllObjects();

    // A non-finite number is refused by the writer.
    CCDictionary* nan = CCDictionary::create();
    // JSON has no form for NaN; written anyway, it would make a file that cannot be read back.
    nan->setObject(RZNumber::create(std::numeric_limits<double>::quiet_NaN()), "n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(nan, key(), path("save.bin")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Engine: Json encode error\n");

    // The file cannot be written: no such folder, or the target is a folder.
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), path("no/such/folder/save.bin")));
    // This folder stays until the end and is the second of the two names counted there.
    ASSERT_EQ(mkdir((dir + "/taken").c_str(), 0755), 0);
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), path("taken")));

    // The disk fills up halfway: the write fails, the old file stays, no temporary is left.
    CCDictionary* big = CCDictionary::create();
    // With its key and braces the JSON is 20010 bytes, which Base64 makes 26680, far above the
    // limit of 4096 set below.
    big->setObject(CCString::create(std::string(20000, 'x')), "big");
    struct rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error, much as it would on a full disk.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = RZKeyedArchiver::archiveDictionarytoFile(big, key(), path("save.bin"));
    // The limit and the signal are restored before the result is checked, since the limit applies
    // to every file the process writes, including a test report.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);

    EXPECT_EQ(readFile(dir + "/save.bin"), original);
    const std::string listing = runTool("decode " + shellQuoted(dir + "/save.bin") + " kTorchLedgerCipherZ");
    EXPECT_EQ(unhex(listing), "{\"a\":1}");
    // The -A option lists hidden names too, so a temporary file with a leading dot would also be
    // counted.
    EXPECT_EQ(std::system(("test $(ls -A " + shellQuoted(dir) + " | wc -l) -eq 2").c_str()), 0)
        << "only save.bin and taken remain";
}

// Dropping every entry is not a failure: the file holds "{}" and reads back as an empty
// dictionary, which callers can tell from the null of a failed read.
TEST_F(ArchiveTest, UnsupportedValuesOnlyStoreAnEmptyObject) {
    CCDictionary* root = CCDictionary::create();
    root->setObject(CCDouble::create(1.0), "d");
    root->setObject(CCSet::create(), "set");
    ASSERT_TRUE(RZKeyedArchiver::archiveDictionarytoFile(root, key(), path("empty.bin")));
    EXPECT_EQ(unhex(runTool("decode " + shellQuoted(dir + "/empty.bin") + " kTorchLedgerCipherZ")), "{}");
    CCDictionary* back = RZKeyedArchiver::unarchiveFromFile(key(), path("empty.bin"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->count(), 0u);
}

// A file its reader would refuse as too large is never written: the old file stays in place
// and readable.
TEST_F(ArchiveTest, ArchiveOverTheReadersSizeIsNotWritten) {
    CCDictionary* small = CCDictionary::create();
    small->setObject(RZNumber::create(1), "a");
    ASSERT_TRUE(RZKeyedArchiver::archiveDictionarytoFile(small, key(), path("big.bin")));

    // Base64 makes four bytes of three: 49 MiB of text is over the 64 MiB read back.
    CCDictionary* big = CCDictionary::create();
    // 48 MiB would already become exactly 64 MiB. 49 MiB is 51,380,224 bytes and becomes about
    // 68.5 million, over the limit of 67,108,864, while the plain text alone would still fit.
    big->setObject(CCString::create(std::string(49u * 1024 * 1024, 'x')), "list");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RZKeyedArchiver::archiveDictionarytoFile(big, key(), path("big.bin")));
    const std::string log = testing::internal::GetCapturedStdout();
    // Only the two fixed parts of the message are looked for, so the rest of its wording is free
    // to change.
    EXPECT_NE(log.find("RZKeyedArchiver::archiveDictionarytoFile(): "), std::string::npos) << log;
    EXPECT_NE(log.find("over the 67108864 bytes read back"), std::string::npos) << log;
    // The small archive was written to the same path, so reading it here shows that the refused
    // write did not replace it.
    EXPECT_EQ(dump(RZKeyedArchiver::unarchiveFromFile(key(), path("big.bin"))), "{\"a\":i:1}");
}

// The archive keys come only from the settings: forgotten, they are empty, never a value of
// the code's own.
TEST(SettingsTest, ArchiveKeysComeOnlyFromTheSettings) {
    // The test support fills in keys for the other tests; this takes them away to show what the
    // code has by itself. An unknown name also answers an empty text.
    RZSettings::resetToDefaults();
    EXPECT_EQ(RZSettings::stringForKey(kRZSettingGameSaveCipherKey), "");
    EXPECT_EQ(RZSettings::stringForKey(kRZSettingAdKitCipherKey), "");
    EXPECT_EQ(RZSettings::stringForKey("unknown"), "");
    RZSettings::setStringForKey(kRZSettingGameSaveCipherKey, "operator key");
    EXPECT_EQ(RZSettings::stringForKey(kRZSettingGameSaveCipherKey), "operator key");
    // Puts the test keys back. Later tests in this program read the save key through the settings
    // and would otherwise work with "operator key", which the Python tool is not given.
    lftest::resetSettings();
    EXPECT_EQ(RZSettings::stringForKey(kRZSettingGameSaveCipherKey), lftest::kSaveKey);
    EXPECT_EQ(RZSettings::stringForKey(kRZSettingAdKitCipherKey), lftest::kAdKitKey);
}

}  // namespace
