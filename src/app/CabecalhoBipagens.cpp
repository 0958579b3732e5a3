/*
 * Measures the header's size once and keeps it; section count or width changes, new titles in this
 * orientation, and font, style, locale or direction changes empty it so sizeHint measures again.
 */
#include "CabecalhoBipagens.h"

#include <QEvent>

CabecalhoBipagens::CabecalhoBipagens(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { esquecer(); });
    connect(this, &QHeaderView::sectionResized, this, [this] { esquecer(); });
}

QSize CabecalhoBipagens::sizeHint() const
{
    if (!m_tamanho.isValid())
        m_tamanho = QHeaderView::sizeHint();
    return m_tamanho;
}

void CabecalhoBipagens::setModel(QAbstractItemModel* modelo)
{
    // Drops the old model's connection, so its title changes no longer empty the kept size.
    if (QAbstractItemModel* antigo = model())
        disconnect(antigo, &QAbstractItemModel::headerDataChanged, this, nullptr);
    esquecer();
    QHeaderView::setModel(modelo);
    if (modelo)
        connect(modelo, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation o) {
                    // Title changes of the other orientation leave these titles alone.
                    if (o == orientation())
                        esquecer();
                });
}

bool CabecalhoBipagens::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LocaleChange:
    case QEvent::LayoutDirectionChange:
        esquecer();
        break;
    default:
        break;
    }
    return QHeaderView::event(e);
}
