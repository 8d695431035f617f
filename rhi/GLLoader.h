/*
 * Keeps one list of OpenGL functions and expands it with different macros, so the declaration, the
 * definition and the lookup of a pointer cannot drift apart: a new function needs one new row here
 * and nothing else. The expansions give each row a global pointer that is null at first and that
 * Load fills, after which it is called like an ordinary function. A resolver has to be set before
 * Load, which reads it once at its start. When Load returns false, the pointers it did find are
 * set and the missing ones are null. A second Load looks up and overwrites them all again.
 */
#pragma once
// OpenGL entry points beyond 1.1, looked up at start. The 1.1 ones come from the
// system library directly (::glBindTexture, ::glGetIntegerv ...).

#include <GL/gl.h>

namespace gl {

// Type and name of every entry point gl::Load looks up, in lookup order.
#define OVRN_GL_FUNCTIONS(X)                                                   \
  X(PFNGLCREATESHADERPROC, glCreateShader)                                     \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                                     \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                                   \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                       \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                             \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                                     \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                   \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                                     \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                       \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                           \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                         \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                             \
  X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                         \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                         \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                           \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                           \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                         \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                         \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                         \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                       \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)               \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                   \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                 \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                               \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                         \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                     \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)               \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                 \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                             \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                       \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                             \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                           \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)                   \
  X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                       \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                   \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                   \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                                           \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)

// Turns one row of the list into one declaration: the row for glCreateShader becomes "extern
// PFNGLCREATESHADERPROC glCreateShader;". It has to be extern because each source file that
// includes this header sees the line, while the storage may exist just once, in the loader's
// source file. The type in the row must match the function's real signature, as Load casts the
// found address to it without a check.
#define OVRN_GL_DECLARE(type, name) extern type name;
// Expanded inside the namespace, so the pointers are gl::glCreateShader and so on, apart from
// global functions of the system library such as ::glBindTexture. The helper macro is dropped
// right after, but the list macro has to stay defined: the loader's source file expands it twice
// more, for the definitions and for the lookups.
OVRN_GL_FUNCTIONS(OVRN_GL_DECLARE)
#undef OVRN_GL_DECLARE

using Proc = void (*)();
using Resolver = Proc (*)(const char* name);

// Replaces the lookup Load uses (null: SDL_GL_GetProcAddress).
void SetResolver(Resolver resolver);

// Looks up every entry point of the list; each missing one is logged as
// "OpenGL function missing: <name>". False when any was missing.
bool Load();

}  // namespace gl
