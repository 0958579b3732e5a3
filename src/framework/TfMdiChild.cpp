#include "TfMdiChild.h"

#include "TfrmFormJanelaMinimizada.h"
#include "controls/TWQFilialEdit.h"
#include "db/Connection.h"
#include "core/TSistema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QAbstractSpinBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace {

QHash<QString, TfMdiChild::FabricaJanela>& fabricas()
{
    static QHash<QString, TfMdiChild::FabricaJanela> f;
    return f;
}

int tagDe(const QObject* o)
{
    return o ? o->property("tag").toInt() : 0;
}

// The branch fields: every branch edit, the data-aware ones included (they derive from it).
QList<TWQFilialEdit*> camposFilial(QWidget* janela)
{
    return janela->findChildren<TWQFilialEdit*>();
}

// The system services when they could be created; windows keep working without them.
TSistema* sistema()
{
    try {
        return Sistema();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

TfMdiChild::TfMdiChild(QWidget* owner, const QString& caminhoTela) : QDialog(owner)
{
    m_caminhoTela = caminhoTela;
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    criarMenu();
    qApp->installEventFilter(this);
    TfMdiChild::FormCreate();
}

TfMdiChild::~TfMdiChild()
{
    qApp->removeEventFilter(this);
}

void TfMdiChild::criarMenu()
{
    m_pmMenu = new QMenu(this);
    m_pmMenu->setObjectName(QStringLiteral("pmMenu"));
    const auto item = [this](const char* nome, const QString& texto, void (TfMdiChild::*slot)()) {
        QAction* a = m_pmMenu->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_log1 = item("Log1", QStringLiteral("Log de Alterações"), &TfMdiChild::Log1Click);
    m_mmParametro = item("mmParametro", QStringLiteral("Parâmetros da Tela"), &TfMdiChild::mmParametroClick);
    m_mmCriarRedmine = item("mmCriarRedmine", QStringLiteral("Criar Tarefa Redmine"), &TfMdiChild::mmCriarRedmineClick);
    m_gerenciador = item("GerenciadordeRelatrios1", QStringLiteral("Gerenciador de Relatórios"),
                         &TfMdiChild::GerenciadordeRelatrios1Click);
    QMenu* ticket = new QMenu(QStringLiteral("Ticket"), m_pmMenu);
    ticket->setObjectName(QStringLiteral("mmTicketMenu"));
    QAction* criar = ticket->addAction(QStringLiteral("Criar"));
    criar->setObjectName(QStringLiteral("Criar1"));
    connect(criar, &QAction::triggered, this, &TfMdiChild::Criar1Click);
    QAction* consultar = ticket->addAction(QStringLiteral("Consultar"));
    consultar->setObjectName(QStringLiteral("Consultar1"));
    connect(consultar, &QAction::triggered, this, &TfMdiChild::Consultar1Click);
    m_mmTicket = m_pmMenu->addMenu(ticket);
    m_mmTicket->setObjectName(QStringLiteral("mmTicket"));

    // The button stands in the window's top right corner, where the title bar's button was.
    m_cpbLogSis = new QToolButton(this);
    m_cpbLogSis->setObjectName(QStringLiteral("cpbLogSis"));
    m_cpbLogSis->setText(QStringLiteral("≡"));
    m_cpbLogSis->setToolTip(QStringLiteral("Menu"));
    m_cpbLogSis->setFocusPolicy(Qt::NoFocus);
    m_cpbLogSis->setAutoRaise(true);
    m_cpbLogSis->resize(22, 20);
    connect(m_cpbLogSis, &QToolButton::clicked, this, &TfMdiChild::cpbLogSisClick);
}

void TfMdiChild::FormCreate()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_modal = false;
}

int TfMdiChild::ShowModal()
{
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    m_modal = true;
    const int r = exec();
    m_modal = false;
    return r;
}

QMdiArea* TfMdiChild::areaPrincipal()
{
    TSistema* s = sistema();
    QObject* principal = s ? s->FormPrincipal() : nullptr;
    return principal ? principal->findChild<QMdiArea*>() : nullptr;
}

void TfMdiChild::MostrarComoFilha()
{
    QMdiArea* area = areaPrincipal();
    if (!area) {
        show();
        return;
    }
    if (!m_subJanela) {
        // The application-wide filter already sees the sub-window's state changes.
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        m_subJanela = sub;
    }
    m_subJanela->show();
    show();
}

void TfMdiChild::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_cpbLogSis->move(width() - m_cpbLogSis->width() - 2, 2);
    m_cpbLogSis->raise();
    if (!m_ocultando)
        FormShow();
}

void TfMdiChild::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The corner moves with the window's right edge; the button goes with it.
    m_cpbLogSis->move(width() - m_cpbLogSis->width() - 2, 2);
}

void TfMdiChild::FormShow()
{
    QApplication::restoreOverrideCursor();
    if (m_subJanela) {
        // A hosted child opens with empty edits, branch edits, memos and combo texts. The
        // edit inside a spin box or a date edit is not one of them: cleared, it would show
        // blank while the box still holds its value.
        for (QLineEdit* e : findChildren<QLineEdit*>()) {
            if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()))
                e->clear();
        }
        for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
            m->clear();
        for (QTextEdit* m : findChildren<QTextEdit*>())
            m->clear();
        for (QComboBox* c : findChildren<QComboBox*>())
            if (c->isEditable())
                c->setEditText(QString());
    }
    AplicarFiliaisAutorizadas();
    if (TSistema* s = sistema())
        s->setJanelaAtiva(this);
    OrganizarMinimizadas();
}

void TfMdiChild::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TfMdiChild::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A hosted child that closes itself (close, accept, reject) takes its frame with it,
    // and both are freed. Hidden with its frame, or by a minimise, it is not closing.
    if (!m_ocultando && !m_modal && m_subJanela && !event->spontaneous() && m_subJanela->isVisible() &&
        !m_subJanela->isMinimized())
        QMetaObject::invokeMethod(m_subJanela.data(), "close", Qt::QueuedConnection);
}

void TfMdiChild::FormClose()
{
    OrganizarMinimizadas();
}

bool TfMdiChild::ehMinhaTecla(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && isVisible() && (w == this || isAncestorOf(w));
}

bool TfMdiChild::eventFilter(QObject* watched, QEvent* event)
{
    // One minimise makes one tile, however many state changes it takes to get there.
    if (event->type() == QEvent::WindowStateChange && watched == m_subJanela && m_subJanela->isMinimized() &&
        !m_modal && !m_minimizacaoPendente && !m_tile) {
        m_minimizacaoPendente = true;
        QMetaObject::invokeMethod(this, &TfMdiChild::Minimizar, Qt::QueuedConnection);
        return false;
    }
    // A key the window does not take goes on to the control, and up its parents, where
    // asking again changes nothing: the answer depends on the focused control only.
    if (event->type() == QEvent::KeyPress && ehMinhaTecla(watched)) {
        if (FormKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfMdiChild::keyPressEvent(QKeyEvent* event)
{
    // QDialog would take Enter for a default button and Escape for rejecting.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfMdiChild::FormKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* foco = QApplication::focusWidget();
    if (!foco || !isAncestorOf(foco))
        return false;
    if (auto* grade = qobject_cast<QAbstractItemView*>(foco)) {
        // In a grid Enter moves to the next column.
        const QModelIndex atual = grade->currentIndex();
        if (atual.isValid() && grade->model()) {
            const QModelIndex proximo = grade->model()->index(atual.row(), atual.column() + 1, atual.parent());
            if (proximo.isValid())
                grade->setCurrentIndex(proximo);
        }
        return true;
    }
    if (qobject_cast<QPlainTextEdit*>(foco) || qobject_cast<QTextEdit*>(foco))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(foco); combo && combo->view() && combo->view()->isVisible())
        return false;
    if (qobject_cast<QLineEdit*>(foco) && foco->property("temTratadorTecla").toBool())
        return false;
    if (tagDe(foco) != kTagMantemFoco)
        focusNextChild();
    return true;
}

void TfMdiChild::AtualizarMenu()
{
    // Only the maker's support user sees the parameters, internal tasks and tickets.
    TSistema* s = sistema();
    const bool suporte = s && s->UsuarioLogado() == QLatin1String("ZELVAR");
    m_mmParametro->setVisible(suporte);
    m_mmCriarRedmine->setVisible(suporte);
    m_mmTicket->setVisible(suporte);
    m_log1->setVisible(true);
    m_gerenciador->setVisible(true);
}

void TfMdiChild::cpbLogSisClick()
{
    AtualizarMenu();
    m_pmMenu->popup(QCursor::pos());
}

void TfMdiChild::RegistrarJanela(const QString& nome, FabricaJanela fabrica)
{
    // An empty factory takes the window off the menu again.
    if (!fabrica)
        fabricas().remove(nome);
    else
        fabricas().insert(nome, std::move(fabrica));
}

void TfMdiChild::abrirJanela(const QString& nome)
{
    const auto it = fabricas().constFind(nome);
    if (it == fabricas().constEnd())
        return;
    // The window belongs to this child, runs modally and is freed however it ends.
    std::unique_ptr<QDialog> janela((*it)(this));
    if (!janela)
        return;
    if (auto* filho = qobject_cast<TfMdiChild*>(janela.get()))
        filho->ShowModal();
    else
        janela->exec();
}

void TfMdiChild::Log1Click()
{
    abrirJanela(QStringLiteral("TfrmLogAtuAplic"));
}

void TfMdiChild::mmParametroClick()
{
    abrirJanela(QStringLiteral("TfrmParametrosFormulario"));
}

void TfMdiChild::mmCriarRedmineClick()
{
    abrirJanela(QStringLiteral("TfrmRedmineInterno"));
}

void TfMdiChild::GerenciadordeRelatrios1Click()
{
    if (m_formularioReport.isEmpty())
        m_formularioReport = objectName();
    abrirJanela(QStringLiteral("TdmFastReport"));
}

void TfMdiChild::Criar1Click()
{
    abrirJanela(QStringLiteral("TfrmCadRedmine"));
}

void TfMdiChild::Consultar1Click()
{
    abrirJanela(QStringLiteral("TfrmPesqRedmine"));
}

void TfMdiChild::AplicarFiliaisAutorizadas()
{
    const QList<TWQFilialEdit*> campos = camposFilial(this);
    if (campos.isEmpty())
        return;
    TSistema* s = sistema();
    const QStringList filiais = s ? s->FiliaisUsuario() : QStringList();
    for (TWQFilialEdit* e : campos)
        e->setFilial_Autorizada(filiais);
}

bool TfMdiChild::FilialPreenchida()
{
    TSistema* s = sistema();
    if (!s || s->FiliaisUsuario().isEmpty())
        return true;
    for (TWQFilialEdit* e : camposFilial(this)) {
        const QString t = e->text().trimmed();
        if (!t.isEmpty() && t != QLatin1String("0"))
            return true;
    }
    Alerta(QStringLiteral("Obrigatório preenchimento do(s) campo(s) Filial."));
    return false;
}

void TfMdiChild::OrganizarMinimizadas()
{
    QMdiArea* area = areaPrincipal();
    if (!area)
        return;
    const QList<QMdiSubWindow*> lista = area->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (auto it = lista.crbegin(); it != lista.crend(); ++it) {
        QMdiSubWindow* sub = *it;
        if (tagDe(sub->widget()) != kTagMinimizada)
            continue;
        sub->move(1, n * sub->height() + 1);
        ++n;
    }
}

void TfMdiChild::Minimizar()
{
    m_minimizacaoPendente = false;
    QMdiArea* area = areaPrincipal();
    if (m_modal || !m_subJanela || !area || m_tile)
        return;
    auto* tile = new TfrmFormJanelaMinimizada(this);
    m_tile = tile;
    QMdiSubWindow* sub = area->addSubWindow(tile, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(TfrmFormJanelaMinimizada::kLargura, TfrmFormJanelaMinimizada::kAltura);
    sub->show();
    OrganizarMinimizadas();
    // Hidden without running the show logic again when it comes back.
    m_ocultando = true;
    // Out of the minimised state first, so it comes back as it was.
    m_subJanela->setWindowState(Qt::WindowNoState);
    m_subJanela->hide();
    m_ocultando = false;
}

void TfMdiChild::Restaurar(TfrmFormJanelaMinimizada* tile)
{
    if (!m_subJanela)
        return;
    m_tile = nullptr;
    m_ocultando = true;
    subJanela()->showNormal();
    m_subJanela->setGeometry(tile->geometriaOriginal());
    m_ocultando = false;
    tile->FecharAoRestaurar();
    OrganizarMinimizadas();
}
