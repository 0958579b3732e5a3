#pragma once

#include "ExibicaoProgresso.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;
class TProgresso;
class TWQButton;

// The tax table's progress display: the suite's TProgresso on the window's button panel,
// with a "Cancelar" on its sheet while a refresh may still be stopped. Fechar closes the
// display and frees this object later.
class ProgressoTabela : public QObject, public ExibicaoProgresso
{
    Q_OBJECT
public:
    ProgressoTabela(QWidget* painel, std::function<void()> aoCancelar);
    ~ProgressoTabela() override;

    void setTexto(const QString& texto) override;
    void setMaximo(qint64 maximo) override;
    void setPosicao(qint64 posicao) override;
    void Avancar() override;
    void setInterrompivel(bool interrompivel) override;
    void Fechar() override;

    TProgresso* Exibicao() const { return m_progresso.get(); }
    TWQButton* btCancelar() const;
    // What the sheet says in place of "Cancelar" while the work cannot be stopped.
    QLabel* lbAviso() const { return m_lbAviso; }
    QString Texto() const { return m_texto; }
    // The percentage shown last.
    int Percentual() const;

private:
    int escalar(qint64 valor) const;

    std::unique_ptr<TProgresso> m_progresso;
    QPointer<TWQButton> m_btCancelar;
    QPointer<QLabel> m_lbAviso;
    std::function<void()> m_aoCancelar;
    QString m_texto;
    qint64 m_maximo = 0;
    int m_divisor = 1;
};
