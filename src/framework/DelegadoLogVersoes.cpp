#include "DelegadoLogVersoes.h"

#include "ModeloLogVersoes.h"

void DelegadoLogVersoes::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The red background of an unselected new version comes from the model's row style;
    // a selected one is shown in blue, which only the painting side can choose.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(ModeloLogVersoes::PapelVersaoNova).toBool()) return;
    if (option->state & QStyle::State_Selected) {
        for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setColor(grupo, QPalette::Highlight, CorFundoNovaSelecionada());
            option->palette.setColor(grupo, QPalette::HighlightedText, Qt::white);
        }
    } else {
        for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            option->palette.setColor(grupo, QPalette::Text, Qt::black);
    }
}
