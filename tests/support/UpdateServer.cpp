/*
 * Builds an update's file list and its matching signature file as JSON text, then registers both
 * with the loopback server. A test gives path and content pairs to ListJson, passes that exact
 * string to SigJson and hands both results to Publish. The digest and signature cover the list's
 * raw bytes, so even a changed space after signing makes them disagree. A failed key or signing
 * step yields an empty hex string, not an error.
 */
#include "tests/support/UpdateServer.h"

#include <openssl/evp.h>

#include <cstdio>

#include "core/Json.h"

namespace test {

// Exactly 32 characters, the length Key insists on; with any other length the public key and
// signature come out empty.
const char kUpdateSeed[] = "ovrn-update-test-key-seed-000001";

namespace {

std::string Hex(const unsigned char* p, std::size_t n) {
  std::string s;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

// The caller owns the returned key and must free it; null means a seed of the wrong length or a
// failure in OpenSSL.
EVP_PKEY* Key(const std::string& seed) {
  if (seed.size() != 32) return nullptr;
  return EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed.data()),
                                      32);
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
  return Hex(d, n);
}

std::string PublicKeyHex(const std::string& seed) {
  EVP_PKEY* k = Key(seed);
  unsigned char pub[32];
  std::size_t n = sizeof pub;
  const bool ok = k && EVP_PKEY_get_raw_public_key(k, pub, &n) == 1 && n == 32;
  EVP_PKEY_free(k);
  return ok ? Hex(pub, 32) : "";
}

std::string SignHex(const std::string& seed, const std::string& msg) {
  EVP_PKEY* k = Key(seed);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char sig[64];
  std::size_t n = sizeof sig;
  // Ed25519 hashes internally, so no digest is named and the message goes in with one call. n
  // enters as the buffer's size and leaves as the signature's length.
  const bool ok = k && ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, k) == 1 &&
                  EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(msg.data()), msg.size()) == 1 &&
                  n == 64;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(k);
  return ok ? Hex(sig, 64) : "";
}

std::string ListJson(const std::string& utc, const std::vector<std::pair<std::string, std::string>>& files) {
  std::string s = "{\"signed_utc\": " + net::Json::Quote(utc) + ", \"files\": {";
  bool first = true;
  for (const auto& [path, bytes] : files) {
    if (!first) s += ", ";
    first = false;
    s += net::Json::Quote(path) + ": [" + std::to_string(bytes.size()) + ", \"" + Sha256Hex(bytes) + "\"]";
  }
  return s + "}}";
}

std::string SigJson(const std::string& list, const std::string& seed) {
  return "{\"alg\": \"ed25519\", \"sha256\": \"" + Sha256Hex(list) + "\", \"key\": \"" + PublicKeyHex(seed) +
         "\", \"sig\": \"" + SignHex(seed, list) + "\"}";
}

std::string FilePath(const std::string& rel) { return "/update64/files/" + rel; }

void Publish(HttpServer& server, const std::string& sig, const std::string& list) {
  HttpReply s;
  s.body = sig;
  server.On(FilePath("update/OVW_SIGNED_INDEX.sig"), s);
  HttpReply l;
  l.body = list;
  server.On(FilePath("update/OVW_SIGNED_INDEX.json"), l);
}

}  // namespace test
