#pragma once

class QObject;

// Connects receiver's slots named "<prefix><objectName>_<signal>" to the signal of that name of
// root or of one of its descendants, as uic's automatic connections do for "on_" slots. A form
// made after its window, whose slots therefore cannot start with "on_", connects its own this way.
// Returns the number of connections made.
int connectSlotsByPrefix(QObject* receiver, QObject* root, const char* prefix);
