#pragma once

#include "PintorRelatorio.h"
#include "RelatorioPreparado.h"

#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QScrollArea;

// Shows a prepared report a page at a time: zoom, page navigation, text search, an
// outline of the pages, and double clicks on objects passed on by name.
class VisualizadorRelatorio : public QWidget
{
    Q_OBJECT
public:
    explicit VisualizadorRelatorio(QWidget* parent = nullptr);
    ~VisualizadorRelatorio() override;

    // Not owned; kept until another report is set.
    void setRelatorio(const relatorio::RelatorioPreparado* relatorio);
    const relatorio::RelatorioPreparado* relatorio() const { return m_relatorio; }
    int pagina() const { return m_pagina; }
    int paginas() const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void irPara(int pagina);
    void primeira() { irPara(0); }
    void anterior() { irPara(m_pagina - 1); }
    void proxima() { irPara(m_pagina + 1); }
    void ultima() { irPara(paginas() - 1); }
    // The next page from the current one (wrapping) that holds the text; false when none.
    bool localizar(const QString& texto);
    QListWidget* outline() const { return m_outline; }
    QLabel* folha() const { return m_folha; }

signals:
    void paginaMudou(int pagina);
    void objetoClicado(const QString& nome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redesenhar();

    const relatorio::RelatorioPreparado* m_relatorio = nullptr;
    std::unique_ptr<relatorio::PintorRelatorio> m_pintor;
    int m_pagina = 0;
    double m_zoom = 1.0;
    QScrollArea* m_area = nullptr;
    QLabel* m_folha = nullptr;
    QListWidget* m_outline = nullptr;
};
