/*
 * Maps the chosen item's position to its hidden value, kept by position in Values.
 */
#include "TWQComboBox.h"

#include "core/ESistemaError.h"

TWQComboBox::TWQComboBox(QWidget* owner) : QComboBox(owner)
{
    setEditable(false);
}

QString TWQComboBox::SelectedValue() const
{
    const int indice = currentIndex();
    if (indice < 0)
        return {};
    // Values may be shorter than the item list: with two values, index 2 needs a size of 3, so it
    // throws.
    if (m_values.size() < indice + 1)
        throw ESistemaError(QStringLiteral("Valor não encontrado para o item ") + itemText(indice));
    return m_values.at(indice);
}
