/*
 * A button whose click, after its other click handlers, rebuilds a menu from its item list and
 * pops it up at the mouse. Choosing an item calls the OnClickPopup callback with the item's
 * position and caption.
 */
#include "TWQButtonPopup.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

TWQButtonPopup::TWQButtonPopup(QWidget* parent) : TWQButton(parent)
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmPopup"));
    // Queued so that every click handler of the button has run before the menu is built.
    connect(this, &QPushButton::clicked, this, &TWQButtonPopup::mostrarMenu, Qt::QueuedConnection);
}

void TWQButtonPopup::MontarMenu()
{
    m_menu->clear();
    if (m_botaoImpressao) {
        // The print choices go into the list itself, at most once regardless of case, so they stay
        // in ItensPopup after the first build.
        for (const QString& opcao : {QStringLiteral("Matricial"), QStringLiteral("Laser")})
            if (!m_itens.contains(opcao, Qt::CaseInsensitive)) m_itens.append(opcao);
    }
    for (int i = 0; i < m_itens.size(); ++i) {
        QAction* item = m_menu->addAction(m_itens.at(i));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, item] { escolher(item); });
    }
}

void TWQButtonPopup::mostrarMenu()
{
    MontarMenu();
    m_menu->popup(QCursor::pos());
}

void TWQButtonPopup::escolher(QAction* item)
{
    if (!m_onClickPopup) return;
    const int posicao = item->data().toInt();
    m_selecionado = m_itens.value(posicao);
    m_onClickPopup(this, item, posicao, m_selecionado);
}
