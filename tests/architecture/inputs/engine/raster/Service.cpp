// Fixture: a service that reaches its facade, by include and by the process-wide engine; the
// mentions in a comment and in a string are not calls.
#include "engine/Engine.h"

// getEngine() is never called here
const char* kWhy = "getEngine()";
int width() { return getEngine() ? 1 : 0; }
int other() { return forgetEngine(); }
