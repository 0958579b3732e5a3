#pragma once

#include "TWQTabelaPesquisa.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// One entry of the search registry: the window class (by its registered name) that
// searches a kind of data, the grid on it whose current row is the choice, and the field
// of that grid's data that is returned as the code.
struct TFormPesquisa
{
    TWQTabelaPesquisa Tabela = tpCliente;
    QString ClasseForm;
    QString NomeGrid;
    QString CampoChave;
};

// The search registry: which window opens for which kind of data. Filled once by the
// global data module; the search combo edits ask it when their button is pressed.
class TWQConfigPesq : public QObject
{
    Q_OBJECT
public:
    explicit TWQConfigPesq(QObject* owner = nullptr);

    void Adicionar(TWQTabelaPesquisa tabela, const QString& classeForm, const QString& nomeGrid,
                   const QString& campoChave);
    // The first entry of the kind, in the order they were added.
    std::optional<TFormPesquisa> Localizar(TWQTabelaPesquisa tabela) const;
    const QList<TFormPesquisa>& Entradas() const { return m_entradas; }

private:
    QList<TFormPesquisa> m_entradas;
};
