#include "workflow/AddingFiles.h"
