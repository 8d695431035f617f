// Ed25519 signature check (RFC 8032 section 5.1.7) on the twisted Edwards curve -x^2 + y^2 = 1 + d x^2 y^2 over
// the field of p = 2^255 - 19.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "update/Checks.h"

namespace core {

namespace {

using i64 = std::int64_t;
using u8 = unsigned char;

// A field element: 16 signed limbs of 16 bits, least significant first.
using Fe = std::array<i64, 16>;
// A point in extended coordinates: x = X/Z, y = Y/Z, x y = T/Z.
struct Pt {
  Fe x, y, z, t;
};

// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr u8 kL[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

// The curve constants, made once: d, 2d, the square root of -1 and the base point B.
struct Curve {
  Fe d{}, d2{}, sqrtm1{};
  Pt base{};
};
Curve g_curve;
std::atomic<int> g_state{0};  // 0 not yet made, 1 ready, 2 failed
std::once_flag g_once;

Fe Small(unsigned v) {
  Fe r{};
  r[0] = v & 0xffff;
  r[1] = v >> 16;
  return r;
}

// Brings every limb back to 16 bits; the carry out of the top limb comes back in as 38 (2^256 = 38 mod p).
void car25519(Fe& o) {
  for (int i = 0; i < 16; ++i) {
    o[i] += 1 << 16;
    const i64 c = o[i] >> 16;
    if (i < 15)
      o[i + 1] += c - 1;
    else
      o[0] += 38 * (c - 1);
    o[i] -= c * 65536;
  }
}

// Swaps p and q when b is 1 and leaves them when b is 0, without a branch on b.
void sel25519(Fe& p, Fe& q, int b) {
  const i64 mask = ~(static_cast<i64>(b) - 1);
  for (int i = 0; i < 16; ++i) {
    const i64 t = mask & (p[i] ^ q[i]);
    p[i] ^= t;
    q[i] ^= t;
  }
}

Fe A(const Fe& a, const Fe& b) {
  Fe o;
  for (int i = 0; i < 16; ++i) o[i] = a[i] + b[i];
  return o;
}

Fe Z(const Fe& a, const Fe& b) {
  Fe o;
  for (int i = 0; i < 16; ++i) o[i] = a[i] - b[i];
  return o;
}

Fe M(const Fe& a, const Fe& b) {
  i64 t[31] = {};
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) t[i + j] += a[i] * b[j];
  for (int i = 0; i < 15; ++i) t[i] += 38 * t[i + 16];  // 2^256 = 38 mod p
  Fe o;
  for (int i = 0; i < 16; ++i) o[i] = t[i];
  car25519(o);
  car25519(o);
  return o;
}

Fe S(const Fe& a) { return M(a, a); }

// a to a power whose binary form is all ones from bit `top` down, but for the bits of `zeros` (below bit 8).
Fe Pow(const Fe& a, int top, unsigned zeros) {
  Fe c = a;
  for (int i = top - 1; i >= 0; --i) {
    c = S(c);
    if (i >= 8 || !((zeros >> i) & 1)) c = M(c, a);
  }
  return c;
}

Fe inv(const Fe& a) { return Pow(a, 254, 0x14); }      // a^(p - 2) = a^(2^255 - 21)
Fe pow2523(const Fe& a) { return Pow(a, 251, 0x02); }  // a^((p - 5) / 8) = a^(2^252 - 3)

// The fully reduced 32-byte little-endian encoding.
void pack25519(u8 out[32], const Fe& n) {
  Fe t = n;
  car25519(t);
  car25519(t);
  car25519(t);
  for (int pass = 0; pass < 2; ++pass) {  // subtract p while the result stays non-negative
    Fe m;
    m[0] = t[0] - 0xffed;
    for (int i = 1; i < 15; ++i) {
      m[i] = t[i] - 0xffff - ((m[i - 1] >> 16) & 1);
      m[i - 1] &= 0xffff;
    }
    m[15] = t[15] - 0x7fff - ((m[14] >> 16) & 1);
    const int borrow = static_cast<int>((m[15] >> 16) & 1);
    m[14] &= 0xffff;
    sel25519(t, m, 1 - borrow);
  }
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = static_cast<u8>(t[i] & 0xff);
    out[2 * i + 1] = static_cast<u8>((t[i] >> 8) & 0xff);
  }
}

// The low 255 bits of 32 little-endian bytes.
Fe unpack25519(const u8 in[32]) {
  Fe o;
  for (int i = 0; i < 16; ++i) o[i] = in[2 * i] + (static_cast<i64>(in[2 * i + 1]) << 8);
  o[15] &= 0x7fff;
  return o;
}

bool neq25519(const Fe& a, const Fe& b) {
  u8 x[32], y[32];
  pack25519(x, a);
  pack25519(y, b);
  return std::memcmp(x, y, 32) != 0;
}

int par25519(const Fe& a) {
  u8 d[32];
  pack25519(d, a);
  return d[0] & 1;
}

// p = p + q (q may be p itself: doubling).
void add(Pt& p, const Pt& q, const Curve& k) {
  const Fe a = M(Z(p.y, p.x), Z(q.y, q.x));
  const Fe b = M(A(p.x, p.y), A(q.x, q.y));
  const Fe c = M(M(p.t, q.t), k.d2);
  const Fe zz = M(p.z, q.z);
  const Fe d = A(zz, zz);
  const Fe e = Z(b, a), f = Z(d, c), g = A(d, c), h = A(b, a);
  p.x = M(e, f);
  p.y = M(h, g);
  p.z = M(g, f);
  p.t = M(e, h);
}

void cswap(Pt& p, Pt& q, int b) {
  sel25519(p.x, q.x, b);
  sel25519(p.y, q.y, b);
  sel25519(p.z, q.z, b);
  sel25519(p.t, q.t, b);
}

// RFC 8032 encoding: y little-endian with the low bit of x in the top bit of the last byte.
void pack(u8 r[32], const Pt& p) {
  const Fe zi = inv(p.z);
  const Fe x = M(p.x, zi), y = M(p.y, zi);
  pack25519(r, y);
  r[31] ^= static_cast<u8>(par25519(x) << 7);
}

// [s]q over all 256 bits of s, from the top bit down.
Pt scalarmult(Pt q, const u8 s[32], const Curve& k) {
  Pt p{Fe{}, Small(1), Small(1), Fe{}};  // the neutral point
  for (int i = 255; i >= 0; --i) {
    const int b = (s[i / 8] >> (i & 7)) & 1;
    cswap(p, q, b);
    add(q, p, k);
    add(p, p, k);
    cswap(p, q, b);
  }
  return p;
}

// Decodes a point as RFC 8032 section 5.1.3 does and negates it; false when the bytes are no curve point.
bool unpackneg(Pt& r, const u8 enc[32], const Curve& k) {
  const Fe one = Small(1);
  r.z = one;
  r.y = unpack25519(enc);
  Fe num = S(r.y);
  Fe den = M(num, k.d);
  num = Z(num, one);  // u = y^2 - 1
  den = A(one, den);  // v = d y^2 + 1

  // x = u v^3 (u v^7)^((p - 5) / 8)
  const Fe den2 = S(den), den4 = S(den2), den6 = M(den4, den2);
  Fe t = pow2523(M(M(den6, num), den));
  t = M(M(M(t, num), den), den);
  r.x = M(t, den);

  if (neq25519(M(S(r.x), den), num)) r.x = M(r.x, k.sqrtm1);
  if (neq25519(M(S(r.x), den), num)) return false;

  if (par25519(r.x) == (enc[31] >> 7)) r.x = Z(Fe{}, r.x);  // the root with the key's sign, negated
  r.t = M(r.x, r.y);
  return true;
}

// r = x mod L, for a 512-bit x given as 64 signed byte-sized digits (destroyed).
void modL(u8 r[32], i64 x[64]) {
  // 2^252 = -(L - 2^252) mod L: fold every digit above the 32nd down.
  for (int i = 63; i >= 32; --i) {
    i64 carry = 0;
    int j = i - 32;
    for (; j < i - 12; ++j) {
      x[j] += carry - 16 * x[i] * kL[j - (i - 32)];
      carry = (x[j] + 128) >> 8;
      x[j] -= carry * 256;
    }
    x[j] += carry;
    x[i] = 0;
  }
  i64 carry = 0;
  for (int j = 0; j < 32; ++j) {
    x[j] += carry - (x[31] >> 4) * kL[j];
    carry = x[j] >> 8;
    x[j] &= 255;
  }
  for (int j = 0; j < 32; ++j) x[j] -= carry * kL[j];
  for (int i = 0; i < 32; ++i) {
    x[i + 1] += x[i] >> 8;
    r[i] = static_cast<u8>(x[i] & 255);
  }
}

void reduce(u8 r[32], const u8 h[64]) {
  i64 x[64];
  for (int i = 0; i < 64; ++i) x[i] = h[i];
  modL(r, x);
}

// S < L, compared from the most significant byte down.
bool BelowL(const u8 s[32]) {
  for (int i = 31; i >= 0; --i) {
    if (s[i] < kL[i]) return true;
    if (s[i] > kL[i]) return false;
  }
  return false;  // S == L
}

void Setup() {
  Curve k;
  k.d = M(Z(Fe{}, Small(121665)), inv(Small(121666)));  // -121665 / 121666
  k.d2 = A(k.d, k.d);
  k.sqrtm1 = Pow(Small(2), 252, 0x04);  // 2^((p - 1) / 4) = 2^(2^253 - 5)

  // B: y = 4/5 with a positive (even) x, decoded from its standard encoding.
  u8 enc[32];
  pack25519(enc, M(Small(4), inv(Small(5))));
  Pt negB;
  if (!unpackneg(negB, enc, k)) {
    g_state.store(2);
    return;
  }
  k.base = negB;
  k.base.x = Z(Fe{}, negB.x);
  k.base.t = Z(Fe{}, negB.t);
  g_curve = k;
  g_state.store(1);
}

}  // namespace

bool Ed25519Verify(const unsigned char* pk, const unsigned char* msg, std::size_t len, const unsigned char* sig) {
  std::call_once(g_once, Setup);
  if (g_state.load() != 1) return false;
  const Curve& k = g_curve;
  if (!BelowL(sig + 32)) return false;
  Pt negA;
  if (!unpackneg(negA, pk, k)) return false;

  // k = SHA-512(R || A || M) mod L
  Digest in(sig, sig + 32);
  in.insert(in.end(), pk, pk + 32);
  if (len) in.insert(in.end(), msg, msg + len);
  const Digest h = Hash("SHA512", in.data(), in.size());
  if (h.size() != 64) return false;
  u8 kk[32];
  reduce(kk, h.data());

  // [S]B + [k](-A) must encode as R.
  Pt p = scalarmult(negA, kk, k);
  const Pt sb = scalarmult(k.base, sig + 32, k);
  add(p, sb, k);
  u8 t[32];
  pack(t, p);
  return std::memcmp(t, sig, 32) == 0;
}

}  // namespace core
