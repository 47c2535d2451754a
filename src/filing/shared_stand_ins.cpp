// Weak forms of the library commands that filing's library loop calls, for
// a build that does not define them yet; their own definitions replace
// them.
#include "filing/shared_operations.h"

// The library commands do nothing until they are linked.
__attribute__((weak)) bool add_symbol_to_library() { return false; }
__attribute__((weak)) void erase_library_entry() {}
__attribute__((weak)) void update_symbol_definition() {}
