#pragma once

#include "TWQButton.h"

#include <QStringList>
#include <functional>

class QAction;
class QMenu;

// A button that, after its own click, drops a menu of choices under the mouse; the print
// variant always offers "Matricial" and "Laser".
class TWQButtonPopup : public TWQButton
{
    Q_OBJECT

public:
    using ClickPopup =
        std::function<void(TWQButtonPopup* sender, QAction* menuItem, int posicao, const QString& legenda)>;

    explicit TWQButtonPopup(QWidget* parent = nullptr);

    QStringList ItensPopup() const { return m_itens; }
    void setItensPopup(const QStringList& itens) { m_itens = itens; }
    bool BotaoImpressao() const { return m_botaoImpressao; }
    void setBotaoImpressao(bool impressao) { m_botaoImpressao = impressao; }
    QString MenuItemSelecionado() const { return m_selecionado; }
    void setMenuItemSelecionado(const QString& item) { m_selecionado = item; }
    // Called when a choice is made; without it choosing does nothing.
    void setOnClickPopup(ClickPopup evento) { m_onClickPopup = std::move(evento); }

    QMenu* Menu() const { return m_menu; }
    // Rebuilds the menu from ItensPopup (adding the print choices when asked to).
    void MontarMenu();

private:
    void mostrarMenu();
    void escolher(QAction* item);

    QStringList m_itens;
    bool m_botaoImpressao = false;
    QString m_selecionado;
    ClickPopup m_onClickPopup;
    QMenu* m_menu = nullptr;
};
