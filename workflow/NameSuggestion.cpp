#include "workflow/NameSuggestion.h"
