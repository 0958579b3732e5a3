#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class TParametro;

// One editor panel of the form parameters window: the parameter's name (with its group as
// the hint), its description and an edit or, for an entry with options, a drop-down list.
// Building it reads the stored value; every change of the editor goes to the entry's Valor.
class TParamItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAltura = 85;

    TParamItem(QWidget* parent, TParametro* parametro);

    TParametro* Parametro() const { return m_parametro; }

    QLabel* lbNome = nullptr;
    QLabel* lbDescricao = nullptr;
    QLineEdit* edValor = nullptr; // entries without options
    QComboBox* cbValor = nullptr; // entries with options

    // Puts the parameter's reference on the clipboard and marks the name in blue.
    void CopiarReferencia();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TParametro* m_parametro;
};
