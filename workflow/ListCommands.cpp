#include "workflow/ListCommands.h"
