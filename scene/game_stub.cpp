namespace jib_game_anchor { int anchor = 0; }
