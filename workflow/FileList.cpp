#include "workflow/FileList.h"
