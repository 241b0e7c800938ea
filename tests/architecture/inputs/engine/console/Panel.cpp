// Fixture: a service that reaches into the facade's folder, by either name of the file.
#include <vector>
#include "engine/facade/Internal.h"
#include "../facade/Internal.h"
