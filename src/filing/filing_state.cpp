#include "database/search.h"
#include "filing/filing.h"

FilingState filing;

void reset_filing_state() { filing = FilingState{}; }

