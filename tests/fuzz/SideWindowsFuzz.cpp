// The side-window slot reader over any control-block and picture bytes: the first 16448 bytes are the block (short
// input is padded with zeros), the rest is one picture and then events to push. For every slot: its fields, the
// live test against a tick taken from the input, the position clamp against the block's display size, the opaque
// copy of a live slot's picture when the bytes hold it, and the event ring under pushes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/hud/SideWindows.h"

namespace side = ui::side;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Clamped(const side::Slot& s, std::uint32_t dw, std::uint32_t dh) {
  std::int32_t x = s.x, y = s.y;
  side::Clamp(&x, &y, s.width, dw, dh);
  const std::int64_t hiX = dw > 60 ? std::int64_t{dw} - 60 : 0, hiY = dh > 24 ? std::int64_t{dh} - 24 : 0;
  Check(x <= hiX && y >= 0 && y <= hiY);
  if (60 - std::int64_t{s.width} <= hiX) Check(x >= 60 - std::int64_t{s.width});
  std::int32_t x2 = x, y2 = y;
  side::Clamp(&x2, &y2, s.width, dw, dh);
  Check(x2 == x && y2 == y);
}

void Picture(const side::Slot& s, const std::uint8_t* px, std::size_t size) {
  // The copy buffer's cap holds every live picture.
  const std::uint64_t bytes = std::uint64_t{s.width} * s.height * 4;
  Check(bytes <= std::uint64_t{4096} * 4096 * 4);
  if (bytes > size || bytes > (1u << 20)) return;
  std::vector<std::uint8_t> out(bytes);
  side::Opaque(px, out.data(), bytes / 4);
  for (std::size_t i = 0; i < bytes; i += 4)
    Check(out[i] == px[i + 2] && out[i + 1] == px[i + 1] && out[i + 2] == px[i] && out[i + 3] == 255);
  std::vector<std::uint8_t> inPlace(px, px + bytes);
  side::Opaque(inPlace.data(), inPlace.data(), bytes / 4);
  Check(inPlace == out);
}

void Ring(unsigned char* slot, const std::uint8_t* ev, std::size_t size) {
  for (std::size_t at = 0; at + 13 <= size; at += 13) {
    unsigned char before[side::kSlotBytes];
    std::memcpy(before, slot, sizeof before);
    const std::uint32_t w = side::Load32(slot + side::kWritten), r = side::Load32(slot + side::kRead);
    const std::uint32_t type = 1 + ev[at] % 12;
    std::int32_t x, y;
    std::uint32_t code;
    std::memcpy(&x, ev + at + 1, 4);
    std::memcpy(&y, ev + at + 5, 4);
    std::memcpy(&code, ev + at + 9, 4);
    const bool kept = side::PushEvent(slot, type, x, y, code);
    const std::uint32_t w2 = side::Load32(slot + side::kWritten);
    Check(side::Load32(slot + side::kRead) == r);
    Check(kept == (w - r <= 59));
    if (!kept) {
      Check(std::memcmp(before, slot, sizeof before) == 0);
      continue;
    }
    if (w2 == w) {
      // A merged move: the newest queued move took the position, nothing else changed.
      const std::size_t last = side::kRing + (w - 1) % side::kRingEvents * side::kEventBytes;
      Check(type == side::kMove && w - r >= 5 && side::Load32(slot + last) == side::kMove);
      Check(side::Load32(slot + last + 4) == static_cast<std::uint32_t>(x));
      Check(side::Load32(slot + last + 8) == static_cast<std::uint32_t>(y));
      Check(side::Load32(slot + last + 12) == side::Load32(before + last + 12));
      for (std::size_t b = 0; b < side::kSlotBytes; ++b)
        if (b < last + 4 || b >= last + 12) Check(slot[b] == before[b]);
      continue;
    }
    Check(w2 == w + 1);
    const std::size_t pos = side::kRing + w % side::kRingEvents * side::kEventBytes;
    Check(side::Load32(slot + pos) == type && side::Load32(slot + pos + 12) == code);
    for (std::size_t b = 0; b < side::kSlotBytes; ++b)
      if ((b < pos || b >= pos + side::kEventBytes) && (b < side::kWritten || b >= side::kWritten + 4))
        Check(slot[b] == before[b]);
    // The program reads now and then, as the input says.
    if (ev[at] & 0x80) side::Store32(slot + side::kRead, w2 - (ev[at + 1] % (w2 - r + 1)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Word-aligned like the mapped block.
  std::vector<std::uint32_t> words(side::kBlockBytes / 4, 0);
  unsigned char* block = reinterpret_cast<unsigned char*>(words.data());
  std::memcpy(block, data, size < side::kBlockBytes ? size : side::kBlockBytes);
  const std::uint8_t* rest = size > side::kBlockBytes ? data + side::kBlockBytes : nullptr;
  const std::size_t restSize = rest ? size - side::kBlockBytes : 0;
  const std::uint32_t dw = side::Load32(block + side::kDisplayW), dh = side::Load32(block + side::kDisplayH);
  const std::uint32_t now = side::Load32(block + side::kHeartbeat);
  for (int i = 0; i < side::kSlots; ++i) {
    const side::Slot s = side::ReadSlot(side::SlotAt(block, i));
    const bool live = side::Live(s, now);
    if (live) {
      Check(s.width >= 16 && s.width <= 4096 && s.height >= 16 && s.height <= 4096 && now - s.beat < 4000);
      Picture(s, rest, restSize);
    }
    // A heartbeat 4 s behind never passes, whatever the wrap.
    Check(!side::Live(s, s.beat + 4000) && !side::Live(s, s.beat - 1));
    Clamped(s, dw, dh);
  }
  if (rest) {
    const std::size_t picture = restSize / 2;
    Ring(side::SlotAt(block, rest[0] % side::kSlots), rest + picture, restSize - picture);
  }
  return 0;
}
