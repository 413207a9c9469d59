// BuildingManager: nothing to do; the header is the whole component.
#include "game/run/building_manager.h"
