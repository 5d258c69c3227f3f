#pragma once
// The loop of the Online page's commands over the chosen PODs of several systems: a modal
// operation during which "Go To Setup" waits until the loop has ended.
#include "link/OnlineBulk.h"

#include <QString>
#include <functional>

class Navigator;
class RequestGateway;
class Workspace;

class OnlineBulkRunner {
public:
    // `loopEnded` runs once the loop has given the link back (the node list repaints).
    OnlineBulkRunner(Workspace& workspace, RequestGateway& gateway, Navigator& nav, std::function<void()> loopEnded);

    // Then a box under `caption` lists, after `heading`, what was not done.
    BulkLoopReport RunOnlineBulkLoop(const NodeSelection& selection, const BulkLoopOptions& options,
                                     const BulkPodStep& perPod, const std::function<void()>& closingSteps,
                                     const QString& caption, const QString& heading);
    bool onlineBulkRunning = false;

private:
    Workspace& workspace_;
    RequestGateway& gateway_;
    Navigator& nav_;
    std::function<void()> loopEnded_;
};
