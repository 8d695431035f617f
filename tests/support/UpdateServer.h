#pragma once
// A signed update served by the loopback HTTP server, for the self-updater's tests.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/HttpServer.h"

namespace test {

// The seed of the tests' signing key; test builds trust its public key.
extern const char kUpdateSeed[];

std::string Sha256Hex(const std::string& bytes);
// The Ed25519 public key of a 32-byte seed, as 64 lower-case hexadecimal digits.
std::string PublicKeyHex(const std::string& seed);
// The Ed25519 signature of msg under the seed's key, as 128 lower-case hexadecimal digits.
std::string SignHex(const std::string& seed, const std::string& msg);

// A file list: {"signed_utc": utc, "files": {path: [size, sha256], ...}} with each file's size and digest.
std::string ListJson(const std::string& utc, const std::vector<std::pair<std::string, std::string>>& files);
// The signature file of a list, signed with seed.
std::string SigJson(const std::string& list, const std::string& seed = kUpdateSeed);

// The address path of a file below the files root ("/update64/files/" + rel, rel already encoded).
std::string FilePath(const std::string& rel);
// Serves the signature file and the list below the files root.
void Publish(HttpServer& server, const std::string& sig, const std::string& list);

}  // namespace test
