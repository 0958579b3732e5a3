#pragma once

#include <QComboBox>
#include <QStringList>

// A drop-down list (no free typing) that carries a hidden value per item: Values holds them
// by position and SelectedValue gives the chosen item's one.
class TWQComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList Values READ Values WRITE setValues)
    Q_PROPERTY(QString SelectedValue READ SelectedValue)

public:
    explicit TWQComboBox(QWidget* owner = nullptr);

    QStringList Values() const { return m_values; }
    void setValues(const QStringList& values) { m_values = values; }
    // Empty when nothing is chosen; throws ESistemaError when the chosen item has no value.
    QString SelectedValue() const;

private:
    QStringList m_values;
};
