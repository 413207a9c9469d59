// The player record's fields, listed once: type, name and new-player value, in declaration
// order. SaveData, its new-player values, its document form and its by-name access are all
// generated from this one table.
#pragma once

// X(type, name, newPlayerValue)
#define ZEDROAD_SAVE_DATA_FIELDS(X)                         \
    X(float, Coin, 0)                                       \
    X(float, playtime, 0)                                   \
    X(float, Damage, 13)                                    \
    X(float, Damage_Arttirma_Coin, 100)                     \
    X(float, Health, 100)                                   \
    X(float, Health_Arttirma_Coin, 500)                     \
    X(float, Defense, 5)                                    \
    X(float, Defense_Arttirma_Coin, 500)                    \
    X(float, Zombie_Level, 1)                               \
    X(float, Zombie_Level_Arttirma_Coin, 1000)              \
    X(float, Zombie_Spawn_Time, 3)                          \
    X(float, Zombie_Spawn_Time_Arttirma_Coin, 500)          \
    X(float, Coin_per_second, 1)                            \
    X(float, Coin_per_second_Arttirma_Coin, 100)            \
    X(float, Coin_Increase_From_Monster, 0)                 \
    X(float, Coin_Increase_From_Monster_Arttirma_Coin, 500) \
    X(float, Car_Level, 1)                                  \
    X(float, Car_Level_Arttirma_Coin, 2500)                 \
    X(float, Zombie_Spawn_Multiple, 1)                      \
    X(float, Zombie_Spawn_Multiple_Coin_Arttirma, 1000)     \
    X(float, Car_attack_Speed, 3)                           \
    X(float, Car_attack_speed_arttirma_coin, 1000)          \
    X(float, Bullet_Multiple, 1)                            \
    X(float, Bullet_Multiple_Arttirma_Coin, 1000)           \
    X(float, character_score, 0)                            \
    X(std::string, character_name, "new_player")            \
    X(float, character_km, 0)                               \
    X(float, skorbonus, 0)                                  \
    X(float, skorbonus_arttirma_coin, 500)                  \
    X(float, diamond, 0)                                    \
    X(float, coin_2x, 1)                                    \
    X(float, score_2x, 1)                                   \
    X(float, Damage2x, 1)                                   \
    X(float, offline_pts, 0)                                \
    X(float, offline_w, 0)                                  \
    X(float, offline_l, 0)                                  \
    X(float, car_number, 0)                                 \
    X(float, car1_save, 2)                                  \
    X(float, car2_save, 0)                                  \
    X(float, car3_save, 0)                                  \
    X(float, car4_save, 0)                                  \
    X(float, car5_save, 0)                                  \
    X(float, car6_save, 0)                                  \
    X(float, hat_number, 0)                                 \
    X(float, hat1_save, 2)                                  \
    X(float, hat2_save, 0)                                  \
    X(float, hat3_save, 0)                                  \
    X(float, hat4_save, 0)                                  \
    X(float, hat5_save, 0)                                  \
    X(float, hat6_save, 0)                                  \
    X(float, mission_defeat_enemies_max, 50)                \
    X(float, mission_defeat_enemies_current, 0)             \
    X(float, mission_defeat_enemies_odul, 1)                \
    X(float, mission_km_pass, 0)                            \
    X(float, mission_km_pass_max, 1000)                     \
    X(float, mission_km_pass_odul, 1)                       \
    X(float, mission_battle_win, 0)                         \
    X(float, mission_battle_win_max, 5)                     \
    X(float, mission_battle_win_odul, 1)                    \
    X(float, mission_spend_diamond, 0)                      \
    X(float, mission_spend_diamond_max, 100)                \
    X(float, mission_spend_diamond_odul, 5)                 \
    X(float, mission_reach_rank, 0)                         \
    X(float, mission_reach_rank_max, 10000)                 \
    X(float, mission_reach_rank_odul, 1)                    \
    X(float, music_volume, 0.5f)                            \
    X(float, sound_volume, 0.5f)                            \
    X(float, rehber, 0)                                     \
    X(std::int32_t, camera_angle, 1)                        \
    X(std::int32_t, code_1_used, 0)                         \
    X(std::int32_t, code_2_used, 0)                         \
    X(std::int32_t, code_3_used, 0)                         \
    X(float, mission_playtime, 0)                           \
    X(std::int32_t, mission_playtime_max, 5)                \
    X(std::int32_t, mission_playtime_odul, 1)

// The range each number of a loaded record must lie in, so that no stored value (edited, damaged,
// from a faulty client) takes the game outside what it can reach. Derived from the economy and the
// garage: statistics start at their new-player values and only grow; the spawn count and bullets
// stop at 10, the attack interval at 0.4 (26 steps of -0.1 from 3); the spawn interval starts at 3
// and only falls, and below 0.1 would spawn a batch every frame; doublers are 1 or 2; garage states
// 0 to 2 and indexes 0 to 5; volumes 0 to 1; the tutorial 0 to 5; the camera 0 to 2; codes 0 or 5.
// kMax is the largest finite float: currencies, prices, counters and totals have no cap of their
// own but must stay numbers. Values outside are clamped (not-a-number takes the minimum) and logged.
// X(name, min, max)
#define ZEDROAD_SAVE_DATA_BOUNDS(X)                      \
    X(Coin, 0, kMax)                                     \
    X(playtime, 0, kMax)                                 \
    X(Damage, 13, kMax)                                  \
    X(Damage_Arttirma_Coin, 0, kMax)                     \
    X(Health, 100, kMax)                                 \
    X(Health_Arttirma_Coin, 0, kMax)                     \
    X(Defense, 5, kMax)                                  \
    X(Defense_Arttirma_Coin, 0, kMax)                    \
    X(Zombie_Level, 0, kMaxZombieLevel)                  \
    X(Zombie_Level_Arttirma_Coin, 0, kMax)               \
    X(Zombie_Spawn_Time, kMinSpawnSeconds, 3)            \
    X(Zombie_Spawn_Time_Arttirma_Coin, 0, kMax)          \
    X(Coin_per_second, 0, kMax)                          \
    X(Coin_per_second_Arttirma_Coin, 0, kMax)            \
    X(Coin_Increase_From_Monster, 0, kMax)               \
    X(Coin_Increase_From_Monster_Arttirma_Coin, 0, kMax) \
    X(Car_Level, 0, kMax)                                \
    X(Car_Level_Arttirma_Coin, 0, kMax)                  \
    X(Zombie_Spawn_Multiple, 1, 10)                      \
    X(Zombie_Spawn_Multiple_Coin_Arttirma, 0, kMax)      \
    X(Car_attack_Speed, 0.4f, 3)                         \
    X(Car_attack_speed_arttirma_coin, 0, kMax)           \
    X(Bullet_Multiple, 1, 10)                            \
    X(Bullet_Multiple_Arttirma_Coin, 0, kMax)            \
    X(character_score, 0, kMax)                          \
    X(character_km, 0, kMax)                             \
    X(skorbonus, 0, kMax)                                \
    X(skorbonus_arttirma_coin, 0, kMax)                  \
    X(diamond, 0, kMax)                                  \
    X(coin_2x, 1, 2)                                     \
    X(score_2x, 1, 2)                                    \
    X(Damage2x, 1, 2)                                    \
    X(offline_pts, 0, kMax)                              \
    X(offline_w, 0, kMax)                                \
    X(offline_l, 0, kMax)                                \
    X(car_number, 0, 5)                                  \
    X(car1_save, 1, 2)                                   \
    X(car2_save, 0, 2)                                   \
    X(car3_save, 0, 2)                                   \
    X(car4_save, 0, 2)                                   \
    X(car5_save, 0, 2)                                   \
    X(car6_save, 0, 2)                                   \
    X(hat_number, 0, 5)                                  \
    X(hat1_save, 1, 2)                                   \
    X(hat2_save, 0, 2)                                   \
    X(hat3_save, 0, 2)                                   \
    X(hat4_save, 0, 2)                                   \
    X(hat5_save, 0, 2)                                   \
    X(hat6_save, 0, 2)                                   \
    X(mission_defeat_enemies_max, 0, kMax)               \
    X(mission_defeat_enemies_current, 0, kMax)           \
    X(mission_defeat_enemies_odul, 0, kMax)              \
    X(mission_km_pass, 0, kMax)                          \
    X(mission_km_pass_max, 0, kMax)                      \
    X(mission_km_pass_odul, 0, kMax)                     \
    X(mission_battle_win, 0, kMax)                       \
    X(mission_battle_win_max, 0, kMax)                   \
    X(mission_battle_win_odul, 0, kMax)                  \
    X(mission_spend_diamond, 0, kMax)                    \
    X(mission_spend_diamond_max, 0, kMax)                \
    X(mission_spend_diamond_odul, 0, kMax)               \
    X(mission_reach_rank, 0, kMax)                       \
    X(mission_reach_rank_max, 0, kMax)                   \
    X(mission_reach_rank_odul, 0, kMax)                  \
    X(music_volume, 0, 1)                                \
    X(sound_volume, 0, 1)                                \
    X(rehber, 0, 5)                                      \
    X(camera_angle, 0, 2)                                \
    X(code_1_used, 0, 5)                                 \
    X(code_2_used, 0, 5)                                 \
    X(code_3_used, 0, 5)                                 \
    X(mission_playtime, 0, kMax)                         \
    X(mission_playtime_max, 0, kMaxInt)                  \
    X(mission_playtime_odul, 0, kMaxInt)
