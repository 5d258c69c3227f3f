#pragma once

class QWidget;

// From now on Return (and the keypad's Enter) presses the push button that has the focus in
// `window`, as Space does. Dialogs have this of their own; a main window does not.
void ReturnPressesButtons(QWidget* window);
