// menu_battle.cpp - the bots behind the main menu: they drive, crash, vanish and come back.
#include "menu_battle.h"

#include "brelion.h"
#include "enemy.h"
#include "piece.h"
#include "plane.h"
#include "sound_mixer.h"
#include "terrain.h"

namespace {

plane* face_of(terrain* field, int index)
{
    if (!field || index < 0 || index >= field->count || index >= kMaxFaces)
        return nullptr;
    return field->planes[index];
}

piece* cell_of(plane* face, int number)
{
    if (!face || number < 0 || number >= kMaxFaceCells)
        return nullptr;
    return face->pieces[number];
}

// Calls visit(cell) for every existing cell of every face of the field.
template <typename Visit>
void for_each_cell(terrain* field, Visit visit)
{
    for (int f = 0; f < field->count && f < kMaxFaces; f++) {
        plane* face = field->planes[f];
        if (!face)
            continue;
        int cells = face->cell_count();
        for (int k = 0; k < cells; k++)
            if (piece* cell = face->pieces[k])
                visit(cell);
    }
}

// A burst cell that reached the clean-up age goes back to an empty cell at once, colour and all.
void clean_up_bursts(terrain* field)
{
    for_each_cell(field, [](piece* cell) {
        if (cell->phase == PIECE_PHASE_BURSTING && !cell->taken && cell->age >= menu_battle::TRAIL_CLEAN_AGE)
            cell->restart();
    });
}

void crash(brelion* game, enemy* bot)
{
    // The whole trail goes at once, so the other bot can drive straight through where it was.
    const int id = bot->ship_id;
    for_each_cell(game->stage_terrain, [id](piece* cell) {
        if (cell->owner == id) {
            cell->restart();
            cell->expiring = true;
        }
    });
    game->crash_ship(bot, EFFECT_SHIP_DESTROYED);
}

void drive(brelion* game, enemy* bot)
{
    terrain* field = game->stage_terrain;
    if (bot->move(field->planes, 0) != 0) {
        crash(game, bot);
        return;
    }
    // The cell laid here at the next move is meant to stay until the bot crashes.
    plane* face = face_of(field, bot->face);
    if (face)
        if (piece* cell = cell_of(face, face->find_piece_index(bot->x, bot->y, bot->z)))
            cell->expiring = false;
}

void respawn(brelion* game, enemy* bot)
{
    terrain* field = game->stage_terrain;
    if (field->count <= 0)
        return;
    int f = game->random.next() % field->count;
    if (!face_of(field, f)) {
        f = -1;
        for (int k = 0; k < field->count && k < kMaxFaces; k++)
            if (face_of(field, k)) {
                f = k;
                break;
            }
        if (f < 0)
            return;
    }
    if (!cell_of(face_of(field, f), 0))
        return;
    game->place_enemy(bot, f);
    bot->state = SHIP_ACTIVE;
    bot->kind = ENEMY_KIND_PLAIN;
}

void wait_or_respawn(brelion* game, enemy* bot, int& timer)
{
    if (timer < 0) {
        timer = menu_battle::RESPAWN_TICKS;
    } else if (timer > 0) {
        timer--;
    } else {
        // A failed respawn is simply tried again after another full wait.
        respawn(game, bot);
        timer = menu_battle::TIMER_IDLE;
    }
}

} // namespace

namespace menu_battle {

void spawn(brelion* game)
{
    if (!game)
        return;
    game->autoload_eletrons(BOT_COUNT);
    for (int& timer : game->menu_respawn_timers)
        timer = TIMER_IDLE;
    for (int i = 0; i <= game->ship_count - 2 && i < MAX_SHIPS; i++) {
        enemy* bot = game->eletrons[i];
        if (!bot)
            continue;
        bot->state = SHIP_ACTIVE;
        bot->kind = ENEMY_KIND_PLAIN;
    }
}

void update(brelion* game)
{
    if (!game || !game->stage_terrain || game->ship_count <= 1)
        return;
    clean_up_bursts(game->stage_terrain);

    // The second bot exists only when the field had room for two.
    int bots = game->ship_count >= 3 ? BOT_COUNT : 1;
    for (int b = 0; b < bots; b++) {
        enemy* bot = game->eletrons[b];
        if (!bot)
            continue;
        switch (bot->state) {
        case SHIP_ACTIVE:
            drive(game, bot);
            break;
        case SHIP_STOPPED:
            wait_or_respawn(game, bot, game->menu_respawn_timers[b]);
            break;
        case SHIP_EXPLODING: // the game's clock turns it into SHIP_STOPPED
        case SHIP_DORMANT:
        case SHIP_APPEARING:
        default:
            break;
        }
    }
}

} // namespace menu_battle
