#pragma once
#include <QDialog>

class TPOPInfoReportForm : public QDialog {
    Q_OBJECT
public:
    explicit TPOPInfoReportForm(QWidget* parent = nullptr);
};

extern TPOPInfoReportForm* POPInfoReportForm;
