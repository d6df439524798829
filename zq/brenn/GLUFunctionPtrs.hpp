/*
 * Describes each GLU function once, as a table row, and lets other code turn the rows into
 * whatever it needs by passing in a macro. Slot declarations, definitions, resolving, clearing and
 * the checked methods all expand from these rows, so a changed signature reaches them together. A
 * slot may be called only between a successful loadGLUEntryPoints and clearGLUEntryPoints, and
 * clearing has to come before the library behind the pointers is released. Row order matters:
 * gluUnProject must stay the last required row, because the loader takes its slot being set as
 * proof that all required rows were resolved.
 */
#pragma once
// The GLU entry-point table: one process-wide slot per function, null until
// the library loader resolves it. ZQ_GLU_FUNCTIONS lists the GLU 1.2
// functions, which every GLU library must have, in resolution order;
// ZQ_GLU_LATER_FUNCTIONS the later additions, resolved only where the
// library has them (their slots stay null otherwise).

#include "zq/brenn/GLConsts.hpp"
#include "zq/brenn/GLFunctionPtrs.hpp"

// F(result, full name, (parameters), argument names...); U(...) for
// gluErrorString, which the check itself calls and which has no checked method.
// clang-format off
#define ZQ_GLU_FUNCTIONS(F, U) \
    F(GLint, gluBuild1DMipmaps, (GLenum target, GLint internalFormat, GLsizei width, GLenum format, GLenum type, const void* data), target, internalFormat, width, format, type, data) \
    F(GLint, gluBuild2DMipmaps, (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* data), target, internalFormat, width, height, format, type, data) \
    U(const GLubyte*, gluErrorString, (GLenum error), error) \
    F(const GLubyte*, gluGetString, (GLenum name), name) \
    F(void, gluCylinder, (GLUquadric* quad, GLdouble base, GLdouble top, GLdouble height, GLint slices, GLint stacks), quad, base, top, height, slices, stacks) \
    F(void, gluDisk, (GLUquadric* quad, GLdouble inner, GLdouble outer, GLint slices, GLint loops), quad, inner, outer, slices, loops) \
    F(void, gluPartialDisk, (GLUquadric* quad, GLdouble inner, GLdouble outer, GLint slices, GLint loops, GLdouble start, GLdouble sweep), quad, inner, outer, slices, loops, start, sweep) \
    F(void, gluSphere, (GLUquadric* quad, GLdouble radius, GLint slices, GLint stacks), quad, radius, slices, stacks) \
    F(void, gluBeginCurve, (GLUnurbs* nurb), nurb) \
    F(void, gluBeginPolygon, (GLUtesselator* tess), tess) \
    F(void, gluBeginSurface, (GLUnurbs* nurb), nurb) \
    F(void, gluBeginTrim, (GLUnurbs* nurb), nurb) \
    F(void, gluEndCurve, (GLUnurbs* nurb), nurb) \
    F(void, gluEndPolygon, (GLUtesselator* tess), tess) \
    F(void, gluEndSurface, (GLUnurbs* nurb), nurb) \
    F(void, gluEndTrim, (GLUnurbs* nurb), nurb) \
    F(void, gluDeleteNurbsRenderer, (GLUnurbs* nurb), nurb) \
    F(void, gluDeleteQuadric, (GLUquadric* quad), quad) \
    F(void, gluDeleteTess, (GLUtesselator* tess), tess) \
    F(void, gluGetNurbsProperty, (GLUnurbs* nurb, GLenum property, GLfloat* data), nurb, property, data) \
    F(void, gluGetTessProperty, (GLUtesselator* tess, GLenum which, GLdouble* data), tess, which, data) \
    F(void, gluLoadSamplingMatrices, (GLUnurbs* nurb, const GLfloat* model, const GLfloat* perspective, const GLint* view), nurb, model, perspective, view) \
    F(GLUnurbs*, gluNewNurbsRenderer, ()) \
    F(GLUquadric*, gluNewQuadric, ()) \
    F(GLUtesselator*, gluNewTess, ()) \
    F(void, gluNextContour, (GLUtesselator* tess, GLenum type), tess, type) \
    F(void, gluNurbsCallback, (GLUnurbs* nurb, GLenum which, _GLUfuncptr callback), nurb, which, callback) \
    F(void, gluNurbsCurve, (GLUnurbs* nurb, GLint knotCount, GLfloat* knots, GLint stride, GLfloat* control, GLint order, GLenum type), nurb, knotCount, knots, stride, control, order, type) \
    F(void, gluNurbsProperty, (GLUnurbs* nurb, GLenum property, GLfloat value), nurb, property, value) \
    F(void, gluNurbsSurface, (GLUnurbs* nurb, GLint sKnotCount, GLfloat* sKnots, GLint tKnotCount, GLfloat* tKnots, GLint sStride, GLint tStride, GLfloat* control, GLint sOrder, GLint tOrder, GLenum type), nurb, sKnotCount, sKnots, tKnotCount, tKnots, sStride, tStride, control, sOrder, tOrder, type) \
    F(void, gluPwlCurve, (GLUnurbs* nurb, GLint count, GLfloat* data, GLint stride, GLenum type), nurb, count, data, stride, type) \
    F(void, gluQuadricCallback, (GLUquadric* quad, GLenum which, _GLUfuncptr callback), quad, which, callback) \
    F(void, gluQuadricDrawStyle, (GLUquadric* quad, GLenum draw), quad, draw) \
    F(void, gluQuadricNormals, (GLUquadric* quad, GLenum normal), quad, normal) \
    F(void, gluQuadricOrientation, (GLUquadric* quad, GLenum orientation), quad, orientation) \
    F(void, gluQuadricTexture, (GLUquadric* quad, GLboolean texture), quad, texture) \
    F(void, gluTessBeginContour, (GLUtesselator* tess), tess) \
    F(void, gluTessBeginPolygon, (GLUtesselator* tess, GLvoid* data), tess, data) \
    F(void, gluTessCallback, (GLUtesselator* tess, GLenum which, _GLUfuncptr callback), tess, which, callback) \
    F(void, gluTessEndContour, (GLUtesselator* tess), tess) \
    F(void, gluTessEndPolygon, (GLUtesselator* tess), tess) \
    F(void, gluTessNormal, (GLUtesselator* tess, GLdouble valueX, GLdouble valueY, GLdouble valueZ), tess, valueX, valueY, valueZ) \
    F(void, gluTessProperty, (GLUtesselator* tess, GLenum which, GLdouble data), tess, which, data) \
    F(void, gluTessVertex, (GLUtesselator* tess, GLdouble* location, GLvoid* data), tess, location, data) \
    F(void, gluLookAt, (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ), eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ) \
    F(void, gluOrtho2D, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top), left, right, bottom, top) \
    F(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar), fovy, aspect, zNear, zFar) \
    F(void, gluPickMatrix, (GLdouble x, GLdouble y, GLdouble delX, GLdouble delY, GLint* viewport), x, y, delX, delY, viewport) \
    F(GLint, gluProject, (GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble* model, const GLdouble* proj, const GLint* view, GLdouble* winX, GLdouble* winY, GLdouble* winZ), objX, objY, objZ, model, proj, view, winX, winY, winZ) \
    F(GLint, gluScaleImage, (GLenum format, GLsizei wIn, GLsizei hIn, GLenum typeIn, const void* dataIn, GLsizei wOut, GLsizei hOut, GLenum typeOut, GLvoid* dataOut), format, wIn, hIn, typeIn, dataIn, wOut, hOut, typeOut, dataOut) \
    F(GLint, gluUnProject, (GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble* model, const GLdouble* proj, const GLint* view, GLdouble* objX, GLdouble* objY, GLdouble* objZ), winX, winY, winZ, model, proj, view, objX, objY, objZ)
// clang-format on

#define ZQ_GLU_LATER_FUNCTIONS(F)                                                                                      \
    F(GLint, gluBuild1DMipmapLevels,                                                                                   \
      (GLenum target, GLint internalFormat, GLsizei width, GLenum format, GLenum type, GLint level, GLint base,        \
       GLint max, const void* data),                                                                                   \
      target, internalFormat, width, format, type, level, base, max, data)                                             \
    F(GLint, gluBuild2DMipmapLevels,                                                                                   \
      (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type, GLint level,    \
       GLint base, GLint max, const void* data),                                                                       \
      target, internalFormat, width, height, format, type, level, base, max, data)                                     \
    F(GLint, gluBuild3DMipmapLevels,                                                                                   \
      (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,  \
       GLint level, GLint base, GLint max, const void* data),                                                          \
      target, internalFormat, width, height, depth, format, type, level, base, max, data)                              \
    F(GLint, gluBuild3DMipmaps,                                                                                        \
      (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,  \
       const void* data),                                                                                              \
      target, internalFormat, width, height, depth, format, type, data)                                                \
    F(GLboolean, gluCheckExtension, (const GLubyte* extName, const GLubyte* extString), extName, extString)            \
    F(void, gluNurbsCallbackData, (GLUnurbs * nurb, GLvoid * userData), nurb, userData)                                \
    F(void, gluNurbsCallbackDataEXT, (GLUnurbs * nurb, GLvoid * userData), nurb, userData)                             \
    F(GLint, gluUnProject4,                                                                                            \
      (GLdouble winX, GLdouble winY, GLdouble winZ, GLdouble clipW, const GLdouble* model, const GLdouble* proj,       \
       const GLint* view, GLdouble nearVal, GLdouble farVal, GLdouble* objX, GLdouble* objY, GLdouble* objZ,           \
       GLdouble* objW),                                                                                                \
      winX, winY, winZ, clipW, model, proj, view, nearVal, farVal, objX, objY, objZ, objW)

namespace zq::brenn {

// PFN_ names a function type, not a pointer type, which is why the slot adds its own star. The row
// for gluOrtho2D becomes "using PFN_gluOrtho2D = void (GLdouble left, GLdouble right, GLdouble
// bottom, GLdouble top);" followed by "extern PFN_gluOrtho2D* gluOrtho2D;". The parameter list
// sits in parentheses in the table so that its commas do not split it into several macro
// arguments. The argument names after it are dropped here; the checked methods use them to forward
// the call. With extern this header only declares the slots, and the single definition of each
// stays in the source file, so many files can include it.
#define ZQ_GLU_DECLARE_SLOT(R, N, P, ...)                                                                              \
    using PFN_##N = R P;                                                                                               \
    extern PFN_##N* N;
// The same macro goes in for both F and U because gluErrorString needs a slot like the others;
// only the checked methods pass an empty macro for U. The slots carry the plain GLU names inside
// zq::brenn, so a class member of the same name hides them, and GLUFunctions therefore writes
// ::zq::brenn:: in front when it means the slot. After a successful load the slots of this list
// are set, while those of the later list may still be null and have to be tested before a call, as
// GLUFunctions does.
ZQ_GLU_FUNCTIONS(ZQ_GLU_DECLARE_SLOT, ZQ_GLU_DECLARE_SLOT)
ZQ_GLU_LATER_FUNCTIONS(ZQ_GLU_DECLARE_SLOT)
#undef ZQ_GLU_DECLARE_SLOT

// Resolves every GLU 1.2 slot through resolve, in table order, each stored
// right after it is resolved; then the later additions through
// resolveOptional, which returns null for a function the library lacks.
// Does nothing when the last GLU 1.2 slot is already set.
void loadGLUEntryPoints(const ProcResolver& resolve, const ProcResolver& resolveOptional);
// Sets every slot back to null.
void clearGLUEntryPoints();

} // namespace zq::brenn
