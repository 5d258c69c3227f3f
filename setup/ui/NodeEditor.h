#pragma once
// The node editor and the node copy of the setup pages, over the node dialog.
#include <cstdint>

class NodeEditor {
public:
    virtual ~NodeEditor() = default;
    // Node index 0..14 of the current system, kind '3' POD or '4' POP.
    virtual int32_t EditNode(int node, char kind) = 0;
    // Node index 0..15 of the current system onto the slots ticked in the node dialog's copy
    // arrangement. 0 done or cancelled, 1 no such node, 2 the overwrite question was declined,
    // 3 a write failed: the copy stopped there, and a box said where.
    virtual int32_t CopyNode(int node, char kind) = 0;
};
