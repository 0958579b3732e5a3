#include "TWQRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TWQRadioGroup::TWQRadioGroup(QWidget* owner) : QGroupBox(owner)
{
    m_grupo = new QButtonGroup(this);
    m_grupo->setExclusive(true);
    m_layout = new QGridLayout(this);
    connect(m_grupo, &QButtonGroup::idClicked, this, &TWQRadioGroup::OnClick);
}

void TWQRadioGroup::setBorders(bool borders)
{
    m_borders = borders;
    update();
}

void TWQRadioGroup::setItems(const QStringList& items)
{
    m_items = items;
    montar();
}

void TWQRadioGroup::setColumns(int colunas)
{
    m_columns = qMax(1, colunas);
    montar();
}

void TWQRadioGroup::montar()
{
    const int escolhido = ItemIndex();
    // Called from a button's own click (OnClick): the buttons go once it has returned.
    for (QAbstractButton* b : m_grupo->buttons()) {
        m_grupo->removeButton(b);
        m_layout->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    const int linhas = (static_cast<int>(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* b = new QRadioButton(m_items.at(i), this);
        b->setObjectName(QStringLiteral("rb%1").arg(i));
        m_grupo->addButton(b, i);
        // Filled column by column, as the suite's groups are.
        m_layout->addWidget(b, linhas ? i % linhas : 0, linhas ? i / linhas : 0);
    }
    if (escolhido >= 0 && escolhido < m_items.size())
        m_grupo->button(escolhido)->setChecked(true);
}

int TWQRadioGroup::ItemIndex() const
{
    return m_grupo->checkedId();
}

void TWQRadioGroup::setItemIndex(int indice)
{
    if (indice >= 0 && indice < m_items.size()) {
        m_grupo->button(indice)->setChecked(true);
        return;
    }
    // Unchecking needs the group's exclusivity off for a moment.
    if (QAbstractButton* b = m_grupo->checkedButton()) {
        m_grupo->setExclusive(false);
        b->setChecked(false);
        m_grupo->setExclusive(true);
    }
}

QRadioButton* TWQRadioGroup::Botao(int indice) const
{
    return qobject_cast<QRadioButton*>(m_grupo->button(indice));
}

void TWQRadioGroup::paintEvent(QPaintEvent* event)
{
    // Without borders neither the frame nor the caption is painted; the buttons paint themselves.
    if (m_borders)
        QGroupBox::paintEvent(event);
}
