#pragma once
// The steady clock the session runs its waits and timers on. It runs at real speed unless a
// test speeds it up, stops it or steps it forward.

#include <chrono>
#include <mutex>

namespace net {

class Clock {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Ms = std::chrono::milliseconds;

  Time Now() const {
    std::lock_guard<std::mutex> lock(mu_);
    return NowLocked();
  }

  // Rate of the clock from now on: 1 real time, 100 a hundred times faster, 0 stopped.
  void SetScale(double scale) {
    std::lock_guard<std::mutex> lock(mu_);
    base_ = NowLocked();
    realBase_ = std::chrono::steady_clock::now();
    scale_ = scale < 0 ? 0 : scale;
  }

  // Moves the clock forward at once.
  void Advance(Ms d) {
    std::lock_guard<std::mutex> lock(mu_);
    base_ += d;
  }

 private:
  Time NowLocked() const {
    auto real = std::chrono::steady_clock::now();
    if (scale_ == 1) return base_ + (real - realBase_);
    auto ran = std::chrono::duration<double, std::nano>(real - realBase_) * scale_;
    return base_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(ran);
  }

  mutable std::mutex mu_;
  Time base_ = std::chrono::steady_clock::now();
  Time realBase_ = base_;
  double scale_ = 1;
};

}  // namespace net
