#include "workflow/Renaming.h"
