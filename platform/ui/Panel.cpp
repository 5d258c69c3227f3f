/*
 * Enter and Exit call the panel's onEnter and onExit handlers, if set.
 */
#include "platform/ui/Panel.h"

Panel::Panel(const QString& name, QWidget* parent) : QFrame(parent) { setObjectName(name); }

void Panel::Enter()
{
    if (onEnter)
        onEnter();
}

void Panel::Exit()
{
    if (onExit)
        onExit();
}
