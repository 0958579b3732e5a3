#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace relatorio {

// One node of a parsed expression.
struct NoExpressao
{
    enum class Tipo { Literal, Campo, Variavel, Funcao, Binario, Unario, Agregado };
    Tipo tipo = Tipo::Literal;
    QVariant valor;   // literals
    QString nome;     // dataset, variable, function (upper case), operator or aggregate (upper case)
    QString campo;    // field of a dataset reference
    std::vector<std::unique_ptr<NoExpressao>> filhos;
    int altura = 1; // levels of the tree from this node down
    // Filled by the evaluating context: the field's position in its dataset, the aggregate's slot.
    mutable const void* fonteCache = nullptr;
    mutable int indiceCache = -1;
};

// What an expression reaches outside itself.
class ContextoExpressao
{
public:
    virtual ~ContextoExpressao() = default;
    virtual QVariant campo(const NoExpressao& no) = 0;
    virtual QVariant variavel(const QString& nome) = 0;
    // Functions the expression language does not know itself (upper-case name).
    virtual QVariant funcao(const QString& nome, const QVariantList& argumentos) = 0;
    virtual QVariant agregado(const NoExpressao& no) = 0;
};

// A small expression language for report texts: 'text' and number literals, dataset
// fields (DATASET."FIELD"), variables, + - * / = <> < > <= >= AND OR NOT, function calls,
// and the totals SUM(expr) and COUNT().
class ExpressaoRelatorio
{
public:
    // Throws ErroRelatorio with the text and the position of the fault.
    static std::unique_ptr<NoExpressao> analisar(const QString& texto);
    static QVariant avaliar(const NoExpressao& no, ContextoExpressao& contexto);
    // The aggregate nodes of a tree, in order.
    static void agregados(const NoExpressao& no, std::vector<const NoExpressao*>& saida);
    // The dataset of the first field an expression reads; empty when it reads none.
    static QString dataset(const NoExpressao& no);
    static bool usaVariavel(const NoExpressao& no, const QString& nomeMaiusculo);
    // A text constant of the language: quoted, inner quotes doubled.
    static QString constanteTexto(const QString& texto);

    static bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }
    // Orders two values in their types: numbers as numbers (a text that reads as a number
    // included), dates as dates (a text in the suite's day-first format included), the rest
    // as texts. Empty when either is null: a null compares with nothing.
    static std::optional<int> comparar(const QVariant& a, const QVariant& b);
    // A number or a text that reads as one, in the suite's or the plain form.
    static std::optional<double> numero(const QVariant& v);
    // The deepest tree an expression may build: deeper ones are refused when parsed.
    static constexpr int kAlturaMaxima = 200;
};

// An object's text split into literal parts and [expression] parts, parsed once.
class TextoCompilado
{
public:
    struct Parte
    {
        QString literal;
        std::unique_ptr<NoExpressao> expressao;
    };

    static TextoCompilado compilar(const QString& texto);
    QString avaliar(ContextoExpressao& contexto, const QString& mascara) const;
    const std::vector<Parte>& partes() const { return m_partes; }
    bool constante() const;

private:
    std::vector<Parte> m_partes;
};

} // namespace relatorio
