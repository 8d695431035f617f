/*
 * Implements the Device interface on OpenGL. InitGL loads the GL entry points, fills in the
 * capabilities and publishes the one object through g and g_gl. Handles for buffers, textures,
 * targets and programs are raw GL names, while geometry handles index a table of vertex arrays
 * whose buffer changes are only recorded and reach GL at the next BindGeometry. The device mirrors
 * the bound textures, active unit and current target, so uploads, resolves and readbacks can
 * borrow GL bindings and put them back. Code that changes those bindings around this class leaves
 * the mirrors stale, and the next restore brings back the old binding.
 */
#include "rhi/GLDevice.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Log.h"
#include "rhi/GLLoader.h"

namespace rhi {
namespace {

constexpr GLenum kMaxAnisoQuery = 0x84FF;  // GL_MAX_TEXTURE_MAX_ANISOTROPY
constexpr GLenum kTexMaxAniso = 0x84FE;    // GL_TEXTURE_MAX_ANISOTROPY
constexpr int kUnits = 32;
constexpr int kScratchUnit = 7;  // texture unit of the device's own uploads

// The three values glTexImage2D needs: how the GPU stores texels, then the channel layout and
// component type of the caller's pixels.
struct TexFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

// The pixel type fixes what callers must supply: RGBA16F is uploaded from 32-bit floats, and
// Depth24 from 32-bit unsigned integers. Renderbuffers use the internal format alone.
TexFormat FormatOf(std::uint8_t code) {
  switch (code) {
    case kFmtSRGBA8: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case kFmtRGBA16F: return {GL_RGBA16F, GL_RGBA, GL_FLOAT};
    case kFmtR8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case kFmtR16: return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
    case kFmtDepth24: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

GLenum UsageOf(Usage u) { return u == Usage::Static ? GL_STATIC_DRAW : GL_STREAM_DRAW; }

// Switches on the raw number so that a value outside the enum still maps to triangles.
GLenum ModeOf(Topology t) {
  switch (static_cast<std::uint8_t>(t)) {
    case 1: return GL_LINES;
    case 2: return GL_POINTS;
    default: return GL_TRIANGLES;
  }
}

GLenum BlendOf(BlendFactor f) {
  switch (static_cast<std::uint8_t>(f)) {
    case 0: return GL_ZERO;
    case 2: return GL_SRC_ALPHA;
    case 3: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
  }
}

// Reads g_noMips when a texture is created, so changing the flag later leaves existing textures as
// they are. Example: mip 2 with minLinear 1 gives GL_LINEAR_MIPMAP_LINEAR, or plain GL_LINEAR
// while g_noMips is set.
GLint MinFilterOf(const TexDesc& d) {
  if (d.mip == 0 || g_noMips) return d.minLinear ? GL_LINEAR : GL_NEAREST;
  if (d.mip == 1) return d.minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return d.minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// The anisotropy to set on a new texture, 0 for none.
float AnisoOf(const TexDesc& d, float maxAniso) {
  float want = 0.0f;
  // A negative g_aniso leaves the choice to the texture, zero turns anisotropy off, and a positive
  // value replaces the texture's own where mipmaps were requested. With a device limit of 8,
  // g_aniso -1 and d.aniso 16 give 8; g_aniso 4 and d.aniso 16 give 4; g_aniso 4 with mip 0 gives
  // 0.
  if (g_aniso < 0) {
    if (d.aniso > 0.0f) want = d.aniso;
  } else if (d.mip != 0 && g_aniso > 0) {
    want = static_cast<float>(g_aniso);
  }
  if (want <= 0.0f || maxAniso <= 0.0f) return 0.0f;
  return want < maxAniso ? want : maxAniso;
}

void Toggle(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// Cuts trailing line breaks and spaces in place, so "bad\r\n" becomes "bad"; an empty string stays
// empty.
void TrimEnd(char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r' || s[n - 1] == ' ')) s[--n] = '\0';
}

class GLDevice;
GLDevice* g_gl = nullptr;  // the live OpenGL device, for OverrideCaps

class GLDevice final : public Device {
 public:
  struct TexInfo {
    std::uint8_t format = 0;
  };
  // Renderbuffers that CreateTarget made for a target and DestroyTarget must delete; 0 where there
  // is none. Attached textures are not recorded, as they stay the caller's.
  struct TargetRbs {
    std::uint32_t color = 0;
    std::uint32_t depth = 0;
  };
  // What a slot should read from. The dirty flag means the vertex array does not know it yet; it
  // starts true so that the first BindGeometry sets up the attributes.
  struct SlotBind {
    std::uint32_t buffer = 0;
    std::uint32_t offset = 0;
    bool dirty = true;
  };
  // A vertex array with the description needed to fill it in later. binds runs parallel to slots,
  // one entry for each.
  struct Geo {
    std::uint32_t vao = 0;
    std::vector<Attrib> attribs;
    std::vector<Slot> slots;
    std::vector<SlotBind> binds;
    std::uint32_t index = 0;
    bool indexDirty = true;
  };

  Caps caps;
  std::uint32_t defaultVao = 0;
  // Entries are never removed, because a handle is the position plus one.
  std::vector<Geo> geos;
  std::unordered_map<std::uint32_t, TexInfo> textures;
  std::unordered_map<std::uint32_t, TargetRbs> targetRbs;
  std::unordered_map<std::uint32_t, bool> targetComplete;
  // Texture last bound to each unit through BindTexture. RestoreScratch and DestroyTexture depend
  // on it.
  int bound[kUnits] = {};
  int activeUnit = 0;
  std::uint32_t current = 0;

  // Clears g_gl so that OverrideCaps does nothing after Shutdown instead of writing to a freed
  // object.
  ~GLDevice() override {
    if (g_gl == this) g_gl = nullptr;
  }

  const char* Vendor() override { return Text(GL_VENDOR); }
  const char* Renderer() override { return Text(GL_RENDERER); }
  const char* Version() override { return Text(GL_VERSION); }
  const Caps& GetCaps() override { return caps; }

  std::uint32_t CreateBuffer(std::uint64_t size, const void* data, Usage usage) override {
    GLuint b = 0;
    gl::glGenBuffers(1, &b);
    // The copy-write binding point is used for uploads because it belongs to no vertex array.
    // Binding to GL_ELEMENT_ARRAY_BUFFER here would replace the index buffer of whichever geometry
    // is bound.
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, b);
    gl::glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), data, UsageOf(usage));
    return b;
  }

  void BufferData(std::uint32_t buffer, std::uint64_t size, const void* data, Usage usage) override {
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    gl::glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), data, UsageOf(usage));
  }

  void BufferSubData(std::uint32_t buffer, std::uint64_t offset, std::uint64_t size, const void* data) override {
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    gl::glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
  }

  void DestroyBuffer(std::uint32_t buffer) override {
    if (buffer == 0) return;
    GLuint b = buffer;
    gl::glDeleteBuffers(1, &b);
  }

  std::uint32_t CreateGeometry(const Attrib* attribs, int attribCount, const Slot* slots, int slotCount) override {
    Geo geo;
    gl::glGenVertexArrays(1, &geo.vao);
    if (attribs && attribCount > 0) geo.attribs.assign(attribs, attribs + attribCount);
    if (slots && slotCount > 0) geo.slots.assign(slots, slots + slotCount);
    // Sized once here; GeometryBuffer rejects slots beyond it, so a geometry created with two
    // slots accepts only 0 and 1.
    geo.binds.resize(geo.slots.size());
    geos.push_back(std::move(geo));
    // The size after the push is the 1-based handle: the first geometry gets 1, leaving 0 for the
    // default layout.
    return static_cast<std::uint32_t>(geos.size());
  }

  void GeometryBuffer(std::uint32_t geometry, int slot, std::uint32_t buffer, std::uint32_t offset) override {
    Geo* geo = GeoOf(geometry);
    if (!geo || slot < 0 || static_cast<std::size_t>(slot) >= geo->binds.size()) return;
    SlotBind& b = geo->binds[slot];
    // An unchanged buffer and offset cost nothing at the next bind. New contents written by
    // BufferData keep the same buffer name, so they need no new call here.
    if (b.buffer == buffer && b.offset == offset) return;
    b.buffer = buffer;
    b.offset = offset;
    b.dirty = true;
  }

  void GeometryIndex(std::uint32_t geometry, std::uint32_t buffer) override {
    Geo* geo = GeoOf(geometry);
    if (!geo || geo->index == buffer) return;
    geo->index = buffer;
    geo->indexDirty = true;
  }

  // Empties the entry but keeps it in the table, so other handles stay valid. With binds empty,
  // later GeometryBuffer calls on this handle are ignored, and destroying it twice is harmless.
  void DestroyGeometry(std::uint32_t geometry) override {
    Geo* geo = GeoOf(geometry);
    if (!geo) return;
    if (geo->vao) {
      GLuint v = geo->vao;
      gl::glDeleteVertexArrays(1, &v);
    }
    geo->vao = 0;
    geo->attribs.clear();
    geo->slots.clear();
    geo->binds.clear();
  }

  std::uint32_t CreateTexture(const TexDesc& d) override {
    GLuint t = 0;
    glGenTextures(1, &t);
    // Switches units without touching activeUnit, which still holds the caller's unit for
    // RestoreScratch to return to.
    gl::glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, t);

    TexFormat f = FormatOf(d.format);
    // Tells GL how source rows are padded. A 5-pixel R8 row takes 8 bytes with align 4 but 5 bytes
    // with align 1; a wrong value skews the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, d.align);
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, d.width, d.height, 0, f.format, f.type, d.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // Only level 0 has been uploaded so far. With a mipmapped filter the texture is incomplete
    // until GenerateMips or UpdateTexture supplies the other levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilterOf(d));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, d.magLinear ? GL_LINEAR : GL_NEAREST);

    GLint wrap = d.wrap == 0 ? GL_REPEAT : d.wrap == 1 ? GL_CLAMP_TO_EDGE : GL_CLAMP_TO_BORDER;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (wrap == GL_CLAMP_TO_BORDER) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, d.border);

    // Sampling then returns the result of comparing the reference depth with the stored one, not
    // the depth itself.
    if (d.compare == 1) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }

    float aniso = AnisoOf(d, caps.maxAniso);
    if (aniso > 0.0f) glTexParameterf(GL_TEXTURE_2D, kTexMaxAniso, aniso);

    RestoreScratch();
    textures[t] = TexInfo{d.format};
    return t;
  }

  void UpdateTexture(std::uint32_t texture, int level, int width, int height, const void* pixels, int align) override {
    auto it = textures.find(texture);
    // The format is the one recorded at creation, so pixels must have that layout; a texture
    // unknown to the table is treated as RGBA8.
    TexFormat f = FormatOf(it != textures.end() ? it->second.format : kFmtRGBA8);
    gl::glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    // Respecifies the whole level, so width and height are the level's new size and not a region
    // inside it.
    glTexImage2D(GL_TEXTURE_2D, level, f.internal, width, height, 0, f.format, f.type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    RestoreScratch();
  }

  void GenerateMips(std::uint32_t texture) override {
    gl::glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    gl::glGenerateMipmap(GL_TEXTURE_2D);
    RestoreScratch();
  }

  void DestroyTexture(std::uint32_t texture) override {
    if (texture == 0) return;
    GLuint t = texture;
    glDeleteTextures(1, &t);
    textures.erase(texture);
    // OpenGL unbinds a deleted texture; forget it so no restore rebinds a dead name.
    for (int& b : bound)
      if (static_cast<std::uint32_t>(b) == texture) b = 0;
  }

  std::uint32_t NativeTexture(std::uint32_t texture) override { return texture; }

  std::uint32_t CreateTarget(const TargetDesc& d) override {
    GLuint fb = 0;
    gl::glGenFramebuffers(1, &fb);
    gl::glBindFramebuffer(GL_FRAMEBUFFER, fb);
    // Sample counts of 0 and 1 both become 0, which makes the multisample storage call allocate
    // ordinary single-sample storage.
    GLsizei samples = d.samples >= 2 ? d.samples : 0;
    TargetRbs rbs;

    if (d.colorTex) {
      gl::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d.colorTex, 0);
    } else if (d.colorRb == 1) {
      rbs.color = MakeRenderbuffer(samples, d.colorFormat, d.width, d.height);
      gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbs.color);
    } else {
      // With no colour attachment, drawing and reading colour must be switched off; otherwise some
      // GL versions report the depth-only framebuffer as incomplete.
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    }

    if (d.depthTex) {
      gl::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.depthTex, 0);
    } else if (d.depthRb == 1) {
      rbs.depth = MakeRenderbuffer(samples, d.depthFormat, d.width, d.height);
      gl::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbs.depth);
    }

    // Checked once, while the framebuffer is still bound; TargetComplete later answers from this
    // record.
    targetComplete[fb] = gl::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    targetRbs[fb] = rbs;
    // Creating a target does not select it: the caller's target is bound again.
    gl::glBindFramebuffer(GL_FRAMEBUFFER, current);
    return fb;
  }

  // Targets without a record count as complete, which covers target 0, the window.
  bool TargetComplete(std::uint32_t target) override {
    auto it = targetComplete.find(target);
    return it == targetComplete.end() || it->second;
  }

  void DestroyTarget(std::uint32_t target) override {
    if (target == 0) return;
    auto it = targetRbs.find(target);
    if (it != targetRbs.end()) {
      GLuint rb[2] = {it->second.color, it->second.depth};
      for (GLuint r : rb)
        if (r) gl::glDeleteRenderbuffers(1, &r);
      targetRbs.erase(it);
    }
    targetComplete.erase(target);
    GLuint fb = target;
    gl::glDeleteFramebuffers(1, &fb);
    // Deleting the bound framebuffer makes GL fall back to the window, and the mirror must follow,
    // or later restores would bind a deleted name.
    if (current == target) {
      current = 0;
      gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  }

  void BindTarget(std::uint32_t target) override {
    current = target;
    gl::glBindFramebuffer(GL_FRAMEBUFFER, target);
  }

  std::uint32_t CurrentTarget() override { return current; }

  void ResolveTarget(std::uint32_t src, std::uint32_t dst, int width, int height, bool color, bool depth) override {
    gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    gl::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst);
    GLbitfield mask = (color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0);
    // GL demands nearest filtering when depth is copied, and equal rectangles on both sides when
    // the source is multisampled.
    gl::glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, mask, GL_NEAREST);
    // GL_FRAMEBUFFER sets the read and draw bindings together, undoing both changes above.
    gl::glBindFramebuffer(GL_FRAMEBUFFER, current);
  }

  // out must hold width * height * 4 bytes: a 3 by 2 rectangle fills 24.
  void ReadPixels(std::uint32_t target, int x, int y, int width, int height, void* out) override {
    if (!out || width <= 0 || height <= 0) return;
    gl::glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl::glBindFramebuffer(GL_FRAMEBUFFER, current);
  }

  std::uint32_t CreateProgram(const char* vs, const char* fs, const char* name) override {
    if (!name) name = "";
    GLuint prog = gl::glCreateProgram();
    // Compile returns a shader object even when compilation fails, so the link step below then
    // fails too and the program ends up as 0.
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name, "vertex");
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, "fragment");
    gl::glAttachShader(prog, v);
    gl::glAttachShader(prog, f);
    gl::glLinkProgram(prog);
    GLint ok = 0;
    gl::glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[2048] = {};
      gl::glGetProgramInfoLog(prog, sizeof info, nullptr, info);
      TrimEnd(info);
      core::Log("Link error in %s: %s", name, info);
      prog = 0;
    }
    // An attached shader is only marked for deletion, so a linked program keeps working.
    gl::glDeleteShader(v);
    gl::glDeleteShader(f);
    return prog;
  }

  void UseProgram(std::uint32_t program) override { gl::glUseProgram(program); }

  int GetUniform(std::uint32_t program, const char* name) override {
    if (program == 0 || !name) return -1;
    return gl::glGetUniformLocation(program, name);
  }

  // The setters write to the program last given to UseProgram. GL ignores location -1, so a
  // uniform that GetUniform did not find needs no check by the caller.
  void SetInt(int location, int value) override { gl::glUniform1i(location, value); }
  void SetFloat(int location, float value) override { gl::glUniform1f(location, value); }
  void SetVec2(int location, float x, float y) override { gl::glUniform2f(location, x, y); }
  void SetVec3(int location, const float* v, int count) override {
    if (v && count > 0) gl::glUniform3fv(location, count, v);
  }
  void SetVec4(int location, const float* v, int count) override {
    if (v && count > 0) gl::glUniform4fv(location, count, v);
  }
  void SetMat4(int location, const float* m, int count) override {
    if (m && count > 0) gl::glUniformMatrix4fv(location, count, GL_FALSE, m);
  }

  void BindTexture(int unit, std::uint32_t texture) override {
    if (unit < 0 || unit >= kUnits) return;
    // Skips the unit switch when the unit is already active, which holds only while activeUnit
    // matches GL.
    if (unit != activeUnit) {
      gl::glActiveTexture(GL_TEXTURE0 + unit);
      activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    bound[unit] = static_cast<int>(texture);
  }

  void BindGeometry(std::uint32_t geometry) override {
    if (geometry == 0) {
      gl::glBindVertexArray(defaultVao);
      return;
    }
    Geo* geo = GeoOf(geometry);
    if (!geo) return;
    // Must come first: the attribute pointers and the index buffer binding set below are stored in
    // the bound vertex array.
    gl::glBindVertexArray(geo->vao);
    for (std::size_t i = 0; i < geo->binds.size(); ++i) {
      SlotBind& b = geo->binds[i];
      // Clean slots are skipped because the vertex array still remembers their pointers.
      if (!b.dirty) continue;
      const Slot& slot = geo->slots[i];
      gl::glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
      for (const Attrib& a : geo->attribs) {
        if (a.slot != i) continue;
        // Adds the attribute's place inside a vertex to the slot's start in the buffer: 12 + 256
        // reads from byte 268. GL takes this byte offset in the form of a pointer.
        std::uintptr_t off = std::uintptr_t{a.offset} + b.offset;
        gl::glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, slot.stride,
                                  reinterpret_cast<const void*>(off));
        gl::glEnableVertexAttribArray(a.location);
        gl::glVertexAttribDivisor(a.location, slot.perInstance == 1 ? 1 : 0);
      }
      b.dirty = false;
    }
    if (geo->indexDirty) {
      gl::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geo->index);
      geo->indexDirty = false;
    }
  }

  void Viewport(int x, int y, int width, int height) override { glViewport(x, y, width, height); }
  void GetViewport(int* out4) override {
    if (out4) glGetIntegerv(GL_VIEWPORT, out4);
  }
  void DepthTest(bool on) override { Toggle(GL_DEPTH_TEST, on); }
  void DepthWrite(bool on) override { glDepthMask(on ? GL_TRUE : GL_FALSE); }
  void SetDepthFunc(DepthFunc func) override {
    glDepthFunc(static_cast<std::uint8_t>(func) == 0 ? GL_LESS : GL_LEQUAL);
  }
  void BlendEnable(bool on) override { Toggle(GL_BLEND, on); }
  void SetBlendFunc(BlendFactor src, BlendFactor dst) override { glBlendFunc(BlendOf(src), BlendOf(dst)); }
  void CullBack(bool on) override { Toggle(GL_CULL_FACE, on); }
  void PolygonOffset(bool on, float factor, float units) override {
    Toggle(GL_POLYGON_OFFSET_FILL, on);
    if (on) glPolygonOffset(factor, units);
  }
  void AlphaToCoverage(bool on) override { Toggle(GL_SAMPLE_ALPHA_TO_COVERAGE, on); }
  void ProgramPointSize(bool on) override { Toggle(GL_PROGRAM_POINT_SIZE, on); }

  // Acts on the bound target. glClear obeys the depth mask, so depth stays as it was after
  // DepthWrite(false).
  void Clear(const float* rgba, bool depth) override {
    GLbitfield bits = 0;
    if (rgba) {
      glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) bits |= GL_DEPTH_BUFFER_BIT;
    if (bits) glClear(bits);
  }

  void Draw(Topology topology, int first, int count) override { glDrawArrays(ModeOf(topology), first, count); }
  // Takes indices from the bound geometry's index buffer, so BindGeometry comes first. The offset
  // is in bytes: starting at index 300 means 1200.
  void DrawIndexed(Topology topology, int count, std::uint64_t byteOffset) override {
    glDrawElements(ModeOf(topology), count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(byteOffset)));
  }
  void DrawIndexedInstanced(Topology topology, int count, std::uint64_t byteOffset, int instances) override {
    gl::glDrawElementsInstanced(ModeOf(topology), count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(byteOffset)), instances);
  }
  void Finish() override { glFinish(); }

 private:
  // glGetString can return null, for example without a current context; the empty string keeps the
  // interface's promise.
  static const char* Text(GLenum what) {
    const GLubyte* s = glGetString(what);
    return s ? reinterpret_cast<const char*>(s) : "";
  }

  // Returns null for 0 and for handles never issued. The pointer is for immediate use, since
  // CreateGeometry may move the table.
  Geo* GeoOf(std::uint32_t handle) {
    if (handle == 0 || handle > geos.size()) return nullptr;
    return &geos[handle - 1];
  }

  // Puts back unit 7's recorded texture and the recorded active unit.
  void RestoreScratch() {
    // Ends on activeUnit; leaving the scratch unit active would make BindTexture skip a switch it
    // needs and bind to the wrong unit.
    gl::glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound[kScratchUnit]));
    gl::glActiveTexture(GL_TEXTURE0 + activeUnit);
  }

  static std::uint32_t MakeRenderbuffer(GLsizei samples, std::uint8_t format, std::uint32_t w, std::uint32_t h) {
    GLuint rb = 0;
    gl::glGenRenderbuffers(1, &rb);
    gl::glBindRenderbuffer(GL_RENDERBUFFER, rb);
    gl::glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, FormatOf(format).internal, static_cast<GLsizei>(w),
                                         static_cast<GLsizei>(h));
    return rb;
  }

  static GLuint Compile(GLenum type, const char* src, const char* name, const char* stage) {
    GLuint s = gl::glCreateShader(type);
    // A null source compiles as an empty string, since GL would otherwise read through the null
    // pointer.
    const char* text = src ? src : "";
    gl::glShaderSource(s, 1, &text, nullptr);
    gl::glCompileShader(s);
    GLint ok = 0;
    gl::glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char info[2048] = {};
      gl::glGetShaderInfoLog(s, sizeof info, nullptr, info);
      TrimEnd(info);
      core::Log("Shader error in %s (%s): %s", name, stage, info);
    }
    return s;
  }
};

}  // namespace

// Replaces the limits of the live device; without one the call does nothing. A new maxAniso
// affects only textures created afterwards.
void OverrideCaps(const Caps& c) {
  if (g_gl) g_gl->caps = c;
}

bool InitGL() {
  auto* dev = new GLDevice;
  // Must precede the gl:: calls below, which go through the loaded entry points.
  if (!gl::Load()) {
    delete dev;
    return false;
  }
  // Bound by BindGeometry(0). Core profile contexts refuse to draw without a vertex array.
  gl::glGenVertexArrays(1, &dev->defaultVao);
  glGetIntegerv(GL_MAX_SAMPLES, &dev->caps.maxSamples);
  // Without the anisotropy extension this query raises an error and leaves maxAniso at 0, which
  // AnisoOf takes as no support.
  glGetFloatv(kMaxAnisoQuery, &dev->caps.maxAniso);
  // The software rasterisers filter anisotropically on the CPU, many times slower than a plain trilinear fetch:
  // there every texture keeps to trilinear filtering.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"))) dev->caps.maxAniso = 0.0f;
  // Drain the errors of the queries above (no anisotropy extension, ...); bounded in
  // case a lost context keeps reporting.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
  dev->current = 0;
  g = dev;
  g_gl = dev;
  return true;
}

}  // namespace rhi
