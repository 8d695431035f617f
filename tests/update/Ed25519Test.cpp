/*
 * Runs core::Ed25519Verify on signatures whose outcome is known beforehand: RFC vectors, messages
 * signed by OpenSSL, and the Wycheproof cases if their file is present. Inputs kept as hexadecimal
 * text pass through Unhex and then, in nearly all tests, through Verify, which checks the lengths
 * before it hands over bare pointers. Most refusals start from a good signature with one part
 * changed, so the change alone explains the result. Tests pick RFC vectors by index, so the order
 * of that table matters. Two further tests cover the updater's self-test and the kind of changes
 * it has to refuse.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "update/Checks.h"
#include "update/Updater.h"

namespace {

using core::Digest;

// The caller's side of the check: a key of 32 and a signature of 64 bytes, else refused.
bool Verify(const Digest& pk, const Digest& msg, const Digest& sig) {
  // Ed25519Verify gets the key and the signature without a length, so shorter buffers must stop
  // here. Text that Unhex turned down arrives empty and is refused the same way.
  if (pk.size() != 32 || sig.size() != 64) return false;
  return core::Ed25519Verify(pk.data(), msg.data(), msg.size(), sig.data());
}

struct Vector {
  const char* name;
  const char* seed;
  const char* pk;
  const char* msg;
  const char* sig;
};

// RFC 8032 section 7.1.
const Vector kRfc[] = {
    {"TEST 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
     "655141438e7a100b"},
    {"TEST 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"TEST 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
     "c027beceea1ec40a"},
    {"TEST 1024", "f5e5767cf153319517630f226876b86c8160cc583bc013744c6bf255f5cc0ee5",
     "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
     "08b8b2b733424243760fe426a4b54908632110a66c2f6591eabd3345e3e4eb98fa6e264bf09efe12ee50f8f54e9f77b1e355f6c50544e23f"
     "b1433ddf73be84d879de7c0046dc4996d9e773f4bc9efe5738829adb26c81b37c93a1b270b20329d658675fc6ea534e0810a4432826bf58c"
     "941efb65d57a338bbd2e26640f89ffbc1a858efcb8550ee3a5e1998bd177e93a7363c344fe6b199ee5d02e82d522c4feba15452f80288a82"
     "1a579116ec6dad2b3b310da903401aa62100ab5d1a36553e06203b33890cc9b832f79ef80560ccb9a39ce767967ed628c6ad573cb116dbef"
     "efd75499da96bd68a8a97b928a8bbc103b6621fcde2beca1231d206be6cd9ec7aff6f6c94fcd7204ed3455c68c83f4a41da4af2b74ef5c53"
     "f1d8ac70bdcb7ed185ce81bd84359d44254d95629e9855a94a7c1958d1f8ada5d0532ed8a5aa3fb2d17ba70eb6248e594e1a2297acbbb39d"
     "502f1a8c6eb6f1ce22b3de1a1f40cc24554119a831a9aad6079cad88425de6bde1a9187ebb6092cf67bf2b13fd65f27088d78b7e883c8759"
     "d2c4f5c65adb7553878ad575f9fad878e80a0c9ba63bcbcc2732e69485bbc9c90bfbd62481d9089beccf80cfe2df16a2cf65bd92dd597b07"
     "07e0917af48bbb75fed413d238f5555a7a569d80c3414a8d0859dc65a46128bab27af87a71314f318c782b23ebfe808b82b0ce26401d2e22"
     "f04d83d1255dc51addd3b75a2b1ae0784504df543af8969be3ea7082ff7fc9888c144da2af58429ec96031dbcad3dad9af0dcbaaaf268cb8"
     "fcffead94f3c7ca495e056a9b47acdb751fb73e666c6c655ade8297297d07ad1ba5e43f1bca32301651339e22904cc8c42f58c30c04aafdb"
     "038dda0847dd988dcda6f3bfd15c4b4c4525004aa06eeff8ca61783aacec57fb3d1f92b0fe2fd1a85f6724517b65e614ad6808d6f6ee34df"
     "f7310fdc82aebfd904b01e1dc54b2927094b2db68d6f903b68401adebf5a7e08d78ff4ef5d63653a65040cf9bfd4aca7984a74d371459867"
     "80fc0b16ac451649de6188a7dbdf191f64b5fc5e2ab47b57f7f7276cd419c17a3ca8e1b939ae49e488acba6b965610b5480109c8b17b80e1"
     "b7b750dfc7598d5d5011fd2dcc5600a32ef5b52a1ecc820e308aa342721aac0943bf6686b64b2579376504ccc493d97e6aed3fb0f9cd71a4"
     "3dd497f01f17c0e2cb3797aa2a2f256656168e6c496afc5fb93246f6b1116398a346f1a641f3b041e989f7914f90cc2c7fff357876e506b5"
     "0d334ba77c225bc307ba537152f3f1610e4eafe595f6d9d90d11faa933a15ef1369546868a7f3a45a96768d40fd9d03412c091c6315cf4fd"
     "e7cb68606937380db2eaaa707b4c4185c32eddcdd306705e4dc1ffc872eeee475a64dfac86aba41c0618983f8741c5ef68d3a101e8a3b8ca"
     "c60c905c15fc910840b94c00a0b9d0",
     "0aab4c900501b3e24d7cdf4663326a3a87df5e4843b2cbdb67cbf6e460fec350aa5371b1508f9f4528ecea23c436d94b5e8fcd4f681e30a6"
     "ac00a9704a188a03"},
    {"TEST SHA(abc)", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2"
     "a"
     "9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17a"
     "d9bef1177331a704"},
};

// L = 2^252 + 27742317777372353535851937790883648493, little-endian.
const Digest kL = core::Unhex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

// The first operand is a copy, so a caller can go on using its own bytes unchanged.
Digest Cat(Digest a, const Digest& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 32 little-endian bytes of a + b (no overflow for the sums used here).
Digest Add(const Digest& a, const Digest& b) {
  Digest r(32);
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    // The sum is at most 255 + 255 + 1 = 511, so the carry is 0 or 1. For S + L of the first RFC
    // vector, byte 0 is 0x5f + 0xed = 0x14c: 0x4c is stored and 1 goes on to byte 1.
    carry += a[i] + b[i];
    r[i] = static_cast<unsigned char>(carry);
    carry >>= 8;
  }
  return r;
}

TEST(Ed25519, RfcVectorsVerify) {
  for (const Vector& v : kRfc) {
    const Digest pk = core::Unhex(v.pk), msg = core::Unhex(v.msg), sig = core::Unhex(v.sig);
    ASSERT_EQ(pk.size(), 32u) << v.name;
    ASSERT_EQ(sig.size(), 64u) << v.name;
    EXPECT_TRUE(Verify(pk, msg, sig)) << v.name;
  }
  // This vector holds 1023 bytes despite its name. The check shows that the many joined pieces of
  // text are complete.
  EXPECT_EQ(core::Unhex(kRfc[3].msg).size(), 1023u);
}

TEST(Ed25519, RfcVectorsRefuseAnotherMessageOrKey) {
  for (std::size_t i = 0; i < std::size(kRfc); ++i) {
    const Vector& v = kRfc[i];
    const Digest pk = core::Unhex(v.pk), msg = core::Unhex(v.msg), sig = core::Unhex(v.sig);
    // A zero byte at the end must count as part of the message, so the longer text no longer fits
    // the signature.
    EXPECT_FALSE(Verify(pk, Cat(msg, {0}), sig)) << v.name;
    // The next vector's key is a valid one that belongs to another seed; the remainder leads from
    // the last entry back to the first.
    const Digest other = core::Unhex(kRfc[(i + 1) % std::size(kRfc)].pk);
    EXPECT_FALSE(Verify(other, msg, sig)) << v.name;
  }
}

TEST(Ed25519, ScalarNotBelowTheGroupOrderIsRefused) {
  const Digest pk = core::Unhex(kRfc[0].pk);
  const Digest sig = core::Unhex(kRfc[0].sig);
  // A signature is the encoded point R in its first 32 bytes, then the scalar S, little-endian, in
  // the other 32.
  const Digest r(sig.begin(), sig.begin() + 32), s(sig.begin() + 32, sig.end());
  // S + L gives the same point [S]B: only the range check refuses it.
  EXPECT_FALSE(Verify(pk, {}, Cat(r, Add(s, kL))));
  EXPECT_FALSE(Verify(pk, {}, Cat(r, kL)));  // S = L
  Digest high = s;
  // 0x11 still has its upper three bits clear, while 0xff below has them set. A check of those
  // bits alone would let the first one through, so both are tried.
  high[31] = 0x11;  // top byte above 0x10
  EXPECT_FALSE(Verify(pk, {}, Cat(r, high)));
  high[31] = 0xff;
  EXPECT_FALSE(Verify(pk, {}, Cat(r, high)));
  // The untouched halves, joined again, still verify, so the refusals above come from the changed
  // scalar and not from the splitting.
  EXPECT_TRUE(Verify(pk, {}, Cat(r, s)));
}

TEST(Ed25519, KeyThatIsNoCurvePointIsRefused) {
  // y = 2 (and 7) has no x with -x^2 + y^2 = 1 + d x^2 y^2.
  Digest pk(32, 0);
  const Digest sig = core::Unhex(kRfc[0].sig);
  for (unsigned char y : {2, 7}) {
    pk[0] = y;
    EXPECT_FALSE(Verify(pk, {}, sig)) << int(y);
    // The top bit of the last byte holds the sign of x and is no part of y, so y stays the same
    // and still has no x.
    pk[31] = 0x80;
    EXPECT_FALSE(Verify(pk, {}, sig)) << int(y) << " with the sign bit";
    pk[31] = 0;
  }
}

// OpenSSL's Ed25519 as the reference signer.
struct Signer {
  Digest pk;
  EVP_PKEY* key = nullptr;
  explicit Signer(const Digest& seed) {
    key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
    // In and out: the room in pk on entry, the bytes written on return.
    std::size_t n = 32;
    pk.resize(32);
    if (!key || EVP_PKEY_get_raw_public_key(key, pk.data(), &n) != 1 || n != 32) pk.clear();
  }
  // The signer owns the key. EVP_PKEY_free accepts null, so a failed construction needs no case of
  // its own.
  ~Signer() { EVP_PKEY_free(key); }
  Digest Sign(const Digest& msg) const {
    Digest sig(64);
    std::size_t n = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest argument has to be null and the message goes in
    // with one call. The first failing step ends the chain, and the result is then an empty
    // signature.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestSign(ctx, sig.data(), &n, msg.data(), msg.size()) == 1 && n == 64;
    EVP_MD_CTX_free(ctx);
    return ok ? sig : Digest{};
  }
};

TEST(Ed25519, OpenSslSignaturesVerifyAndSingleBitFlipsAreRefused) {
  // A fixed start makes each run use the same messages and bits, so a failure can be repeated. It
  // must not be zero, since the shifts and XORs below would then give zero for good.
  std::uint32_t rnd = 0x9e3779b9u;
  auto next = [&rnd] {
    rnd ^= rnd << 13;
    rnd ^= rnd >> 17;
    rnd ^= rnd << 5;
    return rnd;
  };
  // The verifier hashes R, the key and the message with SHA-512, so 64 bytes come before the
  // message. A 64-byte message thus fills one 128-byte block exactly, with 63 and 65 on either
  // side of that border.
  const std::size_t lengths[] = {0, 1, 2, 31, 32, 63, 64, 65, 111, 112, 127, 128, 129, 255, 256, 500, 999, 1000};
  for (int s = 0; s < 3; ++s) {
    Digest seed(32);
    // The factor 77 sets the seeds apart: their first bytes are 1, 78 and 155. Larger sums wrap at
    // 256.
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<unsigned char>(s * 77 + i * 13 + 1);
    const Signer signer(seed);
    ASSERT_EQ(signer.pk.size(), 32u);
    for (std::size_t len : lengths) {
      Digest msg(len);
      for (auto& b : msg) b = static_cast<unsigned char>(next());
      const Digest sig = signer.Sign(msg);
      ASSERT_EQ(sig.size(), 64u);
      SCOPED_TRACE("seed " + std::to_string(s) + ", message of " + std::to_string(len) + " bytes");
      EXPECT_TRUE(Verify(signer.pk, msg, sig));
      // The empty message has no bit to flip, and the remainder by zero below would be undefined.
      if (len) {
        Digest m = msg;
        const std::uint32_t bit = next() % (len * 8);
        // Bit 13, for example, is bit 5 of byte 1, so the mask is 0x20.
        m[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        EXPECT_FALSE(Verify(signer.pk, m, sig)) << "message bit " << bit;
      }
      Digest g = sig;
      // 512 is the 64 signature bytes in bits, so R and S can both be hit; the key below has 256.
      const std::uint32_t sbit = next() % 512;
      g[sbit / 8] ^= static_cast<unsigned char>(1u << (sbit % 8));
      EXPECT_FALSE(Verify(signer.pk, msg, g)) << "signature bit " << sbit;
      Digest k = signer.pk;
      const std::uint32_t kbit = next() % 256;
      k[kbit / 8] ^= static_cast<unsigned char>(1u << (kbit % 8));
      EXPECT_FALSE(Verify(k, msg, sig)) << "key bit " << kbit;
    }
  }
}

// The Wycheproof vectors, read where the shared test data lies beside the source tree.
std::string WycheproofPath() {
  return (std::filesystem::path(OVRN_SOURCE_DIR) / "../shared/testdata/wycheproof/ed25519_test.json")
      .lexically_normal()
      .string();
}

TEST(Ed25519, EveryWycheproofCaseGivesItsExpectedResult) {
  const std::string path = WycheproofPath();
  // The data lies outside the source tree, so its absence skips the test, whereas a file that is
  // there but cannot be read or parsed fails it.
  if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << "Wycheproof vectors not found at " << path;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  net::Json doc;
  ASSERT_TRUE(net::Json::Parse(text.str(), doc)) << path;
  int cases = 0;
  for (const net::Json& group : doc["testGroups"].items) {
    const Digest pk = core::Unhex(group["publicKey"]["pk"].str());
    for (const net::Json& t : group["tests"].items) {
      ++cases;
      // Any result other than "valid" counts as a refusal.
      const bool want = t["result"].str() == "valid";
      const Digest msg = core::Unhex(t["msg"].str()), sig = core::Unhex(t["sig"].str());
      EXPECT_EQ(Verify(pk, msg, sig), want)
          << "tcId " << net::JsonInt<int>(t["tcId"]) << " (" << t["comment"].str() << ")";
    }
  }
  // Loops that found no groups or tests would pass without checking anything. The count is
  // therefore held against the number the file states and against a fixed one, which also reveals
  // an exchanged file.
  EXPECT_EQ(cases, net::JsonInt<int>(doc["numberOfTests"]));
  EXPECT_EQ(cases, 151);
}

// Each test runs in its own process under ctest, so here the curve constants are made by racing first calls.
TEST(Ed25519, ConcurrentFirstCallsAllVerify) {
  // Decoded before the threads start, so that they share these values for reading only and their
  // first common work is the verification.
  const Digest pk = core::Unhex(kRfc[1].pk), msg = core::Unhex(kRfc[1].msg), sig = core::Unhex(kRfc[1].sig);
  std::atomic<bool> go{false};
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      // Threads just count successes in an atomic; the one expectation runs after all have been
      // joined.
      if (core::Ed25519Verify(pk.data(), msg.data(), msg.size(), sig.data())) ++good;
    });
  // The threads spin until this is set, so their calls start close together. It has to come before
  // the joins, which would otherwise wait forever.
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 8);
}

TEST(Updater, SelfTestPasses) {
  core::Updater upd;
  EXPECT_TRUE(upd.SelfTest());
}

TEST(Updater, SelfTestVectorsRefuseTheChangedMessageAndTheFlippedBit) {
  const Digest pk = core::Unhex(kRfc[0].pk);
  Digest sig = core::Unhex(kRfc[0].sig);
  EXPECT_FALSE(Verify(pk, {'x'}, sig));
  // The last byte goes from 0x0b to 0x0a, so S stays below the group order: the signature equation
  // has to refuse it, not the range check.
  sig[63] ^= 1;
  EXPECT_FALSE(Verify(pk, {}, sig));
}

}  // namespace
