#pragma once

#include "TfrmOrdena.h"

// Sort order of the product lookup.
class TfrmOrdenaProd : public TfrmOrdena
{
    Q_OBJECT
public:
    explicit TfrmOrdenaProd(QWidget* owner = nullptr);

protected:
    void Preparar() override;
    QString ColunaDoTitulo(const QString& titulo) const override;
};
