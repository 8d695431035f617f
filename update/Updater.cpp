#include "update/Updater.h"

namespace core {

bool Updater::Start(const std::string&) {
  std::lock_guard<std::mutex> lock(mutex);
  status = "No update";
  return false;
}

void Updater::Join() {
  if (worker_.joinable()) worker_.join();
}

bool Updater::Relaunch() { return false; }

bool Updater::SelfTest() { return false; }

}  // namespace core
