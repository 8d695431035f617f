#pragma once
// The updater's hash and signature checks, private to the updater; declared here for its tests.
#include <cstddef>
#include <string>
#include <vector>

namespace core {

using Digest = std::vector<unsigned char>;

// Digest of `len` bytes with "SHA256" (32 bytes) or "SHA512" (64 bytes); empty when the hash service fails or
// the name is another.
Digest Hash(const std::string& alg, const void* data, std::size_t len);

// Two lower-case hexadecimal digits per byte, high half first.
std::string Hex(const Digest& bytes);

// The file's SHA-256 as 64 lower-case hexadecimal digits, read in blocks of 1 MiB; empty when the file cannot
// be opened or read to its end, or the hash service fails.
std::string FileSha256(const std::string& path);

// The bytes of a hexadecimal text (0-9, a-f, A-F, two digits a byte); empty for an empty or odd-length text or
// any other character.
Digest Unhex(const std::string& text);

// Ed25519 (RFC 8032, no context, no pre-hashing): true when `sig` (64 bytes, R then S) signs the `len` bytes of
// `msg` under the public key `pk` (32 bytes). The caller checks both lengths. Safe to call from several threads.
bool Ed25519Verify(const unsigned char* pk, const unsigned char* msg, std::size_t len, const unsigned char* sig);

}  // namespace core
