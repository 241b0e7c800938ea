// Widgets are scene nodes: the shape operations place and show them like any other node.
#pragma once

class Button;
class Checkbox;
class Shape;
class Slider;

// A widget handle seen as the scene node it is (the engine's widgets derive from its shape first).
template <class W>
Shape* widgetShape(W* widget) {
    return reinterpret_cast<Shape*>(widget);
}
