// Engine facade: reserved operations (slots kept for their arity; they carry no behaviour).
#include "engine/Engine.h"

// Neither argument is read, and the four slots from here on have no effect.
void Engine::reserved298(int a, int b) {
}

void Engine::reserved299(int a, int b) {
}

void Engine::reserved300(int a, int b) {
}

void Engine::reserved301(int a, int b) {
}

void Engine::reserved302(const FixedString& text, int value) {
}

int Engine::reserved303(int a) {
    // The argument is not read: each of these four answers 1 for any value of a.
    return 1;
}

int Engine::reserved304(int a) {
    return 1;
}

int Engine::reserved305(int a) {
    return 1;
}

int Engine::reserved306(int a) {
    return 1;
}

FixedString Engine::reserved307() {
    // The answer is the four-letter text "null", not an empty string, so a caller testing for
    // emptiness finds text.
    return FixedString("null");
}

bool Engine::reserved308(int a) {
    return true;
}

void Engine::reserved419() {
}

void Engine::reserved420() {
}

void Engine::reserved421() {
}

void Engine::reserved422() {
}

bool Engine::reserved423() {
    return false;
}

FixedString Engine::getStorefrontText() {
    // Answers the same four-letter text "null" as reserved307.
    return FixedString("null");
}

void Engine::reserved425() {
}

void Engine::reserved427() {
}
