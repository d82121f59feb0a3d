namespace jib_render_anchor { int anchor = 0; }
