// Screen texts stay inside their own room: the HUD's stage line never runs over the score.
#include <cstring>

#include "game_data.h"
#include "gfx_gl_fixture.h"
#include "stage_interface.h"

namespace {

using polish_screens = gl_test;

TEST_F(polish_screens, stage_line_keeps_clear_of_the_score) {
    custom_stage_slot custom = {};
    custom.present = true;
    custom.count = 1;
    std::strcpy(custom.name, "my very long custom arena name!"); // the longest name a map file keeps
    stage_interface si(0, 0, 1, true);
    const rgba hud_cyan = {0, 240, 240, 255}; // (0, 255, 255) at alpha 240 over black

    struct row {
        int stage;
        bool full_size; // drawn at the usual scale, so it reads back as written
    };
    for (const row& r : {row{9, true}, row{26, false}}) {
        SCOPED_TRACE(r.stage);
        clear();
        si.print_game_interface(r.stage, custom, STATUS_PLAYING, 0, false, false);
        EXPECT_GT(count_color(10, 240, 205, 264, hud_cyan), 0) << "the stage line is drawn";
        EXPECT_EQ(count_color(206, 240, 480, 264, hud_cyan), 0) << "nothing of it right of its room";
        EXPECT_EQ(read_text(210, 260, 1.3f, 6), "SCORE:");
        if (r.full_size) {
            EXPECT_EQ(read_text(15, 260, 1.3f, 22), "STAGE 09: DEATH STAIRS");
        }
    }
}

} // namespace
