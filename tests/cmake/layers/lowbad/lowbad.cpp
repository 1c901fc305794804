/*
 * Adds the results of high() and low(), so linking needs both definitions.
 */
#include "high/high.h"
#include "low/low.h"

int lowBad() { return high() + low(); }
