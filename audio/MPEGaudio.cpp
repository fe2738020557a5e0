#include "audio/MPEGaudio.h"
