// camera.h - an eye, a target and an up vector turned into the view transform.
#pragma once

class glinterface;

// The camera never moves by itself: its owner writes new points before each
// frame (the frame's animate step calls keep_apart) and the caller loads an
// identity model-view matrix before locate().
class camera {
public:
    float eye[3] = {0.0f, 0.0f, 0.0f};    // position of the viewer
    float target[3] = {0.0f, 0.0f, 0.0f}; // point looked at
    float up[3] = {0.0f, 1.0f, 0.0f};     // requested up direction
    glinterface* gl = nullptr;            // owned; without it locate does nothing

    camera();
    ~camera();
    camera(const camera&) = delete;
    camera& operator=(const camera&) = delete;

    void set_coordinates(float ex, float ey, float ez, float tx, float ty, float tz);
    // The eye comes from a face's stored camera point, which is whole cells.
    void update_pos(int ex, int ey, int ez, float tx, float ty, float tz);
    void restart();
    // An eye standing on its target gets the target moved a hair along x, so that
    // there is a direction to look in; the animate step, before the camera is located.
    void keep_apart();
    // Multiplies the view transform onto the current model-view matrix; an eye still
    // on its target looks as keep_apart would have it.
    void locate() const;
};

// The up vector locate() hands to gluLookAt for a normalised view direction d
// and a requested up u: a nearly vertical view gets a horizontal up.
void camera_choose_up(const float d[3], const float u[3], float out[3]);
