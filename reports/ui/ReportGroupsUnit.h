#pragma once
#include <QDialog>

class TReportGroupsForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportGroupsForm(QWidget* parent = nullptr);
};

extern TReportGroupsForm* ReportGroupsForm;
