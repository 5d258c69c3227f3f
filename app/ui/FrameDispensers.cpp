// The frame's side of the Dispensers page: how it is built at start and reached.
#include "app/ui/MainUnit.h"

void TMainForm::BuildDispensersPageAtStart() { BuildDispensersPage(); }

TMainForm& TMainForm::dispensersPage() { return *this; }
