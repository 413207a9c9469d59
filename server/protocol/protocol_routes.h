// The game server's form protocol: POST .../mortavel.php with a URL-encoded form whose field
// "unity" names one of 17 actions, answered with plain text (lists joined with ";").
//
// Every request carries the player's ID token (Authorization: Bearer <idToken>); a missing
// or bad token is 401.  The field "kullaniciadi" names the sender: it must be the name the
// caller's account registered, or the action is refused with 403 and changes nothing.  A
// caller without a registered name may only register ("kayitolma") and read the lists
// ("skorcekme", "Take_Offline_Data_All", "check_is_active").  Names are compared by their
// key (player_names.h): a sender may spell its own name as its player typed it, and a
// friend_add finds a player in any spelling.  Requests beyond the rate limit of the client
// address get 429; a broken form, an unknown action or a missing field 400.
//
//   kayitolma              kullaniciadi, score (n0) -> "ok" | "hata1" (taken in any spelling, or
//                                                    not a valid name: player_names.h)
//   skorupdate             kullaniciadi, score, playtime ("125.5 min"), user_language, diamond,
//                          health, attack, defense, bullet_multiple, attack_speed, damage2x,
//                          which_car, which_hat, offline_pts, offline_w, offline_l, km, user_id
//                          (the caller's uid, else 403) -> "" (400 for statistics out of the
//                                                    game's reach: stat_bounds.h)
//   skorcekme                                     -> name;score;... top 100 by score
//   Take_Offline_Data_All                         -> name;points;... top 100 by offline points
//   Search_Battle          kullaniciadi           -> health;defense;attack;attack speed;bullets;
//                                                    double damage;name;car;hat of a random other
//                                                    player with uploaded statistics within the
//                                                    game's reach | ""
//   friend_add             kullaniciadi, friend_name -> "0" sent | "1" no such player (or
//                                                    oneself) | "2" already asked or friends
//   friend_requests_show   kullaniciadi           -> names that asked, oldest first
//   friends_show           kullaniciadi           -> friends by name
//   check_is_active        friend_name            -> "1" seen in the last 15 s | "0"
//   friend_accept          kullaniciadi, friend_name -> ""
//   friend_decline         kullaniciadi, friend_name -> ""
//   versus_add             kullaniciadi, friend_name -> "" (404 when not friends)
//   versus_show            kullaniciadi           -> "hata" | challengers, oldest first
//   versus_accept          kullaniciadi, friend_name -> the challenger's record without name
//                                                    (404 when no open challenge)
//   versus_decline         kullaniciadi, friend_name -> "" (drops friend_name's challenge)
//   versus_kontrol         kullaniciadi, friend_name -> "1;" + the friend's record without
//                                                    name | "0" no answer yet | "hata" none
//   versus_request_delete  kullaniciadi, friend_name -> "" (drops the own challenge)
//
// Statistics are integers (rounded); scores use "." and may use exponent notation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "server/auth/accounts.h"
#include "server/http/route_table.h"
#include "server/metrics.h"
#include "server/server_log.h"
#include "server/storage/storage.h"

namespace server::protocol {

struct ProtocolSetup {
    Storage& storage;
    const Accounts& accounts;
    const ServerLog& log;
    std::function<std::int64_t()> now;  // Unix seconds
    double rateLimit = 50;              // requests per second per client address, burst twice; 0: off
    Metrics* metrics = nullptr;         // where requests by action and cache hits are counted, if anywhere
};

// The protocol's routes; they keep their own state and need storage, accounts and log to
// outlive the listener they are installed on.
std::vector<Route> ProtocolRoutes(const ProtocolSetup& setup);

}  // namespace server::protocol
