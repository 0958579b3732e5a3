/*
 * Shows one page of a prepared report at a time as an image inside a scroll area, with a list of
 * pages beside it. The painter, built again for each report, draws the current page at the current
 * zoom. Page changes from the list, from the navigation calls and from search all pass through
 * irPara. Double clicks on the page are turned back into millimetres to find the object under the
 * pointer.
 */
#include "VisualizadorRelatorio.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>

VisualizadorRelatorio::VisualizadorRelatorio(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frxPreview"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outline = new QListWidget(this);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setFixedWidth(121);
    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_folha = new QLabel;
    m_folha->setObjectName(QStringLiteral("folha"));
    // Lets eventFilter see double clicks on the page image.
    m_folha->installEventFilter(this);
    m_area->setWidget(m_folha);
    // The label keeps the size of the drawn image, so zooming in scrolls instead of squeezing the
    // page.
    m_area->setWidgetResizable(false);
    layout->addWidget(m_outline);
    layout->addWidget(m_area, 1);
    connect(m_outline, &QListWidget::currentRowChanged, this, [this](int linha) {
        // Changes made from code are wrapped in blockSignals, so only a user's pick reaches here.
        if (linha >= 0 && linha != m_pagina)
            irPara(linha);
    });
}

VisualizadorRelatorio::~VisualizadorRelatorio() = default;

void VisualizadorRelatorio::setRelatorio(const relatorio::RelatorioPreparado* relatorio)
{
    m_relatorio = relatorio;
    m_pintor = relatorio ? std::make_unique<relatorio::PintorRelatorio>(*relatorio) : nullptr;
    m_pagina = 0;
    // Keeps clearing and refilling the list from calling irPara through the row-change connection.
    m_outline->blockSignals(true);
    m_outline->clear();
    for (int i = 0; i < paginas(); ++i)
        m_outline->addItem(QStringLiteral("Página %1").arg(i + 1));
    // An empty report leaves no row selected (-1).
    m_outline->setCurrentRow(paginas() > 0 ? 0 : -1);
    m_outline->blockSignals(false);
    redesenhar();
}

int VisualizadorRelatorio::paginas() const
{
    return m_relatorio ? static_cast<int>(m_relatorio->paginas.size()) : 0;
}

void VisualizadorRelatorio::setZoom(double zoom)
{
    // Out-of-range values stop at the limits: 10 becomes 8.0 and 0.1 becomes 0.25.
    m_zoom = std::clamp(zoom, 0.25, 8.0);
    redesenhar();
}

void VisualizadorRelatorio::irPara(int pagina)
{
    if (paginas() == 0)
        return;
    // anterior() on page 0 asks for -1, which becomes 0 and then returns at the next check without
    // redrawing.
    pagina = std::clamp(pagina, 0, paginas() - 1);
    // A cleared image forces a redraw even when the page index is unchanged.
    if (pagina == m_pagina && !m_folha->pixmap().isNull())
        return;
    m_pagina = pagina;
    m_outline->blockSignals(true);
    m_outline->setCurrentRow(pagina);
    m_outline->blockSignals(false);
    redesenhar();
    emit paginaMudou(pagina);
}

bool VisualizadorRelatorio::localizar(const QString& texto)
{
    if (!m_relatorio || texto.isEmpty())
        return false;
    const std::vector<int> achadas = m_relatorio->localizar(texto);
    if (achadas.empty())
        return false;
    // With the text found on pages {1, 4}: from page 2 this goes to 4, and from page 4 it wraps to
    // 1.
    for (int p : achadas)
        if (p > m_pagina) {
            irPara(p);
            return true;
        }
    irPara(achadas.front());
    return true;
}

void VisualizadorRelatorio::redesenhar()
{
    if (!m_pintor || paginas() == 0) {
        m_folha->clear();
        // A 1×1 blank label leaves the scroll area empty.
        m_folha->resize(1, 1);
        return;
    }
    const QImage img = m_pintor->imagem(m_pagina, m_zoom);
    m_folha->setPixmap(QPixmap::fromImage(img));
    m_folha->resize(img.size());
}

bool VisualizadorRelatorio::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_folha && event->type() == QEvent::MouseButtonDblClick && m_pintor) {
        const auto* e = static_cast<QMouseEvent*>(event);
        // At zoom 1 the conversion takes 96 pixels per inch, so one pixel is about 0.265 mm. At
        // zoom 2 it is about 0.132 mm.
        const double mmPorPixel = 25.4 / (96.0 * m_zoom);
        const QPointF mm(e->position().x() * mmPorPixel, e->position().y() * mmPorPixel);
        if (const relatorio::ItemPreparado* it = m_pintor->itemEm(m_pagina, mm))
            emit objetoClicado(m_relatorio->nomesObjetos.value(it->objeto));
        // The double click is consumed even when no object lies under the pointer.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
