/*
 * Holds one list of functions from which the declarations, definitions, loading, clearing and
 * count are all generated. Each use passes in a macro that turns a row into the code it needs, so
 * a new row reaches them all without further edits. InterleavedArrays must remain the last row,
 * because the loader takes its slot as the sign that the table is complete; put new rows before
 * it. Parameter lists stay in parentheses so that their commas don't split the macro arguments.
 * Load the table before calling through a slot, as a call through a null one is undefined.
 */
#pragma once
// The OpenGL 1.1 entry-point table: one process-wide slot per function,
// named after it, null until the library loader resolves it. The list below
// is the table in resolution order; it also generates the checked methods.

#include "zq/brenn/GLConsts.hpp"

#include <functional>

// ZQ_GL_FUNCTIONS(F, U): F(result, name without "gl", (parameters), argument names...)
// for every checked function; U(...) alike for glGetError, which the check
// itself calls and which has no checked method.
// clang-format off
#define ZQ_GL_FUNCTIONS(F, U) \
    /* state and miscellaneous */ \
    F(void, ClearIndex, (GLfloat c), c) \
    F(void, ClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), red, green, blue, alpha) \
    F(void, Clear, (GLbitfield mask), mask) \
    F(void, IndexMask, (GLuint mask), mask) \
    F(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), red, green, blue, alpha) \
    F(void, AlphaFunc, (GLenum func, GLclampf ref), func, ref) \
    F(void, BlendFunc, (GLenum sfactor, GLenum dfactor), sfactor, dfactor) \
    F(void, LogicOp, (GLenum opcode), opcode) \
    F(void, CullFace, (GLenum mode), mode) \
    F(void, FrontFace, (GLenum mode), mode) \
    F(void, PointSize, (GLfloat size), size) \
    F(void, LineWidth, (GLfloat width), width) \
    F(void, LineStipple, (GLint factor, GLushort pattern), factor, pattern) \
    F(void, PolygonMode, (GLenum face, GLenum mode), face, mode) \
    F(void, PolygonOffset, (GLfloat factor, GLfloat units), factor, units) \
    F(void, PolygonStipple, (const GLubyte* mask), mask) \
    F(void, GetPolygonStipple, (GLubyte* mask), mask) \
    F(void, EdgeFlag, (GLboolean flag), flag) \
    F(void, EdgeFlagv, (const GLboolean* flag), flag) \
    F(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), x, y, width, height) \
    F(void, ClipPlane, (GLenum plane, const GLdouble* equation), plane, equation) \
    F(void, GetClipPlane, (GLenum plane, GLdouble* equation), plane, equation) \
    F(void, DrawBuffer, (GLenum mode), mode) \
    F(void, ReadBuffer, (GLenum mode), mode) \
    F(void, Enable, (GLenum cap), cap) \
    F(void, Disable, (GLenum cap), cap) \
    F(GLboolean, IsEnabled, (GLenum cap), cap) \
    F(void, EnableClientState, (GLenum array), array) \
    F(void, DisableClientState, (GLenum array), array) \
    F(void, GetBooleanv, (GLenum pname, GLboolean* params), pname, params) \
    F(void, GetDoublev, (GLenum pname, GLdouble* params), pname, params) \
    F(void, GetFloatv, (GLenum pname, GLfloat* params), pname, params) \
    F(void, GetIntegerv, (GLenum pname, GLint* params), pname, params) \
    F(void, PushAttrib, (GLbitfield mask), mask) \
    F(void, PopAttrib, ()) \
    F(void, PushClientAttrib, (GLbitfield mask), mask) \
    F(void, PopClientAttrib, ()) \
    F(GLint, RenderMode, (GLenum mode), mode) \
    U(GLenum, GetError, ()) \
    F(const GLubyte*, GetString, (GLenum name), name) \
    F(void, Finish, ()) \
    F(void, Flush, ()) \
    F(void, Hint, (GLenum target, GLenum mode), target, mode) \
    /* depth buffer */ \
    F(void, ClearDepth, (GLclampd depth), depth) \
    F(void, DepthFunc, (GLenum func), func) \
    F(void, DepthMask, (GLboolean flag), flag) \
    F(void, DepthRange, (GLclampd zNear, GLclampd zFar), zNear, zFar) \
    /* accumulation buffer */ \
    F(void, ClearAccum, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), red, green, blue, alpha) \
    F(void, Accum, (GLenum op, GLfloat value), op, value) \
    /* transformation */ \
    F(void, MatrixMode, (GLenum mode), mode) \
    F(void, Ortho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar), left, right, bottom, top, zNear, zFar) \
    F(void, Frustum, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar), left, right, bottom, top, zNear, zFar) \
    F(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), x, y, width, height) \
    F(void, PushMatrix, ()) \
    F(void, PopMatrix, ()) \
    F(void, LoadIdentity, ()) \
    F(void, LoadMatrixd, (const GLdouble* m), m) \
    F(void, LoadMatrixf, (const GLfloat* m), m) \
    F(void, MultMatrixd, (const GLdouble* m), m) \
    F(void, MultMatrixf, (const GLfloat* m), m) \
    F(void, Rotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), angle, x, y, z) \
    F(void, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), angle, x, y, z) \
    F(void, Scaled, (GLdouble x, GLdouble y, GLdouble z), x, y, z) \
    F(void, Scalef, (GLfloat x, GLfloat y, GLfloat z), x, y, z) \
    F(void, Translated, (GLdouble x, GLdouble y, GLdouble z), x, y, z) \
    F(void, Translatef, (GLfloat x, GLfloat y, GLfloat z), x, y, z) \
    /* display lists */ \
    F(GLboolean, IsList, (GLuint list), list) \
    F(void, DeleteLists, (GLuint list, GLsizei range), list, range) \
    F(GLuint, GenLists, (GLsizei range), range) \
    F(void, NewList, (GLuint list, GLenum mode), list, mode) \
    F(void, EndList, ()) \
    F(void, CallList, (GLuint list), list) \
    F(void, CallLists, (GLsizei n, GLenum type, const GLvoid* lists), n, type, lists) \
    F(void, ListBase, (GLuint base), base) \
    /* drawing */ \
    F(void, Begin, (GLenum mode), mode) \
    F(void, End, ()) \
    F(void, Vertex2d, (GLdouble x, GLdouble y), x, y) \
    F(void, Vertex2f, (GLfloat x, GLfloat y), x, y) \
    F(void, Vertex2i, (GLint x, GLint y), x, y) \
    F(void, Vertex2s, (GLshort x, GLshort y), x, y) \
    F(void, Vertex3d, (GLdouble x, GLdouble y, GLdouble z), x, y, z) \
    F(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), x, y, z) \
    F(void, Vertex3i, (GLint x, GLint y, GLint z), x, y, z) \
    F(void, Vertex3s, (GLshort x, GLshort y, GLshort z), x, y, z) \
    F(void, Vertex4d, (GLdouble x, GLdouble y, GLdouble z, GLdouble w), x, y, z, w) \
    F(void, Vertex4f, (GLfloat x, GLfloat y, GLfloat z, GLfloat w), x, y, z, w) \
    F(void, Vertex4i, (GLint x, GLint y, GLint z, GLint w), x, y, z, w) \
    F(void, Vertex4s, (GLshort x, GLshort y, GLshort z, GLshort w), x, y, z, w) \
    F(void, Vertex2dv, (const GLdouble* v), v) \
    F(void, Vertex2fv, (const GLfloat* v), v) \
    F(void, Vertex2iv, (const GLint* v), v) \
    F(void, Vertex2sv, (const GLshort* v), v) \
    F(void, Vertex3dv, (const GLdouble* v), v) \
    F(void, Vertex3fv, (const GLfloat* v), v) \
    F(void, Vertex3iv, (const GLint* v), v) \
    F(void, Vertex3sv, (const GLshort* v), v) \
    F(void, Vertex4dv, (const GLdouble* v), v) \
    F(void, Vertex4fv, (const GLfloat* v), v) \
    F(void, Vertex4iv, (const GLint* v), v) \
    F(void, Vertex4sv, (const GLshort* v), v) \
    F(void, Normal3b, (GLbyte nx, GLbyte ny, GLbyte nz), nx, ny, nz) \
    F(void, Normal3d, (GLdouble nx, GLdouble ny, GLdouble nz), nx, ny, nz) \
    F(void, Normal3f, (GLfloat nx, GLfloat ny, GLfloat nz), nx, ny, nz) \
    F(void, Normal3i, (GLint nx, GLint ny, GLint nz), nx, ny, nz) \
    F(void, Normal3s, (GLshort nx, GLshort ny, GLshort nz), nx, ny, nz) \
    F(void, Normal3bv, (const GLbyte* v), v) \
    F(void, Normal3dv, (const GLdouble* v), v) \
    F(void, Normal3fv, (const GLfloat* v), v) \
    F(void, Normal3iv, (const GLint* v), v) \
    F(void, Normal3sv, (const GLshort* v), v) \
    F(void, Indexd, (GLdouble c), c) \
    F(void, Indexf, (GLfloat c), c) \
    F(void, Indexi, (GLint c), c) \
    F(void, Indexs, (GLshort c), c) \
    F(void, Indexub, (GLubyte c), c) \
    F(void, Indexdv, (const GLdouble* c), c) \
    F(void, Indexfv, (const GLfloat* c), c) \
    F(void, Indexiv, (const GLint* c), c) \
    F(void, Indexsv, (const GLshort* c), c) \
    F(void, Indexubv, (const GLubyte* c), c) \
    F(void, Color3b, (GLbyte red, GLbyte green, GLbyte blue), red, green, blue) \
    F(void, Color3d, (GLdouble red, GLdouble green, GLdouble blue), red, green, blue) \
    F(void, Color3f, (GLfloat red, GLfloat green, GLfloat blue), red, green, blue) \
    F(void, Color3i, (GLint red, GLint green, GLint blue), red, green, blue) \
    F(void, Color3s, (GLshort red, GLshort green, GLshort blue), red, green, blue) \
    F(void, Color3ub, (GLubyte red, GLubyte green, GLubyte blue), red, green, blue) \
    F(void, Color3ui, (GLuint red, GLuint green, GLuint blue), red, green, blue) \
    F(void, Color3us, (GLushort red, GLushort green, GLushort blue), red, green, blue) \
    F(void, Color4b, (GLbyte red, GLbyte green, GLbyte blue, GLbyte alpha), red, green, blue, alpha) \
    F(void, Color4d, (GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha), red, green, blue, alpha) \
    F(void, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), red, green, blue, alpha) \
    F(void, Color4i, (GLint red, GLint green, GLint blue, GLint alpha), red, green, blue, alpha) \
    F(void, Color4s, (GLshort red, GLshort green, GLshort blue, GLshort alpha), red, green, blue, alpha) \
    F(void, Color4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha), red, green, blue, alpha) \
    F(void, Color4ui, (GLuint red, GLuint green, GLuint blue, GLuint alpha), red, green, blue, alpha) \
    F(void, Color4us, (GLushort red, GLushort green, GLushort blue, GLushort alpha), red, green, blue, alpha) \
    F(void, Color3bv, (const GLbyte* v), v) \
    F(void, Color3dv, (const GLdouble* v), v) \
    F(void, Color3fv, (const GLfloat* v), v) \
    F(void, Color3iv, (const GLint* v), v) \
    F(void, Color3sv, (const GLshort* v), v) \
    F(void, Color3ubv, (const GLubyte* v), v) \
    F(void, Color3uiv, (const GLuint* v), v) \
    F(void, Color3usv, (const GLushort* v), v) \
    F(void, Color4bv, (const GLbyte* v), v) \
    F(void, Color4dv, (const GLdouble* v), v) \
    F(void, Color4fv, (const GLfloat* v), v) \
    F(void, Color4iv, (const GLint* v), v) \
    F(void, Color4sv, (const GLshort* v), v) \
    F(void, Color4ubv, (const GLubyte* v), v) \
    F(void, Color4uiv, (const GLuint* v), v) \
    F(void, Color4usv, (const GLushort* v), v) \
    F(void, TexCoord1d, (GLdouble s), s) \
    F(void, TexCoord1f, (GLfloat s), s) \
    F(void, TexCoord1i, (GLint s), s) \
    F(void, TexCoord1s, (GLshort s), s) \
    F(void, TexCoord2d, (GLdouble s, GLdouble t), s, t) \
    F(void, TexCoord2f, (GLfloat s, GLfloat t), s, t) \
    F(void, TexCoord2i, (GLint s, GLint t), s, t) \
    F(void, TexCoord2s, (GLshort s, GLshort t), s, t) \
    F(void, TexCoord3d, (GLdouble s, GLdouble t, GLdouble r), s, t, r) \
    F(void, TexCoord3f, (GLfloat s, GLfloat t, GLfloat r), s, t, r) \
    F(void, TexCoord3i, (GLint s, GLint t, GLint r), s, t, r) \
    F(void, TexCoord3s, (GLshort s, GLshort t, GLshort r), s, t, r) \
    F(void, TexCoord4d, (GLdouble s, GLdouble t, GLdouble r, GLdouble q), s, t, r, q) \
    F(void, TexCoord4f, (GLfloat s, GLfloat t, GLfloat r, GLfloat q), s, t, r, q) \
    F(void, TexCoord4i, (GLint s, GLint t, GLint r, GLint q), s, t, r, q) \
    F(void, TexCoord4s, (GLshort s, GLshort t, GLshort r, GLshort q), s, t, r, q) \
    F(void, TexCoord1dv, (const GLdouble* v), v) \
    F(void, TexCoord1fv, (const GLfloat* v), v) \
    F(void, TexCoord1iv, (const GLint* v), v) \
    F(void, TexCoord1sv, (const GLshort* v), v) \
    F(void, TexCoord2dv, (const GLdouble* v), v) \
    F(void, TexCoord2fv, (const GLfloat* v), v) \
    F(void, TexCoord2iv, (const GLint* v), v) \
    F(void, TexCoord2sv, (const GLshort* v), v) \
    F(void, TexCoord3dv, (const GLdouble* v), v) \
    F(void, TexCoord3fv, (const GLfloat* v), v) \
    F(void, TexCoord3iv, (const GLint* v), v) \
    F(void, TexCoord3sv, (const GLshort* v), v) \
    F(void, TexCoord4dv, (const GLdouble* v), v) \
    F(void, TexCoord4fv, (const GLfloat* v), v) \
    F(void, TexCoord4iv, (const GLint* v), v) \
    F(void, TexCoord4sv, (const GLshort* v), v) \
    F(void, RasterPos2d, (GLdouble x, GLdouble y), x, y) \
    F(void, RasterPos2f, (GLfloat x, GLfloat y), x, y) \
    F(void, RasterPos2i, (GLint x, GLint y), x, y) \
    F(void, RasterPos2s, (GLshort x, GLshort y), x, y) \
    F(void, RasterPos3d, (GLdouble x, GLdouble y, GLdouble z), x, y, z) \
    F(void, RasterPos3f, (GLfloat x, GLfloat y, GLfloat z), x, y, z) \
    F(void, RasterPos3i, (GLint x, GLint y, GLint z), x, y, z) \
    F(void, RasterPos3s, (GLshort x, GLshort y, GLshort z), x, y, z) \
    F(void, RasterPos4d, (GLdouble x, GLdouble y, GLdouble z, GLdouble w), x, y, z, w) \
    F(void, RasterPos4f, (GLfloat x, GLfloat y, GLfloat z, GLfloat w), x, y, z, w) \
    F(void, RasterPos4i, (GLint x, GLint y, GLint z, GLint w), x, y, z, w) \
    F(void, RasterPos4s, (GLshort x, GLshort y, GLshort z, GLshort w), x, y, z, w) \
    F(void, RasterPos2dv, (const GLdouble* v), v) \
    F(void, RasterPos2fv, (const GLfloat* v), v) \
    F(void, RasterPos2iv, (const GLint* v), v) \
    F(void, RasterPos2sv, (const GLshort* v), v) \
    F(void, RasterPos3dv, (const GLdouble* v), v) \
    F(void, RasterPos3fv, (const GLfloat* v), v) \
    F(void, RasterPos3iv, (const GLint* v), v) \
    F(void, RasterPos3sv, (const GLshort* v), v) \
    F(void, RasterPos4dv, (const GLdouble* v), v) \
    F(void, RasterPos4fv, (const GLfloat* v), v) \
    F(void, RasterPos4iv, (const GLint* v), v) \
    F(void, RasterPos4sv, (const GLshort* v), v) \
    F(void, Rectd, (GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2), x1, y1, x2, y2) \
    F(void, Rectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), x1, y1, x2, y2) \
    F(void, Recti, (GLint x1, GLint y1, GLint x2, GLint y2), x1, y1, x2, y2) \
    F(void, Rects, (GLshort x1, GLshort y1, GLshort x2, GLshort y2), x1, y1, x2, y2) \
    F(void, Rectdv, (const GLdouble* v1, const GLdouble* v2), v1, v2) \
    F(void, Rectfv, (const GLfloat* v1, const GLfloat* v2), v1, v2) \
    F(void, Rectiv, (const GLint* v1, const GLint* v2), v1, v2) \
    F(void, Rectsv, (const GLshort* v1, const GLshort* v2), v1, v2) \
    /* lighting */ \
    F(void, ShadeModel, (GLenum mode), mode) \
    F(void, Lightf, (GLenum light, GLenum pname, GLfloat param), light, pname, param) \
    F(void, Lighti, (GLenum light, GLenum pname, GLint param), light, pname, param) \
    F(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* params), light, pname, params) \
    F(void, Lightiv, (GLenum light, GLenum pname, const GLint* params), light, pname, params) \
    F(void, GetLightfv, (GLenum light, GLenum pname, GLfloat* params), light, pname, params) \
    F(void, GetLightiv, (GLenum light, GLenum pname, GLint* params), light, pname, params) \
    F(void, LightModelf, (GLenum pname, GLfloat param), pname, param) \
    F(void, LightModeli, (GLenum pname, GLint param), pname, param) \
    F(void, LightModelfv, (GLenum pname, const GLfloat* params), pname, params) \
    F(void, LightModeliv, (GLenum pname, const GLint* params), pname, params) \
    F(void, Materialf, (GLenum face, GLenum pname, GLfloat param), face, pname, param) \
    F(void, Materiali, (GLenum face, GLenum pname, GLint param), face, pname, param) \
    F(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* params), face, pname, params) \
    F(void, Materialiv, (GLenum face, GLenum pname, const GLint* params), face, pname, params) \
    F(void, GetMaterialfv, (GLenum face, GLenum pname, GLfloat* params), face, pname, params) \
    F(void, GetMaterialiv, (GLenum face, GLenum pname, GLint* params), face, pname, params) \
    F(void, ColorMaterial, (GLenum face, GLenum mode), face, mode) \
    /* pixel and raster operations */ \
    F(void, PixelZoom, (GLfloat xfactor, GLfloat yfactor), xfactor, yfactor) \
    F(void, PixelStoref, (GLenum pname, GLfloat param), pname, param) \
    F(void, PixelStorei, (GLenum pname, GLint param), pname, param) \
    F(void, PixelTransferf, (GLenum pname, GLfloat param), pname, param) \
    F(void, PixelTransferi, (GLenum pname, GLint param), pname, param) \
    F(void, PixelMapfv, (GLenum map, GLsizei mapsize, const GLfloat* values), map, mapsize, values) \
    F(void, PixelMapuiv, (GLenum map, GLsizei mapsize, const GLuint* values), map, mapsize, values) \
    F(void, PixelMapusv, (GLenum map, GLsizei mapsize, const GLushort* values), map, mapsize, values) \
    F(void, GetPixelMapfv, (GLenum map, GLfloat* values), map, values) \
    F(void, GetPixelMapuiv, (GLenum map, GLuint* values), map, values) \
    F(void, GetPixelMapusv, (GLenum map, GLushort* values), map, values) \
    F(void, Bitmap, (GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove, const GLubyte* bitmap), width, height, xorig, yorig, xmove, ymove, bitmap) \
    F(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels), x, y, width, height, format, type, pixels) \
    F(void, DrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels), width, height, format, type, pixels) \
    F(void, CopyPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum type), x, y, width, height, type) \
    /* stencil */ \
    F(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), func, ref, mask) \
    F(void, StencilMask, (GLuint mask), mask) \
    F(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), fail, zfail, zpass) \
    F(void, ClearStencil, (GLint s), s) \
    /* texturing */ \
    F(void, TexGend, (GLenum coord, GLenum pname, GLdouble param), coord, pname, param) \
    F(void, TexGenf, (GLenum coord, GLenum pname, GLfloat param), coord, pname, param) \
    F(void, TexGeni, (GLenum coord, GLenum pname, GLint param), coord, pname, param) \
    F(void, TexGendv, (GLenum coord, GLenum pname, const GLdouble* params), coord, pname, params) \
    F(void, TexGenfv, (GLenum coord, GLenum pname, const GLfloat* params), coord, pname, params) \
    F(void, TexGeniv, (GLenum coord, GLenum pname, const GLint* params), coord, pname, params) \
    F(void, GetTexGendv, (GLenum coord, GLenum pname, GLdouble* params), coord, pname, params) \
    F(void, GetTexGenfv, (GLenum coord, GLenum pname, GLfloat* params), coord, pname, params) \
    F(void, GetTexGeniv, (GLenum coord, GLenum pname, GLint* params), coord, pname, params) \
    F(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param), target, pname, param) \
    F(void, TexEnvi, (GLenum target, GLenum pname, GLint param), target, pname, param) \
    F(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), target, pname, params) \
    F(void, TexEnviv, (GLenum target, GLenum pname, const GLint* params), target, pname, params) \
    F(void, GetTexEnvfv, (GLenum target, GLenum pname, GLfloat* params), target, pname, params) \
    F(void, GetTexEnviv, (GLenum target, GLenum pname, GLint* params), target, pname, params) \
    F(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), target, pname, param) \
    F(void, TexParameteri, (GLenum target, GLenum pname, GLint param), target, pname, param) \
    F(void, TexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), target, pname, params) \
    F(void, TexParameteriv, (GLenum target, GLenum pname, const GLint* params), target, pname, params) \
    F(void, GetTexParameterfv, (GLenum target, GLenum pname, GLfloat* params), target, pname, params) \
    F(void, GetTexParameteriv, (GLenum target, GLenum pname, GLint* params), target, pname, params) \
    F(void, GetTexLevelParameterfv, (GLenum target, GLint level, GLenum pname, GLfloat* params), target, level, pname, params) \
    F(void, GetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint* params), target, level, pname, params) \
    F(void, TexImage1D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border, GLenum format, GLenum type, const GLvoid* pixels), target, level, internalFormat, width, border, format, type, pixels) \
    F(void, TexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels), target, level, internalFormat, width, height, border, format, type, pixels) \
    F(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels), target, level, format, type, pixels) \
    /* evaluators */ \
    F(void, Map1d, (GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order, const GLdouble* points), target, u1, u2, stride, order, points) \
    F(void, Map1f, (GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat* points), target, u1, u2, stride, order, points) \
    F(void, Map2d, (GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1, GLdouble v2, GLint vstride, GLint vorder, const GLdouble* points), target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points) \
    F(void, Map2f, (GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2, GLint vstride, GLint vorder, const GLfloat* points), target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points) \
    F(void, GetMapdv, (GLenum target, GLenum query, GLdouble* v), target, query, v) \
    F(void, GetMapfv, (GLenum target, GLenum query, GLfloat* v), target, query, v) \
    F(void, GetMapiv, (GLenum target, GLenum query, GLint* v), target, query, v) \
    F(void, EvalCoord1d, (GLdouble u), u) \
    F(void, EvalCoord1f, (GLfloat u), u) \
    F(void, EvalCoord1dv, (const GLdouble* u), u) \
    F(void, EvalCoord1fv, (const GLfloat* u), u) \
    F(void, EvalCoord2d, (GLdouble u, GLdouble v), u, v) \
    F(void, EvalCoord2f, (GLfloat u, GLfloat v), u, v) \
    F(void, EvalCoord2dv, (const GLdouble* u), u) \
    F(void, EvalCoord2fv, (const GLfloat* u), u) \
    F(void, MapGrid1d, (GLint un, GLdouble u1, GLdouble u2), un, u1, u2) \
    F(void, MapGrid1f, (GLint un, GLfloat u1, GLfloat u2), un, u1, u2) \
    F(void, MapGrid2d, (GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2), un, u1, u2, vn, v1, v2) \
    F(void, MapGrid2f, (GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2), un, u1, u2, vn, v1, v2) \
    F(void, EvalPoint1, (GLint i), i) \
    F(void, EvalPoint2, (GLint i, GLint j), i, j) \
    F(void, EvalMesh1, (GLenum mode, GLint i1, GLint i2), mode, i1, i2) \
    F(void, EvalMesh2, (GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2), mode, i1, i2, j1, j2) \
    /* fog */ \
    F(void, Fogf, (GLenum pname, GLfloat param), pname, param) \
    F(void, Fogi, (GLenum pname, GLint param), pname, param) \
    F(void, Fogfv, (GLenum pname, const GLfloat* params), pname, params) \
    F(void, Fogiv, (GLenum pname, const GLint* params), pname, params) \
    /* selection and feedback */ \
    F(void, FeedbackBuffer, (GLsizei size, GLenum type, GLfloat* buffer), size, type, buffer) \
    F(void, PassThrough, (GLfloat token), token) \
    F(void, SelectBuffer, (GLsizei size, GLuint* buffer), size, buffer) \
    F(void, InitNames, ()) \
    F(void, LoadName, (GLuint name), name) \
    F(void, PushName, (GLuint name), name) \
    F(void, PopName, ()) \
    /* texture objects, sub-images and copies */ \
    F(void, GenTextures, (GLsizei n, GLuint* textures), n, textures) \
    F(void, DeleteTextures, (GLsizei n, const GLuint* textures), n, textures) \
    F(void, BindTexture, (GLenum target, GLuint texture), target, texture) \
    F(void, PrioritizeTextures, (GLsizei n, const GLuint* textures, const GLclampf* priorities), n, textures, priorities) \
    F(GLboolean, AreTexturesResident, (GLsizei n, const GLuint* textures, GLboolean* residences), n, textures, residences) \
    F(GLboolean, IsTexture, (GLuint texture), texture) \
    F(void, TexSubImage1D, (GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format, GLenum type, const GLvoid* pixels), target, level, xoffset, width, format, type, pixels) \
    F(void, TexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels), target, level, xoffset, yoffset, width, height, format, type, pixels) \
    F(void, CopyTexImage1D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLint border), target, level, internalformat, x, y, width, border) \
    F(void, CopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), target, level, internalformat, x, y, width, height, border) \
    F(void, CopyTexSubImage1D, (GLenum target, GLint level, GLint xoffset, GLint x, GLint y, GLsizei width), target, level, xoffset, x, y, width) \
    F(void, CopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), target, level, xoffset, yoffset, x, y, width, height) \
    /* vertex arrays */ \
    F(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), size, type, stride, ptr) \
    F(void, NormalPointer, (GLenum type, GLsizei stride, const GLvoid* ptr), type, stride, ptr) \
    F(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), size, type, stride, ptr) \
    F(void, IndexPointer, (GLenum type, GLsizei stride, const GLvoid* ptr), type, stride, ptr) \
    F(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), size, type, stride, ptr) \
    F(void, EdgeFlagPointer, (GLsizei stride, const GLvoid* ptr), stride, ptr) \
    F(void, GetPointerv, (GLenum pname, GLvoid** params), pname, params) \
    F(void, ArrayElement, (GLint i), i) \
    F(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), mode, first, count) \
    F(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), mode, count, type, indices) \
    F(void, InterleavedArrays, (GLenum format, GLsizei stride, const GLvoid* pointer), format, stride, pointer)
// clang-format on

namespace zq::brenn {

// Looks an entry point up by its zero-terminated name; raises when it is missing.
using ProcResolver = std::function<void*(const char* name)>;

// Makes two declarations from a row: an alias for the function type and the slot, a pointer to
// that type. The row for Clear gives PFN_glClear as void(GLbitfield mask) and an extern
// PFN_glClear* named glClear. P arrives with its parentheses, so R followed by P already spells a
// function type. The dots take up the argument names, which a declaration has no use for and which
// rows such as Finish don't have. The alias is not itself a pointer, hence the asterisk wherever a
// slot is declared or an address is cast.
#define ZQ_GL_DECLARE_SLOT(R, N, P, ...)                                                                               \
    using PFN_gl##N = R P;                                                                                             \
    extern PFN_gl##N* gl##N;
// Passing the macro for both F and U gives the unchecked glGetError a slot too. The slots are only
// declared here, so many source files can include the header while GLFunctionPtrs.cpp holds the
// single definition of each. A changed parameter list in a row alters the type the resolved
// address is cast to, and the compiler can't compare that with the real function. A row must
// therefore match the OpenGL signature exactly: a wrong width or count would go unnoticed until
// the call.
ZQ_GL_FUNCTIONS(ZQ_GL_DECLARE_SLOT, ZQ_GL_DECLARE_SLOT)
#undef ZQ_GL_DECLARE_SLOT

// Number of functions in the table (OpenGL 1.1 has 336).
#define ZQ_GL_COUNT_ONE(...) +1
constexpr int glFunctionCount = 0 ZQ_GL_FUNCTIONS(ZQ_GL_COUNT_ONE, ZQ_GL_COUNT_ONE);
#undef ZQ_GL_COUNT_ONE

// Resolves every slot through resolve, in table order, each stored right
// after it is resolved. Does nothing when the last slot is already set.
void loadGLEntryPoints(const ProcResolver& resolve);
// Sets every slot back to null.
void clearGLEntryPoints();

} // namespace zq::brenn
