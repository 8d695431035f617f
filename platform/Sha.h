#pragma once
// SHA-256 and SHA-512 over OpenSSL's libcrypto, in one call or streamed.
#include <cstddef>
#include <string>
#include <vector>

struct evp_md_ctx_st;

namespace plat {

// One digest in progress; not copyable. The destructor releases it.
class Sha {
 public:
  Sha() = default;
  ~Sha();
  Sha(const Sha&) = delete;
  Sha& operator=(const Sha&) = delete;

  // Starts a digest with "SHA256" or "SHA512" (dropping one in progress). False for another name or when the
  // library fails.
  bool Open(const std::string& alg);
  // Length of the digest in bytes (32 or 64) while open, else 0.
  std::size_t Length() const { return ctx_ ? length_ : 0; }
  // Adds bytes; false when not open or the library fails.
  bool Update(const void* data, std::size_t n);
  // The digest of everything added, and closes it; empty when not open or the library fails.
  std::vector<unsigned char> Finish();

 private:
  void Close();

  evp_md_ctx_st* ctx_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace plat
