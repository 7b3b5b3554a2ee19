// custom_stage.cpp - the game's reader of the custom stage file.
#include "custom_stage.h"

void load_custom_stage()
{
    load_custom_stage_file(CUSTOM_STAGE_FILE_NAME);
}

bool load_custom_stage_file(const char*)
{
    return false;
}
