/*
 * Stands in for a graphics device without drawing anything. A device call appends a Call to
 * `calls`, then updates the maps of objects or `state`; misuse goes into `errors` as text and the
 * call returns normally, so a test runs on and looks at the list afterwards. Uniforms go to the
 * program in `state`, and a draw checks `state` and stores a copy of it, so programs, geometry and
 * targets must be bound before the calls that use them. Destroyed objects stay in their maps with
 * `alive` cleared, which lets tests inspect them and lets later use be reported.
 */
#include "tests/support/FakeDevice.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace test {
namespace {

double B(bool b) { return b ? 1.0 : 0.0; }
double P(const void* p) { return p ? 1.0 : 0.0; }
double E(rhi::Usage u) { return static_cast<std::uint8_t>(u); }
double E(rhi::Topology t) { return static_cast<std::uint8_t>(t); }

// Whole numbers print without an exponent or decimals, so handles and sizes stay exact in Str():
// 1234567 gives "1234567", where %g would give "1.23457e+06". Fractions get %g's six significant
// digits. The 1e15 limit keeps the cast to long long in range and sends infinity to %g; NaN fails
// the first comparison and goes there too.
std::string Num(double v) {
  char buf[32];
  if (std::floor(v) == v && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Copies the rows of data laid out with `align`-byte row alignment, without the padding.
std::vector<std::uint8_t> Tight(const void* data, int width, int height, int bpp, int align) {
  // An empty size gives an empty vector, so the level is still stored but holds no bytes.
  if (width <= 0 || height <= 0) return {};
  std::size_t row = static_cast<std::size_t>(width) * bpp;
  std::size_t a = align > 0 ? static_cast<std::size_t>(align) : 1;
  // Rounds the row up to the next multiple of the alignment. With width 3, bpp 1 and align 4, row
  // is 3 and stride is (3 + 3) / 4 * 4 = 4, so row 1 is read from byte 4 and written to byte 3. An
  // alignment of 0 or less counts as 1, meaning no padding.
  std::size_t stride = (row + a - 1) / a * a;
  std::vector<std::uint8_t> out(row * height, 0);
  // Null data still yields the full size in zeros, as for a texture allocated without an upload.
  if (!data) return out;
  const auto* src = static_cast<const std::uint8_t*>(data);
  for (int y = 0; y < height; ++y) std::memcpy(&out[row * y], src + stride * y, row);
  return out;
}

}  // namespace

std::string Call::Str() const {
  std::string s = op + "(";
  bool first = true;
  // Puts the comma before each part except the first, so that an empty text or float list leaves
  // no stray comma: a Clear without a colour prints as "Clear(1)".
  auto sep = [&] {
    if (!first) s += ",";
    first = false;
  };
  for (double a : args) sep(), s += Num(a);
  if (!text.empty()) sep(), s += text;
  if (!floats.empty()) {
    sep();
    s += "[";
    for (std::size_t i = 0; i < floats.size(); ++i) s += (i ? "," : "") + Num(floats[i]);
    s += "]";
  }
  return s + ")";
}

// --- Queries

int FakeDevice::Count(std::string_view op) const {
  int n = 0;
  for (const Call& c : calls) n += c.op == op;
  return n;
}

// The pointers lead into `calls`, so they hold only until the next recorded call, which may move
// the vector, or until ResetCalls().
std::vector<const Call*> FakeDevice::Find(std::string_view op) const {
  std::vector<const Call*> out;
  for (const Call& c : calls)
    if (c.op == op) out.push_back(&c);
  return out;
}

const Call* FakeDevice::Last(std::string_view op) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->op == op) return &*it;
  return nullptr;
}

std::vector<std::string> FakeDevice::Ops() const {
  std::vector<std::string> out;
  out.reserve(calls.size());
  for (const Call& c : calls) out.push_back(c.Str());
  return out;
}

// The render state, the scripted answers and the handle counters stay as they are, so a test can
// set up its objects, reset, and then look only at the calls of the code under test. Pointers from
// Find() and Last() are invalid afterwards.
void FakeDevice::ResetCalls() {
  calls.clear();
  draws.clear();
  errors.clear();
}

// Finds destroyed objects as well, since they are not erased; check `alive` to tell them apart.
// Null means the handle was never handed out. A std::map does not move its elements, so the result
// stays valid while more objects are created.
template <class M>
static const typename M::mapped_type* Lookup(const M& m, std::uint32_t h) {
  auto it = m.find(h);
  return it == m.end() ? nullptr : &it->second;
}

const FakeDevice::Buffer* FakeDevice::BufferOf(std::uint32_t h) const { return Lookup(buffers, h); }
const FakeDevice::Geometry* FakeDevice::GeometryOf(std::uint32_t h) const { return Lookup(geometries, h); }
const FakeDevice::Texture* FakeDevice::TextureOf(std::uint32_t h) const { return Lookup(textures, h); }
const FakeDevice::Target* FakeDevice::TargetOf(std::uint32_t h) const { return Lookup(targets, h); }
const FakeDevice::Program* FakeDevice::ProgramOf(std::uint32_t h) const { return Lookup(programs, h); }

const FakeDevice::Program* FakeDevice::ProgramNamed(const std::string& name) const {
  // The map runs in ascending handle order and handles only grow, so the last match is the newest
  // program.
  const Program* found = nullptr;
  for (const auto& [h, p] : programs)
    if (p.name == name) found = &p;
  return found;
}

// Goes from name to location to value. Null therefore covers three cases: an unknown program, a
// name that GetUniform never gave a location, and a location with no value set yet.
const std::vector<float>* FakeDevice::Uniform(std::uint32_t program, const std::string& name) const {
  const Program* p = ProgramOf(program);
  if (!p) return nullptr;
  auto loc = p->locations.find(name);
  if (loc == p->locations.end()) return nullptr;
  auto v = p->values.find(loc->second);
  return v == p->values.end() ? nullptr : &v->second;
}

// Size of a pixel as the caller uploads it, which Tight() needs to find the rows. It can differ
// from the size in video memory, as the 16 bytes for four 32-bit floats show.
int FakeDevice::BytesPerPixel(std::uint8_t format) {
  switch (format) {
    case rhi::kFmtRGBA16F: return 16;  // uploaded as RGBA floats
    case rhi::kFmtR8: return 1;
    case rhi::kFmtR16: return 2;
    case rhi::kFmtDepth24: return 4;
    default: return 4;
  }
}

// --- Helpers

Call& FakeDevice::Record(std::string op, std::vector<double> args) {
  calls.push_back(Call{std::move(op), std::move(args), {}, {}, 0});
  return calls.back();
}

void FakeDevice::Error(const std::string& what) { errors.push_back(what); }

// Returns the buffer only while it is alive; otherwise notes the error under the name of the
// calling operation and returns null. A destroyed handle gives the same message as one that never
// existed.
FakeDevice::Buffer* FakeDevice::LiveBuffer(std::uint32_t h, const char* op) {
  auto it = buffers.find(h);
  if (it == buffers.end() || !it->second.alive) {
    Error(std::string(op) + ": unknown buffer " + std::to_string(h));
    return nullptr;
  }
  return &it->second;
}

FakeDevice::Texture* FakeDevice::LiveTexture(std::uint32_t h, const char* op) {
  auto it = textures.find(h);
  if (it == textures.end() || !it->second.alive) {
    Error(std::string(op) + ": unknown texture " + std::to_string(h));
    return nullptr;
  }
  return &it->second;
}

// Stores the value in the program bound at this moment, as glUniform does, so UseProgram must come
// first. Locations are counted per program, and the same number can mean another uniform after a
// switch.
void FakeDevice::SetUniform(int location, std::vector<float> value, const char* op) {
  if (location < 0) return;  // like OpenGL: location -1 is silently ignored
  auto it = programs.find(state.program);
  if (it == programs.end()) {
    Error(std::string(op) + ": no program in use");
    return;
  }
  it->second.values[location] = std::move(value);
}

// Checks the state a draw depends on, then records the draw even when a check failed. `call`
// refers to an element of `calls`, so nothing here may call Record() before the copy at the end.
void FakeDevice::RecordDraw(const Call& call) {
  if (state.program == 0) Error(call.op + ": no program in use");
  const Geometry* geo = nullptr;
  if (state.geometry != 0) {
    auto it = geometries.find(state.geometry);
    if (it == geometries.end() || !it->second.alive)
      Error(call.op + ": geometry destroyed");
    else
      geo = &it->second;
  }
  // Only the plain Draw works without indices. An indexed draw with no geometry bound ends up here
  // too, because `geo` is still null, and one with a destroyed geometry notes both errors.
  if (call.op != "Draw" && (!geo || geo->index == 0)) Error(call.op + ": no index buffer");
  auto t = targets.find(state.target);
  if (state.target != 0 && t != targets.end() && !t->second.complete)
    Error(call.op + ": drawing into an incomplete target");
  // Both parts are copied, so later state changes leave this record as it was at the draw.
  draws.push_back(DrawRecord{call, state});
}

// --- rhi::Device

const char* FakeDevice::Vendor() {
  // Queries are recorded as well, so they show up in Ops() and Count().
  Record("Vendor", {});
  return vendor.c_str();
}
const char* FakeDevice::Renderer() {
  Record("Renderer", {});
  return renderer.c_str();
}
const char* FakeDevice::Version() {
  Record("Version", {});
  return version.c_str();
}
const rhi::Caps& FakeDevice::GetCaps() {
  Record("GetCaps", {});
  return caps;
}

std::uint32_t FakeDevice::CreateBuffer(std::uint64_t size, const void* data, rhi::Usage usage) {
  std::uint32_t h = nextBuffer_++;
  Buffer& b = buffers[h];
  b.usage = usage;
  // Zero-filled first, so a buffer created without data has its full size and known contents. The
  // copy is skipped for size 0, where data() may be null.
  b.data.assign(static_cast<std::size_t>(size), 0);
  if (data && size) std::memcpy(b.data.data(), data, static_cast<std::size_t>(size));
  Record("CreateBuffer", {double(size), P(data), E(usage)}).result = h;
  return h;
}

void FakeDevice::BufferData(std::uint32_t buffer, std::uint64_t size, const void* data, rhi::Usage usage) {
  // Recorded before the handle is checked, so a rejected call still appears in `calls` beside its
  // entry in `errors`.
  Record("BufferData", {double(buffer), double(size), P(data), E(usage)});
  Buffer* b = LiveBuffer(buffer, "BufferData");
  if (!b) return;
  b->usage = usage;
  // Replaces the whole storage, so the buffer may grow or shrink here; BufferSubData only writes
  // within the current size.
  b->data.assign(static_cast<std::size_t>(size), 0);
  if (data && size) std::memcpy(b->data.data(), data, static_cast<std::size_t>(size));
}

void FakeDevice::BufferSubData(std::uint32_t buffer, std::uint64_t offset, std::uint64_t size, const void* data) {
  Record("BufferSubData", {double(buffer), double(offset), double(size), P(data)});
  Buffer* b = LiveBuffer(buffer, "BufferSubData");
  if (!b) return;
  // Compares without adding offset and size, whose sum could wrap around in 64 bits. For a 16-byte
  // buffer, offset 12 with size 8 fails because 8 > 16 - 12. The first test must stay first, as it
  // keeps the subtraction from going below zero.
  if (offset > b->data.size() || size > b->data.size() - offset) {
    Error("BufferSubData: range " + std::to_string(offset) + "+" + std::to_string(size) + " outside the buffer's " +
          std::to_string(b->data.size()) + " bytes");
    return;
  }
  if (!data) {
    Error("BufferSubData: null data");
    return;
  }
  std::memcpy(b->data.data() + offset, data, static_cast<std::size_t>(size));
}

void FakeDevice::DestroyBuffer(std::uint32_t buffer) {
  Record("DestroyBuffer", {double(buffer)});
  // Destroying handle 0 is allowed and does nothing, as in OpenGL, but the call is still recorded.
  if (buffer == 0) return;
  if (Buffer* b = LiveBuffer(buffer, "DestroyBuffer")) b->alive = false;
}

std::uint32_t FakeDevice::CreateGeometry(const rhi::Attrib* attribs, int attribCount, const rhi::Slot* slots,
                                         int slotCount) {
  std::uint32_t h = nextGeometry_++;
  Geometry& g = geometries[h];
  if (attribs && attribCount > 0) g.attribs.assign(attribs, attribs + attribCount);
  if (slots && slotCount > 0) g.slots.assign(slots, slots + slotCount);
  // One entry per slot, starting at 0 for no buffer. GeometryBuffer relies on these sizes matching
  // `slots` when it writes by index.
  g.buffers.assign(g.slots.size(), 0);
  g.offsets.assign(g.slots.size(), 0);
  // A bad attribute is only noted; the geometry is still created and gets a handle.
  for (const rhi::Attrib& a : g.attribs)
    if (a.slot >= g.slots.size()) Error("CreateGeometry: attribute reads a missing slot");
  Record("CreateGeometry", {double(attribCount), double(slotCount)}).result = h;
  return h;
}

void FakeDevice::GeometryBuffer(std::uint32_t geometry, int slot, std::uint32_t buffer, std::uint32_t offset) {
  Record("GeometryBuffer", {double(geometry), double(slot), double(buffer), double(offset)});
  auto it = geometries.find(geometry);
  if (it == geometries.end() || !it->second.alive) {
    Error("GeometryBuffer: unknown geometry " + std::to_string(geometry));
    return;
  }
  Geometry& g = it->second;
  if (slot < 0 || static_cast<std::size_t>(slot) >= g.slots.size()) {
    Error("GeometryBuffer: slot " + std::to_string(slot) + " outside the geometry");
    return;
  }
  // Called just for the error it may note. The handle is stored either way, so the geometry shows
  // what the code asked for; 0 detaches the slot's buffer.
  if (buffer != 0) LiveBuffer(buffer, "GeometryBuffer");
  g.buffers[slot] = buffer;
  g.offsets[slot] = offset;
}

void FakeDevice::GeometryIndex(std::uint32_t geometry, std::uint32_t buffer) {
  Record("GeometryIndex", {double(geometry), double(buffer)});
  auto it = geometries.find(geometry);
  if (it == geometries.end() || !it->second.alive) {
    Error("GeometryIndex: unknown geometry " + std::to_string(geometry));
    return;
  }
  if (buffer != 0) LiveBuffer(buffer, "GeometryIndex");
  it->second.index = buffer;
}

// Unlike buffers, textures and targets, handle 0 is reported as unknown here. The binding in
// `state` is kept, so a draw that follows without a new BindGeometry notes "geometry destroyed".
void FakeDevice::DestroyGeometry(std::uint32_t geometry) {
  Record("DestroyGeometry", {double(geometry)});
  auto it = geometries.find(geometry);
  if (it == geometries.end() || !it->second.alive) {
    Error("DestroyGeometry: unknown geometry " + std::to_string(geometry));
    return;
  }
  it->second.alive = false;
}

std::uint32_t FakeDevice::CreateTexture(const rhi::TexDesc& d) {
  std::uint32_t h = nextTexture_++;
  Texture& t = textures[h];
  t.desc = d;
  // The caller's pixels may be gone after this call, so the pointer is dropped and the bytes are
  // copied from `d` on the next line.
  t.desc.pixels = nullptr;
  t.levels[0] = Tight(d.pixels, d.width, d.height, BytesPerPixel(d.format), d.align);
  Record("CreateTexture",
         {double(d.width), double(d.height), double(d.format), double(d.minLinear), double(d.magLinear), double(d.mip),
          double(d.wrap), double(d.aniso), double(d.compare), P(d.pixels), double(d.align)})
      .result = h;
  return h;
}

void FakeDevice::UpdateTexture(std::uint32_t texture, int level, int width, int height, const void* pixels, int align) {
  Record("UpdateTexture", {double(texture), double(level), double(width), double(height), P(pixels), double(align)});
  Texture* t = LiveTexture(texture, "UpdateTexture");
  if (!t) return;
  // Uses the format given at creation, so the new pixels must be laid out in it. The level is
  // replaced as a whole, whatever its earlier size.
  t->levels[level] = Tight(pixels, width, height, BytesPerPixel(t->desc.format), align);
  // Only the base level defines the texture's size; uploading a smaller mip level must not change
  // it.
  if (level == 0) {
    t->desc.width = width;
    t->desc.height = height;
  }
}

void FakeDevice::GenerateMips(std::uint32_t texture) {
  Record("GenerateMips", {double(texture)});
  if (Texture* t = LiveTexture(texture, "GenerateMips")) ++t->mipsGenerated;
}

void FakeDevice::DestroyTexture(std::uint32_t texture) {
  Record("DestroyTexture", {double(texture)});
  if (texture == 0) return;
  if (Texture* t = LiveTexture(texture, "DestroyTexture")) t->alive = false;
  // Clears the texture from each unit it is bound to, as OpenGL does for the current context, so
  // later draw records do not show a dead handle.
  for (std::uint32_t& b : state.textures)
    if (b == texture) b = 0;
}

std::uint32_t FakeDevice::NativeTexture(std::uint32_t texture) {
  // The handle doubles as the native name, so tests can compare the two directly.
  Record("NativeTexture", {double(texture)}).result = texture;
  return texture;
}

std::uint32_t FakeDevice::CreateTarget(const rhi::TargetDesc& d) {
  std::uint32_t h = nextTarget_++;
  Target& t = targets[h];
  t.desc = d;
  // Decided once, at creation. TargetComplete and the draw check read this stored answer, so
  // `completeIf` must be set before the target is made.
  t.complete = completeIf ? completeIf(d) : true;
  // A dead texture is noted under CreateTarget, yet the target is still created.
  if (d.colorTex) LiveTexture(d.colorTex, "CreateTarget");
  if (d.depthTex) LiveTexture(d.depthTex, "CreateTarget");
  Record("CreateTarget",
         {double(d.colorTex), double(d.depthTex), double(d.colorRb), double(d.depthRb), double(d.colorFormat),
          double(d.depthFormat), double(d.width), double(d.height), double(d.samples)})
      .result = h;
  return h;
}

bool FakeDevice::TargetComplete(std::uint32_t target) {
  auto it = targets.find(target);
  // Target 0, the default framebuffer, is not in the map and counts as complete. Unknown and
  // destroyed handles get the same answer, with no error noted.
  bool ok = it == targets.end() || !it->second.alive || it->second.complete;
  Record("TargetComplete", {double(target)}).result = B(ok);
  return ok;
}

void FakeDevice::DestroyTarget(std::uint32_t target) {
  Record("DestroyTarget", {double(target)});
  if (target == 0) return;
  auto it = targets.find(target);
  if (it == targets.end() || !it->second.alive) {
    Error("DestroyTarget: unknown target " + std::to_string(target));
    return;
  }
  it->second.alive = false;
  // Falls back to the default framebuffer when the bound target goes, as OpenGL does.
  if (state.target == target) state.target = 0;
}

void FakeDevice::BindTarget(std::uint32_t target) {
  Record("BindTarget", {double(target)});
  if (target != 0) {
    auto it = targets.find(target);
    if (it == targets.end() || !it->second.alive) Error("BindTarget: unknown target " + std::to_string(target));
  }
  // Set even after an error, so CurrentTarget() and the draw records show what the code bound.
  state.target = target;
}

std::uint32_t FakeDevice::CurrentTarget() {
  Record("CurrentTarget", {}).result = state.target;
  return state.target;
}

void FakeDevice::ResolveTarget(std::uint32_t src, std::uint32_t dst, int width, int height, bool color, bool depth) {
  // Only the call is recorded: no handle is checked and no pixels are copied.
  Record("ResolveTarget", {double(src), double(dst), double(width), double(height), B(color), B(depth)});
}

void FakeDevice::ReadPixels(std::uint32_t target, int x, int y, int width, int height, void* out) {
  Record("ReadPixels", {double(target), double(x), double(y), double(width), double(height)});
  if (!out || width <= 0 || height <= 0) return;
  auto* px = static_cast<std::uint8_t*>(out);
  // Zeroed before the callback runs, so `readPixels` may fill in just the pixels a test cares
  // about. The output needs 4 bytes per pixel: 2 by 3 pixels take 24 bytes.
  std::memset(px, 0, static_cast<std::size_t>(width) * height * 4);
  if (readPixels) readPixels(target, x, y, width, height, px);
}

std::uint32_t FakeDevice::CreateProgram(const char* vs, const char* fs, const char* name) {
  std::string n = name ? name : "";
  std::uint32_t h = 0;
  // A scripted failure returns 0 and uses up no handle, so the next program that succeeds gets the
  // number this one would have had. The sources are stored as text and never compiled.
  if (!failPrograms.count(n)) {
    h = nextProgram_++;
    Program& p = programs[h];
    p.vs = vs ? vs : "";
    p.fs = fs ? fs : "";
    p.name = n;
  }
  Call& c = Record("CreateProgram", {});
  c.text = n;
  c.result = h;
  return h;
}

void FakeDevice::UseProgram(std::uint32_t program) {
  Record("UseProgram", {double(program)});
  if (program != 0 && !programs.count(program)) Error("UseProgram: unknown program " + std::to_string(program));
  // There is no call to destroy a program, so a known handle stays usable. An unknown one is still
  // stored here, and SetUniform then finds no program to write to.
  state.program = program;
}

int FakeDevice::GetUniform(std::uint32_t program, const char* name) {
  std::string n = name ? name : "";
  int loc = -1;
  auto it = programs.find(program);
  if (program != 0 && it == programs.end()) Error("GetUniform: unknown program " + std::to_string(program));
  if (it != programs.end() && name && !missingUniforms.count(n)) {
    auto& locs = it->second.locations;
    auto found = locs.find(n);
    // A new name gets the count of names so far: the first is 0, the second 1, and asking again
    // returns the same number. Names in `missingUniforms` get -1 and take up no location. Any
    // other name is accepted, as the shader text is not searched for it.
    loc = found != locs.end() ? found->second : static_cast<int>(locs.size());
    locs.emplace(n, loc);
  }
  Call& c = Record("GetUniform", {double(program)});
  c.text = n;
  c.result = loc;
  return loc;
}

void FakeDevice::SetInt(int location, int value) {
  Record("SetInt", {double(location), double(value)});
  // Uniform values share one float type, so Uniform() gives an int back as a float, while the
  // recorded argument keeps it as a double.
  SetUniform(location, {static_cast<float>(value)}, "SetInt");
}

void FakeDevice::SetFloat(int location, float value) {
  Record("SetFloat", {double(location), double(value)});
  SetUniform(location, {value}, "SetFloat");
}

void FakeDevice::SetVec2(int location, float x, float y) {
  Record("SetVec2", {double(location), double(x), double(y)});
  SetUniform(location, {x, y}, "SetVec2");
}

void FakeDevice::SetVec3(int location, const float* v, int count) {
  Call& c = Record("SetVec3", {double(location), double(count)});
  // `count` is the number of vectors, not floats: count 2 reads 6 floats. With a null pointer or
  // no vectors the list stays empty, and that empty list becomes the uniform's value.
  if (v && count > 0) c.floats.assign(v, v + 3 * count);
  std::vector<float> value = c.floats;
  SetUniform(location, std::move(value), "SetVec3");
}

void FakeDevice::SetVec4(int location, const float* v, int count) {
  Call& c = Record("SetVec4", {double(location), double(count)});
  if (v && count > 0) c.floats.assign(v, v + 4 * count);
  std::vector<float> value = c.floats;
  SetUniform(location, std::move(value), "SetVec4");
}

void FakeDevice::SetMat4(int location, const float* m, int count) {
  Call& c = Record("SetMat4", {double(location), double(count)});
  // 16 floats per matrix, kept in the order they were passed, with no transposing.
  if (m && count > 0) c.floats.assign(m, m + 16 * count);
  std::vector<float> value = c.floats;
  SetUniform(location, std::move(value), "SetMat4");
}

void FakeDevice::BindTexture(int unit, std::uint32_t texture) {
  Record("BindTexture", {double(unit), double(texture)});
  // Must return before the write below, because `state.textures` has exactly 32 entries.
  if (unit < 0 || unit >= 32) {
    Error("BindTexture: unit " + std::to_string(unit) + " outside 0..31");
    return;
  }
  if (texture != 0) LiveTexture(texture, "BindTexture");
  state.textures[static_cast<std::size_t>(unit)] = texture;
}

void FakeDevice::BindGeometry(std::uint32_t geometry) {
  Record("BindGeometry", {double(geometry)});
  if (geometry != 0) {
    auto it = geometries.find(geometry);
    if (it == geometries.end() || !it->second.alive)
      Error("BindGeometry: unknown geometry " + std::to_string(geometry));
  }
  state.geometry = geometry;
}

void FakeDevice::Viewport(int x, int y, int width, int height) {
  Record("Viewport", {double(x), double(y), double(width), double(height)});
  state.viewport = {x, y, width, height};
}

void FakeDevice::GetViewport(int* out4) {
  Record("GetViewport", {});
  // A null output is accepted; the call is then only recorded.
  if (out4)
    for (int i = 0; i < 4; ++i) out4[i] = state.viewport[static_cast<std::size_t>(i)];
}

void FakeDevice::DepthTest(bool on) {
  Record("DepthTest", {B(on)});
  state.depthTest = on;
}
void FakeDevice::DepthWrite(bool on) {
  Record("DepthWrite", {B(on)});
  state.depthWrite = on;
}
void FakeDevice::SetDepthFunc(rhi::DepthFunc func) {
  Record("SetDepthFunc", {double(static_cast<std::uint8_t>(func))});
  state.depthFunc = func;
}
void FakeDevice::BlendEnable(bool on) {
  Record("BlendEnable", {B(on)});
  state.blend = on;
}
void FakeDevice::SetBlendFunc(rhi::BlendFactor src, rhi::BlendFactor dst) {
  Record("SetBlendFunc", {double(static_cast<std::uint8_t>(src)), double(static_cast<std::uint8_t>(dst))});
  state.blendSrc = src;
  state.blendDst = dst;
}
void FakeDevice::CullBack(bool on) {
  Record("CullBack", {B(on)});
  state.cullBack = on;
}
void FakeDevice::PolygonOffset(bool on, float factor, float units) {
  Record("PolygonOffset", {B(on), double(factor), double(units)});
  state.polygonOffset = on;
  // Switching the offset off keeps the last factor and units in `state`; the ones passed along
  // with `on` false appear only in the recorded call.
  if (on) {
    state.offsetFactor = factor;
    state.offsetUnits = units;
  }
}
void FakeDevice::AlphaToCoverage(bool on) {
  Record("AlphaToCoverage", {B(on)});
  state.alphaToCoverage = on;
}
void FakeDevice::ProgramPointSize(bool on) {
  Record("ProgramPointSize", {B(on)});
  state.programPointSize = on;
}

void FakeDevice::Clear(const float* rgba, bool depth) {
  Call& c = Record("Clear", {B(depth)});
  // The colour is optional. Without it the float list stays empty, which sets a depth-only clear
  // apart from a clear to black, whose list is four numbers.
  if (rgba) c.floats.assign(rgba, rgba + 4);
}

void FakeDevice::Draw(rhi::Topology topology, int first, int count) {
  // The draw lands in both lists: Record() puts it into `calls` in sequence with the other
  // operations, and RecordDraw() copies it into `draws` with the state.
  RecordDraw(Record("Draw", {E(topology), double(first), double(count)}));
}

void FakeDevice::DrawIndexed(rhi::Topology topology, int count, std::uint64_t byteOffset) {
  RecordDraw(Record("DrawIndexed", {E(topology), double(count), double(byteOffset)}));
}

void FakeDevice::DrawIndexedInstanced(rhi::Topology topology, int count, std::uint64_t byteOffset, int instances) {
  RecordDraw(Record("DrawIndexedInstanced", {E(topology), double(count), double(byteOffset), double(instances)}));
}

void FakeDevice::Finish() { Record("Finish", {}); }

}  // namespace test
