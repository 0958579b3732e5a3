#include "DialogosEmail.h"

#include "core/TSistema.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>

namespace {

// Until the lookup windows are plugged in, a picker says so instead of doing nothing.
DialogosEmail::Seletor indisponivel(const QString& oQue)
{
    return [oQue](QWidget*) {
        Alerta(QStringLiteral("A pesquisa de %1 não está disponível nesta instalação.").arg(oQue));
        return QString();
    };
}

QString texto(QWidget* dono, const QString& titulo, const QString& rotulo)
{
    bool ok = false;
    const QString r = QInputDialog::getText(dono, titulo, rotulo, QLineEdit::Normal, QString(), &ok);
    return ok ? r : QString();
}

} // namespace

const QString DialogosEmail::kColunasFornecedor =
    QStringLiteral("Código[codigo:INT]=Fornecedor[nome:STR]=Email[E_MAIL:STR]=");
const QStringList DialogosEmail::kSqlFornecedor{QStringLiteral("SELECT Codigo, NOME, E_MAIL"),
                                                QStringLiteral("FROM Fornecedor")};
const QStringList DialogosEmail::kSqlRepresentante{
    QStringLiteral("SELECT distinct nome_RE, FANTASIA_RE, EMAIL_RE, cod_RE"),
    QStringLiteral("FROM Representante"), QStringLiteral("order by NOME_RE")};

DialogosEmail::Seletor DialogosEmail::SelecionarCliente;
DialogosEmail::Seletor DialogosEmail::SelecionarFornecedor;
DialogosEmail::Seletor DialogosEmail::SelecionarRepresentante;
DialogosEmail::Seletor DialogosEmail::DigitarEmail;
DialogosEmail::Seletor DialogosEmail::EscolherAnexo;
DialogosEmail::Seletor DialogosEmail::EscolherImagem;
DialogosEmail::Seletor DialogosEmail::DigitarLink;
std::function<QColor(QWidget*, const QColor&)> DialogosEmail::EscolherCor;

namespace {
// The defaults are in place before the first window opens.
const bool kIniciado = (DialogosEmail::Restaurar(), true);
} // namespace

void DialogosEmail::Restaurar()
{
    SelecionarCliente = indisponivel(QStringLiteral("clientes"));
    SelecionarFornecedor = indisponivel(QStringLiteral("fornecedores"));
    SelecionarRepresentante = indisponivel(QStringLiteral("representantes"));
    DigitarEmail = [](QWidget* dono) {
        return texto(dono, QStringLiteral("Digite o Email"), QStringLiteral("Email"));
    };
    DigitarLink = [](QWidget* dono) {
        return texto(dono, QStringLiteral("Hiperlink"), QStringLiteral("Endereço"));
    };
    EscolherAnexo = [](QWidget* dono) { return QFileDialog::getOpenFileName(dono, QStringLiteral("Anexo")); };
    EscolherImagem = [](QWidget* dono) {
        return QFileDialog::getOpenFileName(dono, QStringLiteral("Inserir Imagem"), QString(),
                                            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.gif *.bmp)"));
    };
    EscolherCor = [](QWidget* dono, const QColor& atual) {
        return QColorDialog::getColor(atual, dono, QStringLiteral("Selecione a cor para o Texto"));
    };
}
