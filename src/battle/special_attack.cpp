/*
 * Supplies the special-attack step both fighting scenes call; its body is empty.
 */
#include "battle/battle.h"

void UpdateSpecial() {}
