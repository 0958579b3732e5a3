#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QToolButton;
class QLabel;
class TdmFastReport;
class VisualizadorRelatorio;

// The report preview a run ends in: print, export (PDF, text, CSV, HTML, RTF, Excel,
// e-mail), zoom, page navigation and search over the runner's prepared report.
class TfrmPreviewRelatorio : public QDialog
{
    Q_OBJECT
public:
    // The file an export writes to; empty when the user gives up. Tests replace it.
    using EscolhaArquivo = std::function<QString(QWidget* pai, const QString& filtro)>;
    static EscolhaArquivo& escolherArquivo();

    TfrmPreviewRelatorio(TdmFastReport& runner, QWidget* parent = nullptr);

    VisualizadorRelatorio* frxPreview() const { return m_preview; }
    // Format: "PDF", "TXT", "CSV", "HTML", "RTF" or "XLSX"; false when the user gave up.
    bool Exportar(const QString& formato);
    void Imprimir();
    void Localizar();

private:
    void atualizarStatus();

    TdmFastReport& m_runner;
    VisualizadorRelatorio* m_preview = nullptr;
    QLineEdit* m_edLocalizar = nullptr;
    QLabel* m_status = nullptr;
};
