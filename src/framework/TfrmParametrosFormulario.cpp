/*
 * Edits the parameters of one form. The constructor upper-cases the form name, builds a scroll
 * area holding a stack of panels plus a button bar, and MontarItens creates one TParamItem per
 * TParametro of that form. Gravar asks each parameter to store its value and closes the window.
 * Pesquisar shows only matching panels, rebuilding them first when an earlier search is active.
 * Errors in the button handlers are reported through mensagemDaExcecao and Erro. Errors during
 * construction propagate, and the registered factory reports them and gives nullptr.
 */
#include "TfrmParametrosFormulario.h"

#include "TParamItem.h"
#include "TParametro.h"
#include "TParametrosSistema.h"
#include "core/ESistemaError.h"
#include "core/TSistema.h"
#include "db/DatabaseError.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The message of the exception being handled, as the application's error handler shows it.
QString mensagemDaExcecao()
{
    // Rethrows the exception being handled to dispatch on its type; it must only be called inside
    // a catch handler, since a bare throw with no active exception calls std::terminate.
    try {
        throw;
    } catch (const db::DatabaseError& e) {
        return e.message();
    } catch (const ESistemaError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, int esquerda)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Without autoDefault, Enter does not press whichever bar button happens to be the dialog's
    // default.
    b->setAutoDefault(false);
    // All bar buttons share one row and a 89 by 25 size; only the left edge differs.
    b->setGeometry(esquerda, 8, 89, 25);
    return b;
}

} // namespace

TfrmParametrosFormulario::TfrmParametrosFormulario(QWidget* owner, const QString& nomeFormulario)
    : TfMdiChild(owner, QString::fromLatin1(kCaminhoTela)), m_nomeFormulario(nomeFormulario.toUpper())
{
    setObjectName(QStringLiteral("frmParametrosFormulario"));
    montarTela();
    try {
        MontarItens();
    } catch (...) {
        // The window will never be shown to put the cursor back.
        QApplication::restoreOverrideCursor();
        throw;
    }
}

TfrmParametrosFormulario::~TfrmParametrosFormulario() = default;

void TfrmParametrosFormulario::Registrar()
{
    TfMdiChild::RegistrarJanela(QStringLiteral("TfrmParametrosFormulario"), [](TfMdiChild* dono) -> QDialog* {
        try {
            // The owner's object name becomes the form whose parameters are edited, in upper case.
            // Any construction failure is shown here and turned into nullptr.
            return new TfrmParametrosFormulario(dono, dono->objectName());
        } catch (...) {
            Erro(mensagemDaExcecao());
            return nullptr;
        }
    });
}

void TfrmParametrosFormulario::montarTela()
{
    setWindowTitle(QStringLiteral("Parametros do Fomulário"));
    // Title, system menu and close button only: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(741, 446);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    scParametros = new QScrollArea(this);
    scParametros->setObjectName(QStringLiteral("scParametros"));
    scParametros->setFrameShape(QFrame::NoFrame);
    scParametros->setWidgetResizable(true);
    // Created without a parent; setWidget below makes the scroll area its owner.
    m_conteudo = new QWidget;
    m_conteudo->setObjectName(QStringLiteral("scParametrosConteudo"));
    m_conteudo->setAutoFillBackground(true);
    QPalette pal = m_conteudo->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 223));
    m_conteudo->setPalette(pal);
    m_pilha = new QVBoxLayout(m_conteudo);
    m_pilha->setContentsMargins(0, 0, 0, 0);
    m_pilha->setSpacing(0);
    // The trailing stretch keeps a few panels packed at the top; panels are always inserted before
    // it.
    m_pilha->addStretch(1);
    scParametros->setWidget(m_conteudo);
    raiz->addWidget(scParametros, 1);

    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("pnBotoes"));
    barra->setFixedHeight(41);
    raiz->addWidget(barra);

    btnGravar = botao(barra, "btnGravar", QStringLiteral("&Gravar"), 8);
    cbTipoPesq = new QComboBox(barra);
    cbTipoPesq->setObjectName(QStringLiteral("cbTipoPesq"));
    cbTipoPesq->addItems({QStringLiteral("Nome / Descrição Parâmetro"), QStringLiteral("Nome Parâmetro"),
                          QStringLiteral("Descrição Parâmetro")});
    cbTipoPesq->setCurrentIndex(0);
    cbTipoPesq->setGeometry(105, 10, 168, 21);
    edPesq = new QLineEdit(barra);
    edPesq->setObjectName(QStringLiteral("edPesq"));
    edPesq->setGeometry(275, 10, 260, 21);
    // Enter in the search text runs the search instead of moving to the next field.
    edPesq->setProperty("temTratadorTecla", true);
    btPesquisar = botao(barra, "btPesquisar", QStringLiteral("Pesquisar"), 541);
    WQButton1 = botao(barra, "WQButton1", QStringLiteral("Fechar"), 648);

    // textEdited fires only for user edits, so this setText does not retrigger it. The cursor is
    // put back because setText moves it to the end.
    connect(edPesq, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculo = t.toUpper();
        if (maiusculo != t) {
            const int cursor = edPesq->cursorPosition();
            edPesq->setText(maiusculo);
            edPesq->setCursorPosition(cursor);
        }
    });
    connect(edPesq, &QLineEdit::returnPressed, this, &TfrmParametrosFormulario::btPesquisarClick);
    connect(btnGravar, &QPushButton::clicked, this, &TfrmParametrosFormulario::btnGravarClick);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmParametrosFormulario::btPesquisarClick);
    connect(WQButton1, &QPushButton::clicked, this, &TfrmParametrosFormulario::WQButton1Click);
}

void TfrmParametrosFormulario::MontarItens()
{
    // Read from ParametrosSistema on the first call only; later rebuilds reuse the same list.
    if (!m_parametrosTela) m_parametrosTela = ParametrosSistema().ParametrosDoFormulario(m_nomeFormulario);

    // The new set is built aside, so that a failing read leaves the window as it was.
    QList<TParamItem*> novos;
    try {
        // A read that throws midway frees the panels built so far and rethrows, leaving m_itens
        // untouched.
        for (TParametro* p : *m_parametrosTela)
            novos.append(new TParamItem(m_conteudo, p));
    } catch (...) {
        qDeleteAll(novos);
        throw;
    }
    // The old panels vanish at once; their deletion waits for the event loop.
    for (TParamItem* antigo : std::as_const(m_itens)) {
        antigo->hide();
        antigo->deleteLater();
    }
    m_itens = novos;
    // Each panel goes above the ones before it: the list comes in descending order of
    // name, so the window reads in ascending order.
    for (TParamItem* item : std::as_const(m_itens))
        m_pilha->insertWidget(0, item);
    rolarParaOTopo();
}

void TfrmParametrosFormulario::Gravar()
{
    // A parameter that fails to store stops the loop: the earlier ones stay stored, the window
    // stays open, and btnGravarClick shows the error.
    for (TParamItem* item : std::as_const(m_itens))
        item->Parametro()->GravarValor();
    close();
}

void TfrmParametrosFormulario::Pesquisar()
{
    // Updates stay off while many panels are rebuilt or hidden. The guard turns them back on at
    // every exit, including the early return and exceptions.
    setUpdatesEnabled(false);
    struct Reativar
    {
        QWidget* w;
        ~Reativar() { w->setUpdatesEnabled(true); }
    } reativar{this};

    if (m_pesquisaAtiva) {
        // A new search starts from the stored values: unsaved edits are dropped.
        MontarItens();
        m_pesquisaAtiva = false;
    }
    const QString texto = edPesq->text();
    // An empty search leaves the freshly rebuilt panels all visible and the search inactive; text
    // is not trimmed, so a lone space is still searched.
    if (texto.isEmpty()) return;
    m_pesquisaAtiva = true;
    // The index follows the combo's order: 0 for name or description, 1 for name, 2 for
    // description.
    const int modo = cbTipoPesq->currentIndex();
    for (TParamItem* item : std::as_const(m_itens))
        item->setVisible(item->Parametro()->AtendePesquisa(modo, texto));
    rolarParaOTopo();
}

void TfrmParametrosFormulario::btnGravarClick()
{
    try {
        Gravar();
    } catch (...) {
        Erro(mensagemDaExcecao());
    }
}

void TfrmParametrosFormulario::btPesquisarClick()
{
    try {
        Pesquisar();
    } catch (...) {
        Erro(mensagemDaExcecao());
    }
}

void TfrmParametrosFormulario::WQButton1Click()
{
    close();
}

void TfrmParametrosFormulario::FormShow()
{
    TfMdiChild::FormShow();
    // Each showing starts scrolled to the top.
    rolarParaOTopo();
}

void TfrmParametrosFormulario::rolarParaOTopo()
{
    scParametros->verticalScrollBar()->setValue(0);
}
