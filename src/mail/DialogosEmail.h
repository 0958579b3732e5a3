#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Everything the e-mail window asks the user through another window, behind one seam each:
// the recipient pickers (by default the lookup windows on the main database), the input boxes
// and the file and colour dialogs. Tests replace them; Restaurar() puts the defaults back.
class DialogosEmail
{
public:
    // Each picker answers the chosen row's address, or an empty text when nothing was chosen.
    using Seletor = std::function<QString(QWidget* dono)>;

    // "Procura por Clientes", the client lookup, taking EMAIL_CL.
    static Seletor SelecionarCliente;
    // TfrmFind titled "Procura por Fornecedor" with kColunasFornecedor and kSqlFornecedor, taking E_MAIL.
    static Seletor SelecionarFornecedor;
    // TfrmPesquisaPadrao titled "Pesquisa por Representante" over kSqlRepresentante, returning
    // COD_RE and taking EMAIL_RE of the chosen row.
    static Seletor SelecionarRepresentante;
    // The input box "Digite o Email" with the prompt "Email".
    static Seletor DigitarEmail;
    // The attachment and picture file dialogs; empty when cancelled.
    static Seletor EscolherAnexo;
    static Seletor EscolherImagem;
    // Address of a link to insert; empty when cancelled.
    static Seletor DigitarLink;
    // The colour dialog; an invalid colour when cancelled.
    static std::function<QColor(QWidget* dono, const QColor& atual)> EscolherCor;

    static const QString kColunasFornecedor;
    static const QStringList kSqlFornecedor;
    static const QStringList kSqlRepresentante;

    static void Restaurar();
};
