/*
 * Holds the installed MessageBoxes pointer in a function-local static; current() falls back to one
 * static RecordingMessageBoxes when none is installed.
 */
#include "MessageBoxes.h"

#include "RecordingMessageBoxes.h"

namespace {
MessageBoxes*& installed()
{
    static MessageBoxes* boxes = nullptr;
    return boxes;
}
} // namespace

MessageBoxes& MessageBoxes::current()
{
    if (MessageBoxes* boxes = installed()) return *boxes;
    static RecordingMessageBoxes fallback;
    return fallback;
}

void MessageBoxes::setCurrent(MessageBoxes* boxes)
{
    installed() = boxes;
}
