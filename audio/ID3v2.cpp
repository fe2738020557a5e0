#include "audio/ID3v2.h"
