/*
 * Supplies the vocabulary of the OpenGL calls: fixed-width aliases for the argument types and
 * compile-time numbers for the arguments. It holds no state and runs no code. The numbers are
 * those the OpenGL and GLU libraries expect, so a mistyped one still compiles and shows up only as
 * a GL error or a wrong picture. GLbitfield constants are masks to be joined with |, while a
 * GLenum names one choice. Names may share a number, as GL_POINTS, GL_NONE, GL_ZERO and
 * GL_NO_ERROR do with 0, so a bare number can't be traced back to a name without knowing the call.
 */
#pragma once
// OpenGL 1.1 and GLU 1.2 types and the constants the system's drawing code
// uses. Our own definitions: no OpenGL header is included anywhere in the
// product, the libraries are opened at run time.

#include <cstdint>

namespace zq::brenn {

using GLenum = std::uint32_t;
using GLbitfield = std::uint32_t;
using GLuint = std::uint32_t;
using GLint = std::int32_t;
using GLsizei = std::int32_t;
using GLboolean = std::uint8_t;
using GLbyte = std::int8_t;
using GLubyte = std::uint8_t;
using GLshort = std::int16_t;
using GLushort = std::uint16_t;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;
using GLvoid = void;

// Opaque GLU objects, only ever handled through pointers.
struct GLUquadric;
// Left incomplete on purpose of use: the compiler refuses to create, copy or measure one, and
// since each is its own type it also refuses a pointer to one where another is wanted.
struct GLUnurbs;
struct GLUtesselator;
using GLUquadricObj = GLUquadric;
using GLUtriangulatorObj = GLUtesselator;
using _GLUfuncptr = void (*)();

// Booleans
constexpr GLboolean GL_FALSE = 0;
// One byte wide, unlike the 32-bit GLenum values. Arrays that glGetBooleanv fills must therefore
// be GLboolean arrays, not arrays of GLint.
constexpr GLboolean GL_TRUE = 1;

// Errors
constexpr GLenum GL_NO_ERROR = 0;
// An error code stays recorded until glGetError reads it, and that read resets it. The error found
// after a call may thus stem from an earlier unchecked one.
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
// The two stack errors come from unbalanced push and pop calls: too many pushes overflow, a pop
// with nothing left to take underflows.
constexpr GLenum GL_STACK_OVERFLOW = 0x0503;
constexpr GLenum GL_STACK_UNDERFLOW = 0x0504;
// After this error the GL state is undefined, whereas a command that raises one of the other
// errors is ignored.
constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;

// Primitives
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
// The loop adds a closing line from the last vertex to the first. Six vertices give 3 separate
// lines with GL_LINES, 5 with GL_LINE_STRIP and 6 with GL_LINE_LOOP.
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
// After the first triangle each further vertex adds one more. Six vertices give 2 triangles with
// GL_TRIANGLES but 4 with a strip or a fan.
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_QUADS = 0x0007;
// Vertices come in pairs across the strip, not around each quad as with GL_QUADS, so the two need
// different vertex orders. Six vertices give 1 quad with GL_QUADS and 2 with the strip.
constexpr GLenum GL_QUAD_STRIP = 0x0008;
// The outline must be convex; concave shapes have to be split first, for instance with a GLU
// tesselator.
constexpr GLenum GL_POLYGON = 0x0009;

// Clear and attribute masks
constexpr GLbitfield GL_CURRENT_BIT = 0x00000001;
// Each attribute group has a bit of its own, so glPushAttrib can save several at once and the
// matching glPopAttrib brings back just those groups.
constexpr GLbitfield GL_POINT_BIT = 0x00000002;
constexpr GLbitfield GL_LINE_BIT = 0x00000004;
constexpr GLbitfield GL_POLYGON_BIT = 0x00000008;
constexpr GLbitfield GL_POLYGON_STIPPLE_BIT = 0x00000010;
constexpr GLbitfield GL_PIXEL_MODE_BIT = 0x00000020;
constexpr GLbitfield GL_LIGHTING_BIT = 0x00000040;
constexpr GLbitfield GL_FOG_BIT = 0x00000080;
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_ACCUM_BUFFER_BIT = 0x00000200;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
constexpr GLbitfield GL_VIEWPORT_BIT = 0x00000800;
constexpr GLbitfield GL_TRANSFORM_BIT = 0x00001000;
constexpr GLbitfield GL_ENABLE_BIT = 0x00002000;
// Of these masks glClear accepts the color, depth, accumulation and stencil bits; another bit
// makes it fail with GL_INVALID_VALUE. Color with depth is 0x4000 | 0x0100 = 0x4100.
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
constexpr GLbitfield GL_HINT_BIT = 0x00008000;
constexpr GLbitfield GL_EVAL_BIT = 0x00010000;
constexpr GLbitfield GL_LIST_BIT = 0x00020000;
constexpr GLbitfield GL_TEXTURE_BIT = 0x00040000;
constexpr GLbitfield GL_SCISSOR_BIT = 0x00080000;
// The union of the twenty bits above: the highest is 0x00080000, and all bits up to it give
// 0x000FFFFF.
constexpr GLbitfield GL_ALL_ATTRIB_BITS = 0x000FFFFF;
// The client masks are for glPushClientAttrib and reuse the low bits of the server masks. The type
// is the same, so the compiler accepts a mix-up: this one given to glPushAttrib would save the
// GL_CURRENT_BIT group.
constexpr GLbitfield GL_CLIENT_PIXEL_STORE_BIT = 0x00000001;
constexpr GLbitfield GL_CLIENT_VERTEX_ARRAY_BIT = 0x00000002;
constexpr GLbitfield GL_CLIENT_ALL_ATTRIB_BITS = 0xFFFFFFFF;

// Capabilities
constexpr GLenum GL_POINT_SMOOTH = 0x0B10;
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
constexpr GLenum GL_LINE_STIPPLE = 0x0B24;
constexpr GLenum GL_POLYGON_SMOOTH = 0x0B41;
constexpr GLenum GL_POLYGON_STIPPLE = 0x0B42;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_LIGHTING = 0x0B50;
// While enabled, glColor calls also set the material properties chosen with glColorMaterial.
// Choose them before enabling, or the current color overwrites the default choice of properties.
constexpr GLenum GL_COLOR_MATERIAL = 0x0B57;
constexpr GLenum GL_FOG = 0x0B60;
// Works only when the framebuffer has a depth buffer; without one the test behaves as if it
// passed.
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_STENCIL_TEST = 0x0B90;
// Brings normals back to unit length after the modelview transform. Needed when that matrix
// scales, as lighting computed from longer or shorter normals comes out too bright or too dark.
constexpr GLenum GL_NORMALIZE = 0x0BA1;
constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
constexpr GLenum GL_DITHER = 0x0BD0;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_INDEX_LOGIC_OP = 0x0BF1;
// While a color logic operation is enabled, it takes the place of blending.
constexpr GLenum GL_COLOR_LOGIC_OP = 0x0BF2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
// Each texture coordinate has its own generation switch, so S and T must both be enabled to
// generate coordinates for a two-dimensional texture.
constexpr GLenum GL_TEXTURE_GEN_S = 0x0C60;
constexpr GLenum GL_TEXTURE_GEN_T = 0x0C61;
constexpr GLenum GL_TEXTURE_GEN_R = 0x0C62;
constexpr GLenum GL_TEXTURE_GEN_Q = 0x0C63;
constexpr GLenum GL_AUTO_NORMAL = 0x0D80;
constexpr GLenum GL_TEXTURE_1D = 0x0DE0;
// Serves both as the switch for glEnable and as the target for calls such as glBindTexture. With
// both dimensions enabled, the two-dimensional texture is the one applied.
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_POLYGON_OFFSET_POINT = 0x2A01;
constexpr GLenum GL_POLYGON_OFFSET_LINE = 0x2A02;
// Not next to the point and line values, so the three can't be reached by adding an index to the
// first.
constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;
// Base of a run: plane i is GL_CLIP_PLANE0 + i, so plane 5 is 0x3005. OpenGL guarantees at least
// six planes.
constexpr GLenum GL_CLIP_PLANE0 = 0x3000;
// Base of a run like the clip planes: light 7 is 0x4007, and at least eight exist. A light that is
// enabled has no effect until GL_LIGHTING is enabled too.
constexpr GLenum GL_LIGHT0 = 0x4000;

// Client arrays
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
// The array names go to glEnableClientState and glDisableClientState. glEnable does not take them
// in OpenGL 1.1.
constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
constexpr GLenum GL_COLOR_ARRAY = 0x8076;
constexpr GLenum GL_INDEX_ARRAY = 0x8077;
constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;
constexpr GLenum GL_EDGE_FLAG_ARRAY = 0x8079;

// Matrices
constexpr GLenum GL_MATRIX_MODE = 0x0BA0;
// The modes for glMatrixMode, each selecting its own matrix stack. The choice persists, so code
// that switches to the projection has to switch back before it issues modelview transforms.
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_TEXTURE = 0x1702;
// The depth counts the current matrix, so it reads 1 when nothing has been pushed.
constexpr GLenum GL_MODELVIEW_STACK_DEPTH = 0x0BA3;
constexpr GLenum GL_PROJECTION_STACK_DEPTH = 0x0BA4;
// Queries of a matrix write 16 values, column after column. The translation therefore sits at
// indexes 12, 13 and 14, not at 3, 7 and 11.
constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;
constexpr GLenum GL_PROJECTION_MATRIX = 0x0BA7;

// State queries
constexpr GLenum GL_CURRENT_COLOR = 0x0B00;
constexpr GLenum GL_POINT_SIZE = 0x0B11;
constexpr GLenum GL_LINE_WIDTH = 0x0B21;
// Writes four integers: x, y, width and height. The caller's buffer must have room for all four,
// as the query call has no size argument to check against.
constexpr GLenum GL_VIEWPORT = 0x0BA2;
constexpr GLenum GL_SCISSOR_BOX = 0x0C10;
constexpr GLenum GL_COLOR_CLEAR_VALUE = 0x0C22;
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
// OpenGL promises at least 32 levels here, so deeper nesting of glPushMatrix needs this query
// first.
constexpr GLenum GL_MAX_MODELVIEW_STACK_DEPTH = 0x0D36;
// Reads 0 while the default texture is bound. Saving this value and binding it again restores the
// caller's texture.
constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;

// Buffers
constexpr GLenum GL_NONE = 0;
constexpr GLenum GL_FRONT_LEFT = 0x0400;
constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
// Used for two kinds of argument: color buffers in glDrawBuffer, and polygon faces in calls such
// as glPolygonMode and glMaterialfv.
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;

// Comparison functions
constexpr GLenum GL_NEVER = 0x0200;
// The incoming value stands on the left: with GL_LESS a fragment at depth 0.3 passes against a
// stored 0.5, and one at 0.5 fails.
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
// The low three bits combine: 1 is less, 2 is equal, 4 is greater. GL_LEQUAL is thus 1 + 2 = 3,
// GL_NOTEQUAL is 1 + 4 = 5 and GL_ALWAYS has all three.
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_NOTEQUAL = 0x0205;
constexpr GLenum GL_GEQUAL = 0x0206;
constexpr GLenum GL_ALWAYS = 0x0207;

// Blending
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
// In OpenGL 1.1 the source color factors are valid only for the destination, and the destination
// color factors further down only for the source.
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
// Paired with GL_SRC_ALPHA for ordinary transparency. A source of 1.0 with alpha 0.25 over a
// stored 0.2 gives 1.0 * 0.25 + 0.2 * 0.75 = 0.4.
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
// Destination alpha needs alpha bits in the framebuffer; without them it counts as 1.
constexpr GLenum GL_DST_ALPHA = 0x0304;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
// A source factor only: the smaller of source alpha and 1 minus destination alpha. Alpha 0.8 over
// a stored 0.5 gives 0.5.
constexpr GLenum GL_SRC_ALPHA_SATURATE = 0x0308;

// Shading, polygons, hints
constexpr GLenum GL_FLAT = 0x1D00;
constexpr GLenum GL_SMOOTH = 0x1D01;
constexpr GLenum GL_POINT = 0x1B00;
// GL_POINT, GL_LINE and GL_FILL are modes for glPolygonMode. The primitives are GL_POINTS and
// GL_LINES, which have other numbers.
constexpr GLenum GL_LINE = 0x1B01;
constexpr GLenum GL_FILL = 0x1B02;
constexpr GLenum GL_CW = 0x0900;
// The initial front face. A transform that mirrors the picture reverses the apparent winding, and
// with it the faces that GL_CULL_FACE drops.
constexpr GLenum GL_CCW = 0x0901;
constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
constexpr GLenum GL_POINT_SMOOTH_HINT = 0x0C51;
constexpr GLenum GL_LINE_SMOOTH_HINT = 0x0C52;
constexpr GLenum GL_POLYGON_SMOOTH_HINT = 0x0C53;
constexpr GLenum GL_FOG_HINT = 0x0C54;
// Hints are wishes: the implementation may ignore them, so the result must not depend on one.
constexpr GLenum GL_DONT_CARE = 0x1100;
constexpr GLenum GL_FASTEST = 0x1101;
constexpr GLenum GL_NICEST = 0x1102;

// Data types
constexpr GLenum GL_BYTE = 0x1400;
// The type tells OpenGL how to read memory passed as an untyped pointer. The compiler can't
// compare the two, so a wrong type makes the library read wrong values or run past the array.
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_SHORT = 0x1402;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_INT = 0x1404;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;
// Not the number after GL_FLOAT: the run breaks at 0x1406, so types can't be stepped through by
// adding one.
constexpr GLenum GL_DOUBLE = 0x140A;

// Pixel formats
constexpr GLenum GL_COLOR_INDEX = 0x1900;
constexpr GLenum GL_STENCIL_INDEX = 0x1901;
constexpr GLenum GL_DEPTH_COMPONENT = 0x1902;
constexpr GLenum GL_RED = 0x1903;
constexpr GLenum GL_GREEN = 0x1904;
constexpr GLenum GL_BLUE = 0x1905;
constexpr GLenum GL_ALPHA = 0x1906;
// Names the layout of pixel data in the caller's memory, in that byte order for GL_UNSIGNED_BYTE.
// GL_RGB takes 3 such bytes a pixel, GL_RGBA takes 4.
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_LUMINANCE = 0x1909;
constexpr GLenum GL_LUMINANCE_ALPHA = 0x190A;
// The sized names ask for 8 bits per component inside the texture. They go in the internal format
// argument of glTexImage2D, never in the format argument that describes the caller's pixels.
constexpr GLenum GL_ALPHA8 = 0x803C;
constexpr GLenum GL_LUMINANCE8 = 0x8040;
constexpr GLenum GL_RGB8 = 0x8051;
constexpr GLenum GL_RGBA8 = 0x8058;

// Pixel storage
constexpr GLenum GL_UNPACK_ROW_LENGTH = 0x0CF2;
// Each row read from memory starts at a multiple of this value, initially 4. An RGB row of 5
// pixels has 15 bytes and is taken to occupy 16, so tightly packed rows need an alignment of 1.
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
// The pack values govern pixels written to memory, as by glReadPixels, and the unpack values
// pixels read from it. Setting one side leaves the other unchanged.
constexpr GLenum GL_PACK_ROW_LENGTH = 0x0D02;
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;

// Textures
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_TEXTURE_ENV_COLOR = 0x2201;
constexpr GLenum GL_MODULATE = 0x2100;
constexpr GLenum GL_DECAL = 0x2101;
// Shared by the texture environment and the stencil operations, where it fills the gap between
// GL_KEEP and GL_INCR.
constexpr GLenum GL_REPLACE = 0x1E01;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
// The first word tells how texels are picked within a level, the last how levels are combined. The
// four mipmap filters are valid for minification only.
constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
// Starts as GL_NEAREST_MIPMAP_LINEAR. A texture given only level 0 is incomplete under that filter
// and is drawn as if texturing were off, so set GL_NEAREST or GL_LINEAR for it.
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
// Limits coordinates to 0 through 1. With linear filtering, texels at the edge can still blend
// with the border color.
constexpr GLenum GL_CLAMP = 0x2900;
// Keeps just the fraction of a coordinate: 1.25 samples at 0.25, and -0.25 at 0.75.
constexpr GLenum GL_REPEAT = 0x2901;

// Stencil operations
constexpr GLenum GL_KEEP = 0x1E00;
// Increment and decrement stop at the ends and don't wrap: in an 8-bit stencil buffer 255 stays
// 255 and 0 stays 0.
constexpr GLenum GL_INCR = 0x1E02;
constexpr GLenum GL_DECR = 0x1E03;
// Flips the bits of the stored stencil value. The same number is also an operation for glLogicOp.
constexpr GLenum GL_INVERT = 0x150A;

// Strings
constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
// Names one string with the extensions separated by spaces. Compare whole words, as one
// extension's name can be the beginning of another's.
constexpr GLenum GL_EXTENSIONS = 0x1F03;

// Render modes
constexpr GLenum GL_RENDER = 0x1C00;
constexpr GLenum GL_FEEDBACK = 0x1C01;
// In feedback and selection mode nothing is drawn. The result buffer must be set before entering
// the mode, and glRenderMode reports the results when leaving it, with a negative value if the
// buffer was too small.
constexpr GLenum GL_SELECT = 0x1C02;

// Display lists
constexpr GLenum GL_COMPILE = 0x1300;
// Runs the commands while recording them; with GL_COMPILE they take effect only when the list is
// called.
constexpr GLenum GL_COMPILE_AND_EXECUTE = 0x1301;

// Interleaved array formats
constexpr GLenum GL_V2F = 0x2A20;
constexpr GLenum GL_V3F = 0x2A21;
// The name spells the layout of one vertex: 4 color bytes and 2 floats make 12 bytes. GL_T2F_V3F
// has 2 + 3 floats, which is 20 bytes. A stride of 0 means vertices follow each other at that
// distance.
constexpr GLenum GL_C4UB_V2F = 0x2A22;
constexpr GLenum GL_T2F_V3F = 0x2A27;

// GLU
constexpr GLenum GLU_INVALID_ENUM = 100900;
// GLU error codes lie in a range of their own, so a code tells by its number whether GL or GLU
// defined it.
constexpr GLenum GLU_INVALID_VALUE = 100901;
constexpr GLenum GLU_OUT_OF_MEMORY = 100902;
constexpr GLenum GLU_VERSION = 100800;
constexpr GLenum GLU_EXTENSIONS = 100801;
// The GLU drawing styles are not the polygon modes: GL_FILL is 0x1B02, GLU_FILL is 100012. Both
// are GLenum, so the compiler accepts either in the other's place.
constexpr GLenum GLU_FILL = 100012;
constexpr GLenum GLU_LINE = 100011;
constexpr GLenum GLU_POINT = 100010;
constexpr GLenum GLU_SILHOUETTE = 100013;
constexpr GLenum GLU_SMOOTH = 100000;
// Gives one normal per facet, GLU_SMOOTH one per vertex and GLU_NONE none, which leaves lighting
// without usable normals for the quadric.
constexpr GLenum GLU_FLAT = 100001;
constexpr GLenum GLU_NONE = 100002;
constexpr GLenum GLU_OUTSIDE = 100020;
// Turns the quadric's normals inward, for a surface lit and seen from within.
constexpr GLenum GLU_INSIDE = 100021;

} // namespace zq::brenn
