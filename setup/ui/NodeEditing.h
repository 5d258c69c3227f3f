#pragma once
// The node editor and the node copy of the setup pages, over the node dialog.
#include "setup/ui/NodeEditor.h"

class CustomerTables;
class SetupTab;
class SystemModel;
class Workspace;

class NodeEditing : public NodeEditor {
public:
    NodeEditing(Workspace& workspace, SetupTab& setupTab);

    int32_t EditNode(int node, char kind) override;
    int32_t CopyNode(int node, char kind) override;

private:
    SystemModel& model_;
    CustomerTables& tables_;
    SetupTab& setupTab_;
};
