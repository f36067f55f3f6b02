#include "model/AppModel.h"
