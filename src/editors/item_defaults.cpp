/*
 * Holds the one set of new-item defaults the editors share.
 */
#include "editors/item_defaults.h"

ItemDefaults item_defaults;
