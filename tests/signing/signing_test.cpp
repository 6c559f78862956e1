// SHA-1, HMAC-SHA1 and the generated AES tables against their published vectors; the database
// signature against vectors computed by two independent implementations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signing/aes_sbox.h"
#include "signing/hash58.h"
#include "signing/sha1.h"

namespace halyard::signing {
namespace {

// Writes the high half of each byte first and uses small letters, the spelling of the expected
// strings: the byte 0xDA becomes "da".
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

// Views the characters as bytes without copying them, so the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha1, PublishedVectors) {
  EXPECT_EQ(Hex(Sha1Of(Bytes(""))), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(Sha1Of(Bytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // This message is 56 bytes long. The padding byte and the 8-byte length no longer fit in the
  // same 64-byte block, which allows at most 55, so a second block made of padding is needed.
  EXPECT_EQ(Hex(Sha1Of(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(Hex(Sha1Of(Bytes("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
                             "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"))),
            "a49b2446a02c645bf419f995b67091253a04a259");
}

// A million 'a' fed in uneven pieces, so that pieces straddle blocks and the padding's edge.
TEST(Sha1, MessageInPieces) {
  const std::string million(1000000, 'a');
  Sha1 sha;
  std::size_t at = 0;
  // The sizes run 1, 8, 15 and so on up to 127 and 134, then fall back to 10 and climb again. Some
  // updates therefore stay inside a block and others span more than two.
  for (std::size_t piece = 1; at < million.size(); piece = piece % 131 + 7) {
    // The last piece is cut to what is left, so the total is exactly a million bytes.
    const std::size_t take = std::min(piece, million.size() - at);
    sha.Update(Bytes(std::string_view(million).substr(at, take)));
    at += take;
  }
  EXPECT_EQ(Hex(sha.Finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // Every length around one block's padding boundary, pieces against one whole update.
  for (std::size_t length = 50; length <= 130; ++length) {
    const std::string_view message = std::string_view(million).substr(0, length);
    Sha1 split;
    split.Update(Bytes(message.substr(0, length / 3)));
    split.Update(Bytes(message.substr(length / 3)));
    EXPECT_EQ(split.Finish(), Sha1Of(Bytes(message))) << length;
  }
}

// The HMAC-SHA1 cases of RFC 2202: short keys, a key of a full block and one longer.
TEST(HmacSha1, PublishedVectors) {
  const std::vector<std::uint8_t> key1(20, 0x0B);
  EXPECT_EQ(Hex(HmacSha1(key1, Bytes("Hi There"))), "b617318655057264e28bc0b6fb378c8ef146be00");
  EXPECT_EQ(Hex(HmacSha1(Bytes("Jefe"), Bytes("what do ya want for nothing?"))),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  const std::vector<std::uint8_t> key3(20, 0xAA);
  const std::vector<std::uint8_t> data3(50, 0xDD);
  EXPECT_EQ(Hex(HmacSha1(key3, data3)), "125d7342b9ac11cd91a39af48aa17b4f63f175d3");
  // A key of 80 bytes is longer than the 64-byte block of SHA-1, so HMAC first replaces it with
  // its 20-byte digest.
  const std::vector<std::uint8_t> key6(80, 0xAA);
  EXPECT_EQ(Hex(HmacSha1(key6, Bytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
            "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

// The first eight values make a wrong table easy to recognise. The digest then covers the entire
// table without listing it here.
TEST(AesSbox, GeneratedTablesAreTheStandardOnes) {
  const auto& s = AesSbox();
  const auto& inverse = AesInverseSbox();
  EXPECT_EQ(Hex(std::span(s).first(8)), "637c777bf26b6fc5");
  EXPECT_EQ(Hex(std::span(inverse).first(8)), "52096ad53036a538");
  EXPECT_EQ(Hex(Sha1Of(s)), "8f22c9ece1331718cbd268a9bbfd2f5e451441e3");
  EXPECT_EQ(Hex(Sha1Of(inverse)), "0c4110bc17d746f018f47b49e0eb0d6590f69939");
}

// One derivation from start to end: the GUID as text, the intermediate material and the final key,
// the last two as hex.
struct KeyVector {
  const char* guid;
  const char* material;
  const char* key;
};

// The material and the key are compared separately, so a failure tells which stage went wrong. The
// second GUID also shows that an 0x prefix and small letters are accepted.
TEST(Hash58, KeyDerivationVectors) {
  const KeyVector vectors[] = {
      {"000A27001A2B3C4D", "63527c0963527c09f230589dc939fe81",
       "ba6daea16d8210c1c5bfedc48cb66393a97c5ac5"},
      {"0x0123456789abcdef", "63522632af442e333957ec4108f4fb00",
       "86d49f9a38638f21d07b5d539205f3f43d818654"},
  };
  for (const auto& v : vectors) {
    const auto guid = ParseGuid(v.guid);
    ASSERT_TRUE(guid) << v.guid;
    EXPECT_EQ(Hex(Hash58KeyMaterial(*guid)), v.material) << v.guid;
    EXPECT_EQ(Hex(DeriveHash58Key(*guid)), v.key) << v.guid;
  }
}

TEST(Hash58, GuidTakesExactlySixteenHexDigits) {
  EXPECT_EQ(ParseGuid("000A27001A2B3C4D"), (Guid{0x00, 0x0A, 0x27, 0x00, 0x1A, 0x2B, 0x3C, 0x4D}));
  // Covers an empty text, a prefix without digits, 15 and 17 digits, a letter past F, a leading
  // space and a prefix that is not 0x.
  for (const char* bad : {"", "0x", "000A27001A2B3C4", "000A27001A2B3C4D0", "000A27001A2B3C4G",
                          " 000A27001A2B3C4D", "0y000A27001A2B3C4D"}) {
    EXPECT_FALSE(ParseGuid(bad)) << bad;
  }
}

// A database that is nothing but its header: the header length and the total length are both 0xF4.
// Numbers are stored little-endian.
std::vector<std::byte> SmallDatabase() {
  std::vector<std::byte> image(0xF4, std::byte{0});
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) image[at + i] = std::byte(value >> (8 * i));
  };
  image[0] = std::byte{'m'};
  image[1] = std::byte{'h'};
  image[2] = std::byte{'b'};
  image[3] = std::byte{'d'};
  put32(0x04, 0xF4);
  put32(0x08, 0xF4);
  put32(0x0C, 1);
  put32(0x10, 0x30);
  // The eight-byte database id at 0x18. It is not zero, so signing has to leave it out of the hash
  // for the result to stay the same when it changes.
  put32(0x18, 0x55667788);
  put32(0x1C, 0x11223344);
  return image;
}

std::span<const std::uint8_t> AsUint8(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(Hash58, SignsTheVectorDatabase) {
  const Hash58Key key = DeriveHash58Key(*ParseGuid("000A27001A2B3C4D"));
  auto image = SmallDatabase();
  ASSERT_FALSE(CarriesHash58(image));
  ASSERT_TRUE(SignHash58(image, key));
  // The signature takes 20 bytes, 0x58 to 0x6B. The digest of the whole image below pins whatever
  // else signing writes.
  EXPECT_EQ(Hex(AsUint8(std::span(image).subspan(0x58, 20))),
            "dd35b597eb0dc14304149c530bdd0f7af807a140");
  EXPECT_EQ(Hex(Sha1Of(AsUint8(image))), "af0adeba303e57d1df714e137c8f927a8c765d24");
  EXPECT_TRUE(CarriesHash58(image));
  EXPECT_TRUE(VerifyHash58(image, key));
}

TEST(Hash58, VerificationFailsForAnyOtherKeyOrByte) {
  const Hash58Key key = DeriveHash58Key(*ParseGuid("000A27001A2B3C4D"));
  auto image = SmallDatabase();
  // The total length in the header stays 0xF4, so the check of byte 0x3FF also shows that the
  // whole buffer is hashed, not just the length the header states.
  image.resize(0x400, std::byte{0x5A});  // a body beyond the header, covered too
  ASSERT_TRUE(SignHash58(image, key));
  EXPECT_FALSE(VerifyHash58(image, DeriveHash58Key(*ParseGuid("000A27001A2B3C4E"))));
  for (const std::size_t at : {std::size_t{0x10}, std::size_t{0x30}, std::size_t{0x6B},
                               std::size_t{0xF3}, std::size_t{0x3FF}}) {
    // Starts from the signed image again for each offset, so exactly one bit differs. The offsets
    // include 0x6B, the last byte of the signature itself, and the last bytes of the header and of
    // the image.
    auto changed = image;
    changed[at] ^= std::byte{1};
    EXPECT_FALSE(VerifyHash58(changed, key)) << at;
  }
  // The database id and the 20 bytes after the scheme are not covered.
  for (const std::size_t at :
       {std::size_t{0x18}, std::size_t{0x1F}, std::size_t{0x32}, std::size_t{0x45}}) {
    // 0x18 and 0x1F are the two ends of the database id, 0x32 and 0x45 those of the 20 uncovered
    // bytes.
    auto changed = image;
    changed[at] ^= std::byte{1};
    EXPECT_TRUE(VerifyHash58(changed, key)) << at;
  }
}

TEST(Hash58, SigningClearsTheOtherSignatureAreas) {
  const Hash58Key key = DeriveHash58Key(*ParseGuid("0123456789ABCDEF"));
  auto image = SmallDatabase();
  for (std::size_t at = 0x32; at < 0xE4; ++at) {
    // Fills 0x32 to 0x45, 0x70 to 0x9F and 0xAB to 0xE3, and leaves the bytes between them at
    // zero. Signing must give the same image as for a database that had zeros there from the
    // start.
    if (at < 0x46 || (at >= 0x70 && at < 0xA0) || at >= 0xAB) image[at] = std::byte{0xEE};
  }
  ASSERT_TRUE(SignHash58(image, key));
  auto expected = SmallDatabase();
  ASSERT_TRUE(SignHash58(expected, key));
  EXPECT_EQ(image, expected);
}

TEST(Hash58, HeaderTooShortForTheFieldIsNeitherSignedNorVerified) {
  const Hash58Key key = DeriveHash58Key(*ParseGuid("000A27001A2B3C4D"));
  auto image = SmallDatabase();
  // Changes the low byte of the header length from 0xF4 to 0x68. The signature would end at 0x6C,
  // four bytes beyond such a header.
  image[4] = std::byte{0x68};  // the header ends before the field does
  const auto before = image;
  EXPECT_FALSE(SignHash58(image, key));
  // A refused signing must leave the image as it was, with no area cleared.
  EXPECT_EQ(image, before);
  EXPECT_FALSE(VerifyHash58(image, key));
  EXPECT_FALSE(CarriesHash58(image));
  // Long enough for the field, but without the mhbd tag at the start.
  std::vector<std::byte> notDatabase(0x100, std::byte{0});
  EXPECT_FALSE(SignHash58(notDatabase, key));
}

}  // namespace
}  // namespace halyard::signing
