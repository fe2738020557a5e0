#include "platform/FileReader.h"
