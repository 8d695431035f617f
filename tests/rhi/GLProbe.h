#pragma once
// Small read-backs of OpenGL state for the device tests; none leaves a binding changed.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Log.h"
#include "rhi/GLLoader.h"

namespace glprobe {

inline GLint GetInt(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

// Runs fn with tex bound on unit 0, then puts unit 0's texture and the active unit back.
template <class Fn>
void WithTexture(std::uint32_t tex, Fn fn) {
  GLint unit = GetInt(GL_ACTIVE_TEXTURE);
  gl::glActiveTexture(GL_TEXTURE0);
  GLint was = GetInt(GL_TEXTURE_BINDING_2D);
  glBindTexture(GL_TEXTURE_2D, tex);
  fn();
  glBindTexture(GL_TEXTURE_2D, was);
  gl::glActiveTexture(unit);
}

inline GLint TexParam(std::uint32_t tex, GLenum pname) {
  GLint v = 0;
  WithTexture(tex, [&] { glGetTexParameteriv(GL_TEXTURE_2D, pname, &v); });
  return v;
}

inline float TexParamF(std::uint32_t tex, GLenum pname) {
  float v = 0;
  WithTexture(tex, [&] { glGetTexParameterfv(GL_TEXTURE_2D, pname, &v); });
  return v;
}

inline GLint BindingOnUnit(int unit) {
  GLint active = GetInt(GL_ACTIVE_TEXTURE);
  gl::glActiveTexture(GL_TEXTURE0 + unit);
  GLint v = GetInt(GL_TEXTURE_BINDING_2D);
  gl::glActiveTexture(active);
  return v;
}

// The log lines written after construction.
class LogMark {
 public:
  LogMark() {
    static int n = 0;
    marker_ = "-- test mark " + std::to_string(++n);
    core::Log("%s", marker_.c_str());
  }
  std::vector<std::string> Since() const {
    std::vector<std::string> out;
    bool seen = false;
    for (const std::string& l : core::LogTail(200)) {
      if (seen) out.push_back(l);
      if (l.size() >= marker_.size() && l.compare(l.size() - marker_.size(), marker_.size(), marker_) == 0) seen = true;
    }
    return out;
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : Since())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::string marker_;
};

}  // namespace glprobe
