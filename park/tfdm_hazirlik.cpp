#include "park/tfdm.h"

// The daily preparation (lost cards, archive, member cards, the day's and the season's folios,
// the settings, the card person types) is its own unit of work and comes with it; until then a
// new day is not prepared.
void TFDM::GunlukHazirlik() { }
