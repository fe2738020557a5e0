#include "audio/ID3v1.h"
