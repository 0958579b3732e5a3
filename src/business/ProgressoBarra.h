#pragma once

#include "ExibicaoProgresso.h"

#include <QProgressBar>

// A progress display on a window's button panel: the text with the percentage, a busy bar
// while the total is unknown. Fechar hides it and frees it later.
// (Stands in for the suite's progress control until that control is in the controls layer.)
class ProgressoBarra : public QProgressBar, public ExibicaoProgresso
{
    Q_OBJECT
public:
    explicit ProgressoBarra(QWidget* parent);

    void setTexto(const QString& texto) override;
    void setMaximo(qint64 maximo) override;
    void setPosicao(qint64 posicao) override;
    void Avancar() override;
    void Fechar() override;

    QString Texto() const { return m_texto; }
    bool Fechado() const { return m_fechado; }

private:
    int escalar(qint64 valor) const;

    QString m_texto;
    qint64 m_maximo = 0;
    qint64 m_posicao = 0;
    int m_divisor = 1;
    int m_ultimoPercentual = -2;
    bool m_fechado = false;
};
