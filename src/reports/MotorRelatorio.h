#pragma once

#include "DefinicaoRelatorio.h"
#include "RelatorioPreparado.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace relatorio {

class FonteDados;

// A user function offered to report expressions.
struct FuncaoRegistrada
{
    QString nome; // upper case
    QString declaracao;
    QString descricao;
    QString categoria;
};

// Prepares a definition over its data into pages: bands laid out from the top of each
// page, groups by expression with their totals, page breaks, keep-together, page numbers.
class MotorRelatorio
{
public:
    using TratadorFuncao = std::function<QVariant(const QString& nomeMaiusculo, const QVariantList& argumentos)>;

    const DefinicaoRelatorio& definicao() const { return m_definicao; }
    DefinicaoRelatorio& definicao() { return m_definicao; }
    // Also takes the definition's own variables, which the caller may clear.
    void setDefinicao(const DefinicaoRelatorio& definicao);
    void limpar();

    // Not owned; a later source of the same name replaces an earlier one.
    void registrarFonte(FonteDados* fonte);
    void removerFontes() { m_fontes.clear(); }
    FonteDados* fonte(const QString& nome) const;
    const QList<FonteDados*>& fontes() const { return m_fontes; }

    const QList<QPair<QString, QString>>& variaveis() const { return m_variaveis; }
    void limparVariaveis() { m_variaveis.clear(); }
    // The value is an expression ("'text'" for a text constant).
    void setVariavel(const QString& nome, const QString& expressao);
    QString variavel(const QString& nome) const;

    // The declaration's name ("function Extenso(xValor: Currency): string") becomes callable.
    void registrarFuncao(const QString& declaracao, const QString& descricao, const QString& categoria);
    const QList<FuncaoRegistrada>& funcoes() const { return m_funcoes; }
    void setTratadorFuncao(TratadorFuncao tratador) { m_tratador = std::move(tratador); }

    // Throws ErroRelatorio naming the report when an expression, field or function fails.
    RelatorioPreparado preparar() const;

private:
    friend class Preparacao;
    DefinicaoRelatorio m_definicao;
    QList<FonteDados*> m_fontes;
    QList<QPair<QString, QString>> m_variaveis;
    QList<FuncaoRegistrada> m_funcoes;
    TratadorFuncao m_tratador;
};

} // namespace relatorio
