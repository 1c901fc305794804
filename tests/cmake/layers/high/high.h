/*
 * Declares high(), which the lowbad and lowlink sources call.
 */
#pragma once

int high();
