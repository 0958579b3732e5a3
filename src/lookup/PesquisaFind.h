#pragma once

#include "TArrFields.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// What the generic search window does without a screen: reads its column layout
// and builds the statement of each search from the base lines, the chosen column and the
// typed text.
class PesquisaFind
{
public:
    static const QString kMensagemNumerica; // "Você deve fornecer valores numéricos."
    static const QString kMensagemData;     // "A data fornecida não é válida."

    // Adopts the configuration; false (and nothing changes) when it is the one held.
    bool ConfigurarPesquisa(const TArrStr& configuracao);
    const TArrStr& Configuracao() const { return m_configuracao; }
    const QList<TArrFields>& Campos() const { return m_campos; }

    static QList<TArrFields> InterpretarEspecificacao(const QString& especificacao);
    static TArrFields InterpretarEntrada(const QString& entrada);

    bool ForcarAnd = false;
    // "WHERE" or "AND": how the typed filter joins the base statement.
    QString Conjuncao() const;

    struct Montagem
    {
        enum class Aviso { Nenhum, ValorNumerico, DataInvalida };
        QStringList linhas;
        Aviso aviso = Aviso::Nenhum;
    };
    // indice: the selected search-by item (-1 none); tituloMostrado: the caption the list
    // shows, which picks the ordering column.
    Montagem MontarSQL(int indice, const QString& tituloMostrado, const QString& texto, bool subProcura,
                       const QLocale& local = QLocale()) const;

    // The typed date, read in the locale's short format, as "mm/dd/yyyy".
    static std::optional<QString> DataMesPrimeiro(const QString& texto, const QLocale& local);

private:
    TArrStr m_configuracao;
    QList<TArrFields> m_campos;
    bool m_configurada = false;
};
