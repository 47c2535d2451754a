/*
 * Holds the shared filing state and resets it to its defaults.
 */
#include "database/search.h"
#include "filing/filing.h"

FilingState filing;

void forget_loaded_design_header() { filing.design_header_word5 = 0; }

void reset_filing_state() { filing = FilingState{}; }

