// Fixture: the facade header of a small tree.
#pragma once

class Engine;
Engine* getEngine();
