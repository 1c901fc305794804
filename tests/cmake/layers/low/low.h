/*
 * Declares low(), whose result lowBad() adds to that of high().
 */
#pragma once

int low();
