// Keeps the library non-empty while its folder grows.
namespace jib_content_anchor { int anchor = 0; }
