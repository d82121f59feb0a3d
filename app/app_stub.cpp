namespace jib_app_anchor { int anchor = 0; }
