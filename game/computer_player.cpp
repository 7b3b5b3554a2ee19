// computer_player.cpp - the field map the computer players read and their two ways of steering.
#include "computer_player.h"

#include <cstddef>

#include "game_random.h"
#include "piece.h"
#include "plane.h"

namespace computer_player {

namespace {

constexpr int STRAIGHT = -1;
// The three moves open to a light-cycle in one tick, in the order ties are settled.
constexpr int MOVES[3] = {STRAIGHT, TURN_LEFT, TURN_RIGHT};

// The campaign's light-cycles turn toward the roomier side now and then, one tick in fifteen.
constexpr int EASY_IDLE_TURN_ODDS = 15;
// How far a free run is counted, about a face's width.
constexpr int RUN_LIMIT = kMaxFaceSize;
// Cells a hard player counts behind each move: enough to tell a pocket from the open field.
constexpr int ROOM_BUDGET = 200;
// How far ahead a hard player weighs the field against its rivals, in steps. Deeper sees more of
// the fight and costs more: twelve plays better by a few matches in a hundred and takes half as
// long again.
constexpr int TERRITORY_DEPTH = 10;
// A move onto a cell a rival may take this very tick risks a head-on crash: its room counts this
// much less.
constexpr int HEAD_ON_DIVISOR = 4;
// How far ahead of its rival a hard player aims, in cells.
constexpr int AIM_MIN = 2;
constexpr int AIM_MAX = 8;

bool face_exists(plane** faces, int face) { return faces && face >= 0 && face < kMaxFaces && faces[face]; }

// The pose after one tick's move: the turn, if any, then the step.
ship_pose after_move(plane** faces, const ship_pose& from, int turn) {
    ship_pose p = from;
    if (turn != STRAIGHT) p.heading = turned_heading(p.orientation, p.heading, turn);
    step_pose(faces, p);
    return p;
}

bool among(int cell, const int* cells, int count) {
    for (int i = 0; i < count; ++i)
        if (cells[i] == cell) return true;
    return false;
}

// One move as a computer player weighs it.
struct move_option {
    int turn = STRAIGHT;
    int heading = 0;     // heading chosen by the turn, before the step
    ship_pose next;
    int cell = field_map::NONE;
    bool safe = false;   // the cell is there, open, and no light-cycle stands on it
    int score = 0;
};

// The cells that go to trail this tick (every racing light-cycle's own) and, apart, the cells the
// rivals may step onto.
struct surroundings {
    int closed[4] = {};
    int closed_count = 0;
    int contested[9] = {};
    int contested_count = 0;
    int own = field_map::NONE;
};

surroundings look_around(const view& v) {
    surroundings s;
    field_map& map = *v.map;
    s.own = map.cell_of(v.faces, v.self);
    if (s.own != field_map::NONE) s.closed[s.closed_count++] = s.own;
    for (int r = 0; r < v.rival_count && r < 3; ++r) {
        const int head = map.cell_of(v.faces, v.rivals[r]);
        if (head != field_map::NONE) s.closed[s.closed_count++] = head;
        for (int turn : MOVES) {
            const int c = map.cell_of(v.faces, after_move(v.faces, v.rivals[r], turn));
            if (c != field_map::NONE && c != head) s.contested[s.contested_count++] = c;
        }
    }
    return s;
}

void weigh_moves(const view& v, const surroundings& s, move_option out[3]) {
    for (int i = 0; i < 3; ++i) {
        move_option& o = out[i];
        o.turn = MOVES[i];
        o.heading = o.turn == STRAIGHT ? v.self.heading : turned_heading(v.self.orientation, v.self.heading, o.turn);
        o.next = after_move(v.faces, v.self, o.turn);
        o.cell = v.map->cell_of(v.faces, o.next);
        // a dead edge leaves the light-cycle on its own cell, which is trail by the next tick
        o.safe = o.cell != field_map::NONE && o.cell != s.own && v.map->open(o.cell) &&
                 !among(o.cell, s.closed, s.closed_count);
    }
}

// Open cells in a row along the pose's heading, the pose's own cell not counted.
int free_run(const view& v, const surroundings& s, ship_pose pose) {
    int n = 0;
    for (; n < RUN_LIMIT; ++n) {
        const ship_pose before = pose;
        step_pose(v.faces, pose);
        const int c = v.map->cell_of(v.faces, pose);
        if (c == field_map::NONE || !v.map->open(c) || among(c, s.closed, s.closed_count)) break;
        if (pose.x == before.x && pose.y == before.y && pose.z == before.z) break;
    }
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// The field map

void field_map::build(plane** faces, int face_count) {
    face_count_ = face_count < 0 ? 0 : (face_count > kMaxFaces ? kMaxFaces : face_count);
    const std::size_t cells = (std::size_t)face_count_ * kMaxFaceCells;
    cells_.assign(cells, nullptr);
    open_.assign(cells, 0);
    for (int& w : watched_) w = NONE;
    next_.assign(cells * 4, NONE);
    seen_.assign(cells, 0);
    queue_.assign(cells, 0);
    depth_.assign(cells, 0);
    rival_seen_.assign(cells, 0);
    rival_depth_.assign(cells, 0);
    stamp_ = 0;
    rival_stamp_ = 0;
    for (int f = 0; f < face_count_; ++f) {
        if (!faces[f]) continue;
        const int n = faces[f]->cell_count();
        for (int k = 0; k < n && k < kMaxFaceCells; ++k) {
            piece* at = faces[f]->pieces[k];
            cells_[(std::size_t)f * kMaxFaceCells + k] = at;
            open_[(std::size_t)f * kMaxFaceCells + k] = at && !at->taken ? 1 : 0;
        }
    }
    for (int f = 0; f < face_count_; ++f) {
        const plane* face = faces[f];
        if (!face) continue;
        for (int k = 0; k < kMaxFaceCells; ++k) {
            const piece* at = cells_[(std::size_t)f * kMaxFaceCells + k];
            if (!at) continue;
            int slot = 0;
            for (int h = 1; h <= 6 && slot < 4; ++h) {
                if (!heading_allowed(face->orientation, h)) continue;
                ship_pose p;
                p.x = at->x;
                p.y = at->y;
                p.z = at->z;
                p.face = f;
                p.heading = h;
                p.orientation = face->orientation;
                p.direction = heading_to_travel(h);
                step_pose(faces, p);
                const int there = cell_of(faces, p);
                next_[((std::size_t)f * kMaxFaceCells + k) * 4 + slot++] = there == f * kMaxFaceCells + k ? NONE : there;
            }
        }
    }
}

int field_map::cell_of(plane** faces, const ship_pose& p) const {
    if (!face_exists(faces, p.face) || p.face >= face_count_) return NONE;
    const plane* face = faces[p.face];
    const int k = face->find_piece_index(p.x, p.y, p.z);
    if (k < 0 || k >= kMaxFaceCells) return NONE;
    const int cell = p.face * kMaxFaceCells + k;
    const piece* at = cells_[cell];
    // the index wraps a point just off a row's end onto the next row: only the cell itself counts
    if (!at || at->x != p.x || at->y != p.y || at->z != p.z) return NONE;
    return cell;
}

void field_map::follow_cycles(plane** faces, const ship_pose* cycles, int count) {
    for (int& w : watched_) {
        if (w != NONE) open_[w] = cells_[w] && !cells_[w]->taken ? 1 : 0;
        w = NONE;
    }
    for (int i = 0; i < count && i < 4; ++i) watched_[i] = cell_of(faces, cycles[i]);
}

bool field_map::open(int cell) const { return in_map(cell) && open_[cell]; }

bool field_map::reached(int cell) const { return in_map(cell) && seen_[cell] == stamp_; }

int field_map::open_neighbours(int cell) const {
    if (!in_map(cell)) return 0;
    int n = 0;
    for (int j = 0; j < 4; ++j)
        if (open(next_[(std::size_t)cell * 4 + j])) ++n;
    return n;
}

void field_map::next_stamp() {
    if (++stamp_ == 0) {
        // the stamps wrapped: nothing may look seen by a search of long ago
        seen_.assign(seen_.size(), 0);
        stamp_ = 1;
    }
}

void field_map::spread_rivals(const int* from, int from_count, const int* closed, int closed_count, int depth) {
    if (++rival_stamp_ == 0) {
        rival_seen_.assign(rival_seen_.size(), 0);
        rival_stamp_ = 1;
    }
    next_stamp();
    for (int i = 0; i < closed_count; ++i)
        if (in_map(closed[i])) seen_[closed[i]] = stamp_;
    int head = 0, tail = 0;
    for (int i = 0; i < from_count; ++i) {
        const int c = from[i];
        if (!in_map(c) || rival_seen_[c] == rival_stamp_) continue;
        // a rival's own cell is trail by the next tick, but its reach starts there
        seen_[c] = stamp_;
        rival_seen_[c] = rival_stamp_;
        rival_depth_[c] = 0;
        queue_[tail++] = c;
    }
    while (head < tail) {
        const int c = queue_[head++];
        const int d = rival_depth_[c];
        if (d >= depth) continue;
        const int* next = &next_[(std::size_t)c * 4];
        for (int j = 0; j < 4; ++j) {
            const int n = next[j];
            if (n == NONE || seen_[n] == stamp_ || !open(n)) continue;
            seen_[n] = stamp_;
            rival_seen_[n] = rival_stamp_;
            rival_depth_[n] = d + 1;
            queue_[tail++] = n;
        }
    }
}

int field_map::territory(int from, const int* closed, int closed_count, int depth, int lead) {
    next_stamp();
    if (!open(from) || among(from, closed, closed_count)) return 0;
    for (int i = 0; i < closed_count; ++i)
        if (in_map(closed[i])) seen_[closed[i]] = stamp_;
    int head = 0, tail = 0;
    queue_[tail++] = from;
    seen_[from] = stamp_;
    depth_[from] = 0;
    int mine = 0;
    while (head < tail) {
        const int c = queue_[head++];
        const int d = depth_[c];
        const bool rival_there = rival_seen_[c] == rival_stamp_;
        if (rival_there && rival_depth_[c] <= d + lead) continue; // theirs: no further this way
        ++mine;
        if (d >= depth) continue;
        const int* next = &next_[(std::size_t)c * 4];
        for (int j = 0; j < 4; ++j) {
            const int n = next[j];
            if (n == NONE || seen_[n] == stamp_ || !open(n)) continue;
            seen_[n] = stamp_;
            depth_[n] = d + 1;
            queue_[tail++] = n;
        }
    }
    return mine;
}

int field_map::room(int from, const int* closed, int closed_count, int budget) {
    next_stamp();
    if (!open(from) || among(from, closed, closed_count) || budget <= 0) return 0;
    for (int i = 0; i < closed_count; ++i)
        if (in_map(closed[i])) seen_[closed[i]] = stamp_;
    int head = 0, tail = 0;
    queue_[tail++] = from;
    seen_[from] = stamp_;
    int count = 0;
    while (head < tail && count < budget) {
        const int c = queue_[head++];
        ++count;
        const int* next = &next_[(std::size_t)c * 4];
        for (int j = 0; j < 4; ++j) {
            const int n = next[j];
            if (n == NONE || seen_[n] == stamp_ || !open(n)) continue;
            seen_[n] = stamp_;
            queue_[tail++] = n;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// Steering

int brain::decide(const view& v, game_random& random) {
    if (!v.map || !v.faces) return STRAIGHT;
    return level_ == LEVEL_HARD ? decide_hard(v, random) : decide_easy(v, random);
}

// The campaign's way, across edges: straight on while the next cell is free, now and then a turn
// toward the longer free run, and that turn whenever the way ahead is shut.
int brain::decide_easy(const view& v, game_random& random) const {
    const surroundings s = look_around(v);
    move_option moves[3];
    weigh_moves(v, s, moves);
    const bool ahead_free = moves[0].safe;
    if (ahead_free && random.next() % EASY_IDLE_TURN_ODDS != 5) return STRAIGHT;
    const int left = moves[1].safe ? 1 + free_run(v, s, moves[1].next) : 0;
    const int right = moves[2].safe ? 1 + free_run(v, s, moves[2].next) : 0;
    int turn;
    if (left == right) turn = left == 0 ? TURN_RIGHT : random.next() % 2;
    else turn = left > right ? TURN_LEFT : TURN_RIGHT;
    // an idle turn is only taken onto a free cell
    if (ahead_free && !moves[turn == TURN_LEFT ? 1 : 2].safe) return STRAIGHT;
    return turn;
}

// The room behind each move decides: the most, and a head-on risk counts against it. Out in the
// open it heads across the nearest rival's path; shut in a pocket it hugs the walls to fill it.
int brain::decide_hard(const view& v, game_random& random) {
    field_map& map = *v.map;
    const surroundings s = look_around(v);
    move_option moves[3];
    weigh_moves(v, s, moves);
    int searched = -1; // the move whose room the last search counted
    for (int i = 0; i < 3; ++i) {
        move_option& o = moves[i];
        if (!o.safe) {
            o.score = -1;
            continue;
        }
        // a move whose cell that search reached lies in the same room
        if (searched >= 0 && map.reached(o.cell)) {
            o.score = moves[searched].score;
            continue;
        }
        o.score = map.room(o.cell, s.closed, s.closed_count, ROOM_BUDGET);
        searched = i;
    }
    for (move_option& o : moves)
        if (o.safe && among(o.cell, s.contested, s.contested_count)) o.score /= HEAD_ON_DIVISOR;
    int best = -1;
    for (const move_option& o : moves) best = o.score > best ? o.score : best;
    if (best <= 0) return STRAIGHT; // nowhere to go

    if (best < ROOM_BUDGET) {
        // shut in: the move that leaves the fewest ways open keeps to the wall
        int pick = -1, fewest = 5;
        for (int i = 0; i < 3; ++i) {
            if (moves[i].score != best) continue;
            const int ways = map.open_neighbours(moves[i].cell);
            if (ways < fewest) {
                fewest = ways;
                pick = i;
            }
        }
        return moves[pick].turn;
    }
    // out in the open: the move that claims the most of the field before the rivals get there
    bool candidate[3];
    for (int i = 0; i < 3; ++i) candidate[i] = moves[i].score == best;
    int open_moves = 0;
    for (bool c : candidate) open_moves += c ? 1 : 0;
    // a rival further off than both searches reach claims nothing near: steps are one unit each,
    // so the straight distance never exceeds the steps between two cells
    int heads[3], n = 0;
    const float reach = 2.0f * TERRITORY_DEPTH + 2.0f;
    for (int r = 0; r < v.rival_count && r < 3 && open_moves > 1; ++r) {
        const float dx = v.rivals[r].x - v.self.x, dy = v.rivals[r].y - v.self.y, dz = v.rivals[r].z - v.self.z;
        if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
        const int c = map.cell_of(v.faces, v.rivals[r]);
        if (c != field_map::NONE) heads[n++] = c;
    }
    if (n > 0) {
        map.spread_rivals(heads, n, &s.own, 1, TERRITORY_DEPTH);
        int claimed[3] = {-1, -1, -1}, most = -1;
        for (int i = 0; i < 3; ++i) {
            if (!candidate[i]) continue;
            claimed[i] = map.territory(moves[i].cell, s.closed, s.closed_count, TERRITORY_DEPTH, 1);
            most = claimed[i] > most ? claimed[i] : most;
        }
        for (int i = 0; i < 3; ++i) candidate[i] = candidate[i] && claimed[i] == most;
    }
    open_moves = 0;
    for (bool c : candidate) open_moves += c ? 1 : 0;
    const int wanted = open_moves < 2 ? 0 : chase_heading(v, random);
    for (int i = 0; i < 3; ++i)
        if (candidate[i] && moves[i].heading == wanted) return moves[i].turn;
    for (int i = 0; i < 3; ++i)
        if (candidate[i]) return moves[i].turn;
    return STRAIGHT;
}

// The heading the route finder gives toward a cell a few steps ahead of the nearest rival; 0 with
// no rival.
int brain::chase_heading(const view& v, game_random& random) {
    int nearest = -1;
    float closest = 0.0f;
    for (int r = 0; r < v.rival_count && r < 3; ++r) {
        const float dx = v.rivals[r].x - v.self.x, dy = v.rivals[r].y - v.self.y, dz = v.rivals[r].z - v.self.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (nearest < 0 || d < closest) {
            nearest = r;
            closest = d;
        }
    }
    if (nearest < 0) return 0;
    // aim further ahead of a rival further away: by the time we get there it has moved on
    int aim = 0;
    for (float reach = 1.0f; reach * reach < closest && aim < AIM_MAX; reach += 2.0f) ++aim;
    if (aim < AIM_MIN) aim = AIM_MIN;
    ship_pose target = v.rivals[nearest];
    for (int k = 0; k < aim; ++k) {
        ship_pose on = target;
        step_pose(v.faces, on);
        if (!v.map->open(v.map->cell_of(v.faces, on))) break;
        target = on;
    }
    scout_.set_pose(v.self);
    scout_.random = &random;
    scout_.route_found = false;
    scout_.go_to(target.x, target.y, target.z, v.faces, v.face_count);
    return scout_.heading;
}

} // namespace computer_player
