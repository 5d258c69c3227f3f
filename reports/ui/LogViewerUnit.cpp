#include "reports/ui/LogViewerUnit.h"

TLogViewerForm* LogViewerForm = nullptr;

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("LogViewerForm");
    setWindowTitle("Log Viewer");
    setModal(true);
}
