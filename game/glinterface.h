// glinterface.h - the few flat-coloured shapes every drawing in the game is built from.
#pragma once

// The six planes bounding what a projection and model-view matrix pair can
// show (left, right, bottom, top, near, far), each facing inwards and scaled
// so that a point's value is its distance in model units. A plane whose
// normal vanishes (a degenerate matrix) has all four numbers 0 and never
// rejects anything.
struct view_volume {
    double planes[6][4];
};

// Both matrices column-major, as OpenGL hands them out.
view_volume make_view_volume(const float projection[16], const float modelview[16]);
// True only when the ball of `radius` around (x, y, z) lies wholly beyond one
// plane, with room to spare for the rounding of the float pipeline: such a
// shape cannot reach a single pixel.
bool outside_view(const view_volume& volume, float x, float y, float z, float radius);

// Stateless: every drawable owns one. Each primitive saves and restores the
// model-view matrix around its drawing, so the caller's matrix never changes.
// Colours are 0-255 ints; only the low byte of each is used.
class glinterface {
public:
    glinterface();
    ~glinterface();

    // Filled square of edge `side` centred on (x, y, z): orientation 2 lies in
    // XZ, 3 in XY, anything else in YZ. The centre is float because 3D text
    // and the turn guides sit between whole cells.
    void square_3D(float x, float y, float z, int r, int g, int b, int a, float side, int orientation);
    // Filled square in the XY plane reaching `half` to each side of (x, y, z).
    void square(float x, float y, float z, int r, int g, int b, int a, float half);
    // One segment in the caller's line width; colour is four ints.
    void line(float x1, float y1, float z1, float x2, float y2, float z2, const int* color);
    // The 12 edges of the axis-aligned cube of half-edge `half`.
    void cube_skeleton(float x, float y, float z, int r, int g, int b, int a, float half);
    // The 6 filled faces of the same cube.
    void solid_cube(float x, float y, float z, int r, int g, int b, int a, float half);
    void cube(float x, float y, float z, int r, int g, int b, int a, float half);

    // Between these two calls solid cubes that lie wholly outside the view of
    // the matrices current at begin_culling() are not sent to OpenGL. The
    // picture is the same to the pixel; what goes is the cost of the draw
    // calls for trail cells behind the camera or beside a split-screen
    // viewport. The model-view matrix must not change in between, apart from
    // the primitives' own save and restore.
    static void begin_culling();
    static void end_culling();

    // Between these two calls solid cubes are gathered, already moved to
    // their places, and sent as one draw in the order they were asked for:
    // the software rasteriser pays far more per draw call than per cube.
    // Only solid cubes may be drawn in between (any other primitive of this
    // class sends the gathered cubes first); the matrices must not change.
    static void begin_cube_batch();
    static void end_cube_batch();

    void lookat(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz);
};
