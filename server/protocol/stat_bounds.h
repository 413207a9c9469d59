// What a game client can upload: the range of every statistic the car and the battles can
// reach, worked out from the upgrade economy and the garage.  An upload outside these ranges
// did not come from the game, and a record outside them makes a battle that cannot end (no
// health, a defense that heals, no attack), so the server neither stores nor hands one out.
//
//   statistic        least          most
//   health           100            100 + 7 x (health upgrades) + 100 (the largest car bonus)
//   defense          5              5 + 2 x (defense upgrades) + 100
//   attack           13             (13 + 5 x (damage upgrades) + 250) x 2
//   bullets          1              10 upgrades' worth + 5 (car) + 6 (bonus pickup) = 21
//   attack speed     0.4            3 (it falls by 0.1 from 3 while above 0.5: 0.4000006)
//   double damage    1 or 2
//   car, hat         0 to 5, whole
//   wins, losses     whole, 0 to 2^24 (adding 1 to a 32-bit float stops there)
//   offline points   a multiple of 15 from 0 to 15 x wins (each battle moves them by 15,
//                    never below 0)
//
// An upgrade can be bought as long as its price, growing by its factor in 32-bit floats, is
// still finite: any finite balance at or above it pays it.  A balance that overflowed to
// infinity pays the one infinite price more and is then NaN, so that is the last purchase.
#pragma once

#include <optional>
#include <string_view>

#include "server/protocol/players.h"

namespace server::protocol {

struct StatRange {
    double least = 0;
    double most = 0;

    bool Holds(double value) const { return value >= least && value <= most; }
};

struct StatBounds {
    StatRange health;
    StatRange defense;
    StatRange attack;
    StatRange bulletMultiple;
    StatRange attackSpeed;
    StatRange damage2x;
    StatRange whichCar;  // whole numbers only
    StatRange whichHat;  // whole numbers only
    StatRange battles;   // wins and losses, whole numbers only
};

// The bounds above, computed once.
const StatBounds& GameStatBounds();

// The first field of the upload that the game cannot produce ("health", "offline_pts", ...),
// or nullopt when every field is within reach.
std::optional<std::string_view> FieldOutOfReach(const PlayerStats& stats);

}  // namespace server::protocol
