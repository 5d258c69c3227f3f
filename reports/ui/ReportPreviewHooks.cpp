// The previews and the report buttons of the report pages. The report computation and the
// printouts fill these in; until then they only keep to the preview guard.
#include "app/ui/MainUnit.h"

void TMainForm::RefreshReportSetupPreview()
{
    if (reportPreviewBusy)
        return;
}

void TMainForm::RefreshReportPreview()
{
    if (reportPreviewBusy)
        return;
}

void TMainForm::ButtonReportsViewReportClick()
{
    if (reportPreviewBusy)
        return;
}

void TMainForm::ButtonExportReportClick()
{
    if (reportPreviewBusy)
        return;
}
