// Fixture: a facade-internal header, for the facade's own files alone.
#pragma once

struct EngineInternals;
