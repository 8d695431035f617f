#include "update/Updater.h"

#include "platform/Http.h"
#include "update/Checks.h"

namespace core {

namespace {

// RFC 8032 section 7.1, TEST 1 (empty message) and TEST 2 (the one byte 0x72).
constexpr char kTest1Key[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr char kTest1Sig[] =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b";
constexpr char kTest2Key[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr char kTest2Sig[] =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
    "b00d291612bb0c00";

}  // namespace

bool Updater::Start(const std::string&) {
  plat::HttpStartup();  // on the main thread, before any worker fetches
  std::lock_guard<std::mutex> lock(mutex);
  status = "No update";
  return false;
}

void Updater::Join() {
  if (worker_.joinable()) worker_.join();
}

bool Updater::Relaunch() { return false; }

bool Updater::SelfTest() {
  const Digest key1 = Unhex(kTest1Key), sig1 = Unhex(kTest1Sig);
  const Digest key2 = Unhex(kTest2Key), sig2 = Unhex(kTest2Sig);
  if (key1.size() != 32 || sig1.size() != 64 || key2.size() != 32 || sig2.size() != 64) return false;

  const unsigned char msg2 = 0x72;
  const bool good =
      Ed25519Verify(key1.data(), nullptr, 0, sig1.data()) && Ed25519Verify(key2.data(), &msg2, 1, sig2.data());

  const unsigned char changed = 'x';
  const bool changedPasses = Ed25519Verify(key1.data(), &changed, 1, sig1.data());
  Digest flipped = sig1;
  flipped[63] ^= 1;  // a bit of S
  const bool flippedPasses = Ed25519Verify(key1.data(), nullptr, 0, flipped.data());

  return good && !changedPasses && !flippedPasses;
}

}  // namespace core
