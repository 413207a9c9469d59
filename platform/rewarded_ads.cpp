// rewarded_ads: the interface has no code of its own; this unit keeps the header compiled alone.
#include "platform/rewarded_ads.h"
