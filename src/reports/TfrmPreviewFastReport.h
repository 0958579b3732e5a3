#pragma once

#include "framework/TfMdiChild.h"

class QSpinBox;
class TWQButton;
class TdmFastReport;
class VisualizadorRelatorio;
class QStatusBar;

// The system's own preview: the report with batch printing of N records per job.
class TfrmPreviewFastReport : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmPreviewFastReport(TdmFastReport& runner, QWidget* owner = nullptr);

    QSpinBox* ceNumPag() const { return m_ceNumPag; }
    VisualizadorRelatorio* frxPreview() const { return m_preview; }
    void WQButton1Click();

protected:
    void FormShow() override;

private:
    TdmFastReport& m_runner;
    QSpinBox* m_ceNumPag = nullptr;
    VisualizadorRelatorio* m_preview = nullptr;
    QStatusBar* m_status = nullptr;
};
