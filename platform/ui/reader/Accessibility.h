// What a screen reader is told about the program's windows: for every
// control a role, a name and a description, read from the control when a
// screen reader asks, and change events sent after every event handler for
// what it changed.
#pragma once

#include <string>

class QAccessibleEvent;

namespace platform {

enum class Role {
    Text,     // a piece of text to read
    Picture,  // a picture with a name
    Button,   // something that can be pressed
    Group,    // a place holding other controls
};

struct Reading {
    Role role = Role::Text;
    // A control with no name is not offered to a screen reader at all: a
    // background picture, or a caption read as part of another control.
    std::string name;
    std::string description;
    // Shown but not usable now, as a card is while two others wait for
    // their judgement.
    bool available = true;
};

// Makes the program's controls known to the window system's accessibility
// layer. Called once by InitializeWindowSystem.
void InstallAccessibility();

// Tells a listening screen reader what the last event handler changed:
// names, descriptions and which control has the focus. Called after every
// handler; does nothing while no screen reader listens.
void SendReadingChanges();

// Hands on an event that passed the program's own filters (the menus' focus
// filter): to the listener put in place of the screen reader, or else to the
// window system's accessibility bridge.
void PassOnToScreenReader(QAccessibleEvent* event);

// A listener in place of the window system's accessibility bridge: it hears
// what a screen reader would be told, after the program's own filters.
// nullptr gives the bridge back. Returns the listener that was in place.
using ScreenReaderListener = void (*)(QAccessibleEvent*);
ScreenReaderListener ListenInPlaceOfScreenReader(ScreenReaderListener listener);

}  // namespace platform
