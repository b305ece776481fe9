/*
 * Tests the password storage chain: XTEA block ciphering against published vectors, the
 * transformer's encrypt and decrypt operations and their hex form, loading and inspecting the
 * program key file, and stored forms that must keep reading back. The transformer is reached
 * through transform, which hands it an operation name and a value as one pair.
 */
#include "support/passwordTransform.h"

#include "support/hexText.h"
#include "support/passwordCipher.h"
#include "support/programKey.h"
#include "support/xtea.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wraps the pair call so that each test names only the operation and the value.
std::string transform(const std::string& operation, const std::string& value) {
    return (*passwordTransformer)(std::make_pair(operation, value));
}

} // namespace

// Published XTEA test vectors (32 cycles, big-endian words).
TEST(xtea, publishedVectors) {
    struct vector {
        std::uint32_t key[4];
        std::uint32_t plain[2];
        std::uint32_t cipher[2];
    };
    const vector vectors[] = {
        {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
         {0x41424344, 0x45464748},
         {0x497DF3D0, 0x72612CB5}},
        {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
         {0x41414141, 0x41414141},
         {0xE78F2D13, 0x744341D8}},
        {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
         {0x5A5B6E27, 0x8948D77F},
         {0x41414141, 0x41414141}},
        {{0x00000000, 0x00000000, 0x00000000, 0x00000000},
         {0x41424344, 0x45464748},
         {0xA0390589, 0xF8B8EFA5}},
        {{0x00000000, 0x00000000, 0x00000000, 0x00000000},
         {0x41414141, 0x41414141},
         {0xED23375A, 0x821A8C2D}},
        {{0x00000000, 0x00000000, 0x00000000, 0x00000000},
         {0x70E1225D, 0x6E4E7655},
         {0x41414141, 0x41414141}},
    };
    // Each vector is enciphered with 32 cycles and must match, then deciphered in place back to
    // the plain block.
    for (const vector& v : vectors) {
        std::uint32_t block[2] = {v.plain[0], v.plain[1]};
        xteaEncipher(32, block, v.key);
        EXPECT_EQ(block[0], v.cipher[0]);
        EXPECT_EQ(block[1], v.cipher[1]);
        xteaDecipher(32, block, v.key);
        EXPECT_EQ(block[0], v.plain[0]);
        EXPECT_EQ(block[1], v.plain[1]);
    }
}

TEST(passwordTransform, roundTripOfEveryLengthAndOfZeroBytes) {
    for (std::size_t length = 0; length <= 17; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>('a' + i);
        }
        for (const std::string& value :
             {text, std::string(length, '\0'), std::string(length, '\xff')}) {
            std::string stored = transform("encrypt-password", value);
            // One header byte plus the text is padded to whole 8-byte blocks, each byte written as
            // two hex digits: 7 characters make 8 bytes, one block, 16 digits; 8 characters make 9
            // bytes, two blocks, 32 digits.
            EXPECT_EQ(stored.size(), 16 * ((length + 1 + 7) / 8)) << "length " << length;
            EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
            EXPECT_EQ(transform("decrypt-password", stored), value) << "length " << length;
        }
    }
    EXPECT_EQ(transform("encrypt-password", "").size(), 16u);
    EXPECT_EQ(transform("encrypt-password", "1234567").size(), 16u);
    EXPECT_EQ(transform("encrypt-password", "12345678").size(), 32u);
}

TEST(passwordTransform, hexRules) {
    EXPECT_EQ(hexEncode(std::string("\x00\x0f\xa5\xff", 4)), "000FA5FF");
    EXPECT_EQ(hexDecode("0fA5"), std::string("\x00\xa5", 2)) << "lower-case digits count as 0";
    EXPECT_EQ(hexDecode("ABC"), std::string("\xab")) << "an odd last digit is ignored";

    std::string stored = transform("encrypt-password", "secret");
    std::string lower = stored;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The letters among the stored digits decode as zero once lower-cased, so the decrypted text
    // no longer matches.
    EXPECT_NE(transform("decrypt-password", lower), "secret");
    // A trailing odd digit is dropped before decryption, so appending one leaves the result
    // unchanged.
    EXPECT_EQ(transform("decrypt-password", stored + "7"), "secret");
}

TEST(passwordTransform, shortStoredValuesAndOtherOperations) {
    // Stored texts that decode to no whole byte give an empty result.
    EXPECT_EQ(transform("decrypt-password", ""), "");
    EXPECT_EQ(transform("decrypt-password", "A"), "");
    EXPECT_EQ(transform("decrypt-password", "4142").size(), 1u) << "one byte: header only, no text";
    // Operation names must match exactly, case included; an unknown or empty name returns the
    // value untouched.
    EXPECT_EQ(transform("Encrypt-Password", "value"), "value");
    EXPECT_EQ(transform("", "value"), "value");
}

// No hexadecimal text may crash the decryption or make it throw.
TEST(passwordTransform, anyStoredTextDecrypts) {
    // A fixed seed makes every run try the same texts; the digit set mixes lower-case, non-hex
    // letters, a space and a newline.
    std::mt19937 random(1213);
    const char digits[] = "0123456789ABCDEFabcdefxyz \n";
    for (int round = 0; round < 300000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) {
            c = digits[random() % (sizeof digits - 1)];
        }
        std::string plain = transform("decrypt-password", text);
        // Two hex digits make one byte, so the result must be no longer than half the stored text.
        EXPECT_LE(plain.size(), text.size() / 2);
    }
}

class programKeyFile : public testing::Test {
protected:
    // The process id in the name keeps concurrent test processes from sharing one file; TearDown
    // removes it after each test.
    std::string path = testing::TempDir() + "password-" + std::to_string(::getpid()) + ".key";
    void TearDown() override { std::remove(path.c_str()); }
    void write(const std::string& content) { std::ofstream(path, std::ios::binary) << content; }
    // Loads the key and hex-encodes its 16 bytes, so tests compare keys as upper-case text.
    std::string loaded() {
        programKey key = loadProgramKey(path);
        return hexEncode(std::string(reinterpret_cast<char*>(key.bytes), 16));
    }
    std::string builtIn() {
        programKey key = defaultProgramKey();
        return hexEncode(std::string(reinterpret_cast<char*>(key.bytes), 16));
    }
};

TEST_F(programKeyFile, wellFormedFileGivesItsKey) {
    // The loader accepts lower-case digits and a trailing newline.
    write("00112233445566778899aabbccddeeff\n");
    EXPECT_EQ(loaded(), "00112233445566778899AABBCCDDEEFF");
}

TEST_F(programKeyFile, missingOrMalformedFileGivesTheDefaultWhole) {
    EXPECT_EQ(loaded(), builtIn()) << "no file";
    // Empty, too short, too long, a non-hex digit and an inner space each fall back to the whole
    // built-in key, not a partly read one.
    for (const char* content :
         {"", "0011", "00112233445566778899AABBCCDDEEFF00", "00112233445566778899AABBCCDDEEFG",
          "0011223344556677 8899AABBCCDDEEFF"}) {
        write(content);
        EXPECT_EQ(loaded(), builtIn()) << "file: " << content;
    }
}

TEST(passwordCipher, keyChangesTheStoredForm) {
    const unsigned char zeros[16] = {};
    // Only the first byte differs between the two keys, which is enough to change the stored form
    // and to make the other key's decrypt fail.
    const unsigned char ones[16] = {1};
    passwordCipher a(zeros), b(ones);
    EXPECT_NE(a.encrypt("secret"), b.encrypt("secret"));
    EXPECT_NE(b.decrypt(a.encrypt("secret")), "secret");
    EXPECT_EQ(a.decrypt(a.encrypt("secret")), "secret");
}

// The stored form is a file format: texts stored by earlier versions must still read. The
// expected values were computed once, outside this code base, from the published XTEA definition
// and the stored layout (header byte, text, zero padding, upper-case hex).
TEST(passwordCipher, storedFormKnownAnswers) {
    struct knownAnswer {
        const char* key; // nullptr: the built-in key
        std::string text;
        const char* stored;
    };
    const knownAnswer answers[] = {
        {"00112233445566778899AABBCCDDEEFF", "", "AED866B64A8115F8"},
        {"00112233445566778899AABBCCDDEEFF", "1234567", "C57D5F30447F52EA"},
        {"00112233445566778899AABBCCDDEEFF", "s3cret pass", "B7801F8F6D4B80B3CDC08DB428D68D81"},
        {"00112233445566778899AABBCCDDEEFF", std::string("ab\0cd\xff", 6), "742DBDCB76E09C9B"},
        {nullptr, "", "753235281F49A3F0"},
        {nullptr, "1234567", "811E1F74DFF43B71"},
        {nullptr, "s3cret pass", "ED9CE42767BAC6FF226A138359A1EBAB"},
        {nullptr, std::string("ab\0cd\xff", 6), "82981011A756E228"},
    };
    // A null key keeps the built-in key; otherwise the 16 decoded bytes overwrite it. Stored
    // lengths follow the block rule: "s3cret pass" has 11 characters, 12 bytes with the header,
    // two blocks, 32 digits.
    for (const knownAnswer& a : answers) {
        programKey key = defaultProgramKey();
        if (a.key != nullptr) {
            std::string bytes = hexDecode(a.key);
            std::copy(bytes.begin(), bytes.end(), key.bytes);
        }
        passwordCipher cipher(key.bytes);
        const char* keyName = a.key ? a.key : "built-in";
        EXPECT_EQ(hexEncode(cipher.encrypt(a.text)), a.stored) << keyName << " " << a.text;
        EXPECT_EQ(cipher.decrypt(hexDecode(a.stored)), a.text) << keyName << " " << a.stored;
    }
}

TEST_F(programKeyFile, inspectionTellsWhetherTheKeyIsProtectedAndUsed) {
    struct inspectionCase {
        const char* content;
        mode_t mode;
        bool exposed;
        const char* unusable;
    };
    const char* const good = "00112233445566778899aabbccddeeff\n";
    const char* const wrongLength = "it does not hold exactly 32 hexadecimal digits";
    // A mode counts as exposed when group or others may read or write; execute bits alone, as in
    // 0611, do not. A malformed key is reported unusable whatever its mode.
    const inspectionCase cases[] = {
        {good, 0600, false, ""},
        {good, 0400, false, ""},
        {good, 0700, false, ""},
        {good, 0640, true, ""},
        {good, 0620, true, ""},
        {good, 0604, true, ""},
        {good, 0602, true, ""},
        {good, 0611, false, ""},
        {"0011", 0600, false, wrongLength},
        {"00112233445566778899AABBCCDDEEFG", 0666, true, wrongLength},
    };
    // Before the file exists, inspection reports it absent.
    EXPECT_FALSE(inspectProgramKeyFile(path).present);
    for (const inspectionCase& c : cases) {
        write(c.content);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        programKeyFileState state = inspectProgramKeyFile(path);
        EXPECT_TRUE(state.present);
        EXPECT_EQ(state.exposed, c.exposed) << c.content << std::oct << " mode " << c.mode;
        EXPECT_EQ(state.unusable, c.unusable) << c.content << std::oct << " mode " << c.mode;
    }
    // Changing the owner needs root, so this case runs only then; a file owned by another user
    // counts as exposed even with mode 0600.
    if (geteuid() == 0) {
        write(good);
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        EXPECT_TRUE(inspectProgramKeyFile(path).exposed) << "another user owns it";
    }
    std::remove(path.c_str());
    // A directory at the path counts as present but unreadable, and the reason carries the
    // system's error text.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    programKeyFileState folder = inspectProgramKeyFile(path);
    EXPECT_TRUE(folder.present);
    EXPECT_EQ(folder.unusable, "it cannot be read (Is a directory)");
    rmdir(path.c_str());
}
