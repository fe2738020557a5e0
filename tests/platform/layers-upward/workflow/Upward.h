// An include from the layer above: the layer check must refuse this tree.
#include "history/RunHistory.h"
