#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The search combo edit's work on its text: the code list as SQL literals, the key
// filter, and the description and validation statements.
class ComboPesquisaSql
{
public:
    static const QString kMensagemCodigoInvalido;

    // Items of a comma-separated text as the class library splits delimited text: commas
    // and blanks separate, double quotes group.
    static QStringList ItensDelimitados(const QString& texto);
    // "'12', 'A B'": each code trimmed, quoted, inner quotes doubled.
    static QString CodigosSQL(const QString& texto);
    static bool CodigoJaInformado(const QString& texto, const QString& codigo);
    static bool TeclaAceita(QChar tecla, bool apenasNumeros, bool apenasUmCodigo);

    struct Descricao
    {
        QString tabela, campoPesquisa, campoRetorno;
        bool padronizacao = false; // the control looks up patterns
        QString codigoProdutos;
        QString codigoTabela;
    };
    static QStringList SqlDescricao(const Descricao& d, const QString& texto);
    static QStringList SqlValidacao(const Descricao& d, const QString& texto);

private:
    // " like '10'", or an escaped pattern when the code holds LIKE wildcards.
    static QString Comparacao(const QString& texto);
};
