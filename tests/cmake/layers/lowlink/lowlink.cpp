/*
 * Passes on the result of high(), so linking needs its definition.
 */
#include "high/high.h"

int lowLink() { return high(); }
