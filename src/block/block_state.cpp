/*
 * Defines the global BlockState object that the block code shares.
 */
#include "block/block.h"

BlockState block;
