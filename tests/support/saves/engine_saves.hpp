#pragma once
// Saves as the games' own engines write them, one builder per save format,
// each following the engine's save writer (named in the builder's first
// comment) with the progress of a player part-way through the game. The
// hand-laid builders beside them make the edge cases; these make sure the
// readers take what the games really write.
#include <cstdint>
#include <string>

#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

// ---- Consoles' save memories, as the ports keep them.
Bytes zelda64recomp_flash();  // mm.n64.us.1.0.bin
Bytes spaghettikart_eeprom();
Bytes starship_eeprom_save();

// ---- Fixed records.
Bytes rsdkv4_udata();             // UData.bin, Sonic the Hedgehog 2 (2013)
Bytes rsdkv3_udata();             // UData.bin, Sonic CD (2011)
Bytes mania_achievements_file();  // Achievements.bin
Bytes tfe_dark_pilot();           // DARKPILO.CFG
Bytes doukutsu_profile();         // Profile.dat
Bytes openrct2_highscores();      // highscores.dat

// ---- Structured documents.
// TRX 1.x, which runs every game: the shared container, the build's version
// text, saved as save_tr<game>_NN.dat.
Bytes trx_shared_save(int game, std::int32_t level, std::string_view level_title);
// The first TRX builds: the per-game containers ("T1MB", "T2XB").
Bytes trx_per_game_save(int game, std::int32_t level, std::string_view level_title);
Bytes rigelengine_profile();  // UserProfile_v2.rigel
Bytes openmw_savegame();      // *.omwsave

// ---- Port saves.
Bytes openenroth_save();        // *.mm7
Bytes opengoal_bank(int game);  // bank0.bin to bank7.bin, game 1 to 3

// ---- JSON saves.
std::string paperboat_file();       // file1.json
std::string shipwright_file();      // file1.sav
std::string daggerfall_savedata();  // SaveData.txt
std::string twoship_file();         // file1.json
std::string ghostship_file();       // save_0.json

}  // namespace test_support::saves
