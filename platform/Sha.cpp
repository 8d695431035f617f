/*
 * Hashes bytes through one libcrypto context that Open creates, Update feeds and Finish consumes,
 * so each digest needs its own Open.
 */
#include "platform/Sha.h"

#include <openssl/evp.h>

namespace plat {

Sha::~Sha() { Close(); }

void Sha::Close() {
  if (ctx_) EVP_MD_CTX_free(ctx_);
  ctx_ = nullptr;
  length_ = 0;
}

bool Sha::Open(const std::string& alg) {
  Close();
  const EVP_MD* md = alg == "SHA256" ? EVP_sha256() : alg == "SHA512" ? EVP_sha512() : nullptr;
  if (!md) return false;
  ctx_ = EVP_MD_CTX_new();
  if (!ctx_ || EVP_DigestInit_ex(ctx_, md, nullptr) != 1) {
    Close();
    return false;
  }
  length_ = static_cast<std::size_t>(EVP_MD_get_size(md));
  return true;
}

bool Sha::Update(const void* data, std::size_t n) {
  if (!ctx_) return false;
  return n == 0 || EVP_DigestUpdate(ctx_, data, n) == 1;
}

std::vector<unsigned char> Sha::Finish() {
  std::vector<unsigned char> out;
  if (!ctx_) return out;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // The length must match what Open recorded. Close runs on failure too, so a second Finish
  // returns an empty vector.
  if (EVP_DigestFinal_ex(ctx_, md, &n) == 1 && n == length_) out.assign(md, md + n);
  Close();
  return out;
}

}  // namespace plat
