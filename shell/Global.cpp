#include "shell/Global.h"
