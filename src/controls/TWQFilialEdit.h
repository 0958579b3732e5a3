#pragma once

#include <QLineEdit>
#include <QStringList>

// A branch (filial) code edit: digits only, and on leaving it the code must be one of the
// branches the user may work with (Filial_Autorizada; an empty list accepts any). A valid
// code turns the edit green, an unknown one red with white text, keeps the focus there and
// says "Filial inválida.".
class TWQFilialEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QStringList Filial_Autorizada READ Filial_Autorizada WRITE setFilial_Autorizada)
    Q_PROPERTY(int Value READ Value WRITE setValue)

public:
    enum class Situacao
    {
        Normal,
        Valida,
        Invalida
    };

    explicit TWQFilialEdit(QWidget* owner = nullptr);

    QStringList Filial_Autorizada() const { return m_filiais; }
    void setFilial_Autorizada(const QStringList& filiais) { m_filiais = filiais; }
    // The text as a number, 0 when it is not one.
    int Value() const;
    void setValue(int valor);

    // The check run when the focus leaves: paints the edit and throws ESistemaError with
    // "Filial inválida." for a code outside the list.
    void DoExit();
    Situacao situacao() const { return m_situacao; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Runs once the code was accepted on leaving; the data-aware edit writes its field here.
    virtual void SaidaAceita() {}
    // Back to the standard colours, for a value that was not typed here.
    void LimparSituacao() { pintar(Situacao::Normal); }

private:
    void pintar(Situacao situacao);
    // Checks the code; on a bad one returns its message.
    QString verificarSaida();

    bool m_saindoPorTab = false;

    QStringList m_filiais;
    Situacao m_situacao = Situacao::Normal;
};
