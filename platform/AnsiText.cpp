#include "platform/AnsiText.h"
