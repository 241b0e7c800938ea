// Fixture: a lower-layer file that reaches the upper layer twice, once from the root and once by a
// relative name; the other includes are allowed.
#include <vector>

#include "Low.h"
#include "storefront/blit/Low.h"
#include "storefront/graphics/High.h"
  #  include "../graphics/High.h"
// #include "storefront/graphics/High.h"
#include "storefront/graphics/Missing.h"
