#pragma once

#include "TfrmOrdena.h"

// Sort order of the raw material lookup.
class TfrmOrdenaMP : public TfrmOrdena
{
    Q_OBJECT
public:
    explicit TfrmOrdenaMP(QWidget* owner = nullptr);

protected:
    void Preparar() override;
    QString ColunaDoTitulo(const QString& titulo) const override;
};
