// One front end including the other: the layer check must refuse this tree.
#include "app/Glowny.h"
