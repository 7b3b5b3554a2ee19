// miniature.h - a stage's cubes as a small turning preview; also holds the stage's best score.
#pragma once

#include "game_data.h"

class glinterface;
class plane;

constexpr int kNoBestScore = 111111; // best_score before the stage is ever cleared

class miniature {
public:
    int color[4];                       // boxes; its alpha also applies to the outlines
    int cubes[kMaxStageCubes][3];       // the stage's cube list (first kMaxStageCubes kept)
    int world[kMaxStageCubes][3];       // cube + offset: positions in the scene
    int bound_max[3];                   // per axis, largest cube coordinate + 2; 0 without cubes
    int bound_min[3];                   // per axis, smallest cube coordinate; 1000 without cubes
    int offset[3];                      // where the model stands
    int view_eye[3];                    // eye of the camera that looks at it; set by the game object
    int view_target[3];                 // point that camera looks at
    int cube_count;                     // cubes given to the constructor (may exceed those kept)
    glinterface* gl;                    // owned
    int best_score;                     // stage record; loaded from and saved to the save file
    int angle;                          // degrees about the vertical axis, 0..359; advanced by the game object
    const char* name;                   // not copied
    float scale;                        // drawn size about the turning centre: 1, or less for a
                                        // custom stage too large for the browser's preview; set by the game object

    // Coordinates beyond +-kMaxCubeCoord are pulled onto that limit, so every
    // field built from a miniature stays well inside int and exact float range.
    miniature(const int (*cube_list)[3], int count, int a, int b, int c, const char* stage_name);
    ~miniature();
    miniature(const miniature&) = delete;
    miniature& operator=(const miniature&) = delete;

    void change_color(int r, int g, int b, int a);
    void print() const;
    // Cubes actually held: min(cube_count, kMaxStageCubes), never negative.
    int kept_cubes() const;
    // The point the model turns about (a vertical line through it).
    void pivot(int& px, int& py, int& pz) const;
    // The point of the turning line halfway up the boxes: the model is scaled about it.
    void turning_centre(float centre[3]) const;
    // How far the boxes reach from the turning centre at full size, as the model turns.
    float reach() const;
    // Stands the model at another place: offset, world and view_target follow as in the constructor.
    void move_to(int a, int b, int c);
    // One face of one cube for field assembly; the caller owns the result.
    plane* convert_to_plane(int cube, int orientation, int number, int face_size) const;
};
