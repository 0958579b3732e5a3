/*
 * Builds the sort-order dialog: two multi-select lists joined by move buttons and double-clicks, a
 * descending box and a close button. On a programmatic show, the virtual Preparar lets a subclass
 * set its captions and section, then the saved split is read from the ini file at
 * TSistema::CaminhoIni(). On every close, done turns the chosen list, in its on-screen order, into
 * the sort text through ColunaDoTitulo. Only if the read at show succeeded does done also re-read
 * the file and write the choice back.
 */
#include "TfrmOrdena.h"

#include "core/IniFileWriter.h"
#include "core/TSistema.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

TfrmOrdena::TfrmOrdena(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmOrdena"));
    setWindowTitle(QStringLiteral("Ordenação dos Campos"));
    resize(277, 216);

    lbOrdena = new QListWidget(this);
    lbOrdena->setObjectName(QStringLiteral("lbOrdena"));
    lbOrdena->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbFields = new QListWidget(this);
    lbFields->setObjectName(QStringLiteral("lbFields"));
    lbFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging inside the chosen list reorders it.
    lbFields->setDragDropMode(QAbstractItemView::InternalMove);
    lbFields->setDefaultDropAction(Qt::MoveAction);
    btnMoveRigth = new QPushButton(QStringLiteral(">"), this);
    btnMoveRigth->setObjectName(QStringLiteral("btnMoveRigth"));
    btnMoveLeft = new QPushButton(QStringLiteral("<"), this);
    btnMoveLeft->setObjectName(QStringLiteral("btnMoveLeft"));
    cbDesce = new QCheckBox(QStringLiteral("Ordem Descendente?"), this);
    cbDesce->setObjectName(QStringLiteral("cbDesce"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));

    auto* l = new QGridLayout(this);
    l->addWidget(lbOrdena, 0, 0, 3, 1);
    l->addWidget(btnMoveRigth, 0, 1);
    l->addWidget(btnMoveLeft, 1, 1);
    l->addWidget(lbFields, 0, 2, 3, 1);
    l->addWidget(cbDesce, 3, 0, 1, 2);
    l->addWidget(btnFechar, 3, 2);

    connect(btnMoveRigth, &QPushButton::clicked, this, &TfrmOrdena::MoverParaDireita);
    connect(btnMoveLeft, &QPushButton::clicked, this, &TfrmOrdena::MoverParaEsquerda);
    connect(lbOrdena, &QListWidget::itemDoubleClicked, this, &TfrmOrdena::MoverParaDireita);
    connect(lbFields, &QListWidget::itemDoubleClicked, this, &TfrmOrdena::MoverParaEsquerda);
    connect(btnFechar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TfrmOrdena::~TfrmOrdena() = default;

void TfrmOrdena::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // returning here keeps the lists the user is editing instead of reloading them.
    if (event->spontaneous()) return;
    Preparar();
    QStringList disponiveis, escolhidos;
    bool descendente = false;
    // Cleared before the read so that a read that throws leaves saving disabled for this showing.
    m_podeGravar = false;
    try {
        const IniFileWriter ini(TSistema::CaminhoIni());
        m_ordena.Separar(ini, disponiveis, escolhidos, descendente);
        m_podeGravar = true;
    } catch (const std::exception& e) {
        // Fallback when the file cannot be read: every caption is available, none is chosen, and
        // the box shows the reason.
        disponiveis = m_ordena.Titulos;
        escolhidos.clear();
        Erro(QString::fromUtf8(e.what()));
    }
    lbOrdena->clear();
    lbFields->clear();
    lbOrdena->addItems(disponiveis);
    lbFields->addItems(escolhidos);
    cbDesce->setChecked(descendente);
}

void TfrmOrdena::mover(QListWidget* de, QListWidget* para)
{
    // The index advances only when the item stays, because takeItem shifts the next item into the
    // same index. For [A,B,C] with A and B selected: A is taken at 0, B moves to 0 and is taken, C
    // stays, and the loop ends. Moved items go to the end of the target list in their original
    // order.
    for (int i = 0; i < de->count();) {
        if (de->item(i)->isSelected()) {
            para->addItem(de->takeItem(i)->text());
            continue;
        }
        ++i;
    }
}

void TfrmOrdena::MoverParaDireita()
{
    mover(lbOrdena, lbFields);
}

void TfrmOrdena::MoverParaEsquerda()
{
    mover(lbFields, lbOrdena);
}

QString TfrmOrdena::ColunaDoTitulo(const QString& titulo) const
{
    // The base class maps a caption to itself; subclasses replace this with their column table.
    return titulo;
}

void TfrmOrdena::CampoDoTitulo(int indice, QString& campo)
{
    // An index outside the chosen list yields an empty string.
    campo = indice >= 0 && indice < lbFields->count() ? ColunaDoTitulo(lbFields->item(indice)->text()) : QString();
}

void TfrmOrdena::done(int resultado)
{
    // Runs on every way of closing, including Escape, which reaches done through reject, so the
    // sort text is always rebuilt from the current chosen list.
    QStringList escolhidos;
    for (int i = 0; i < lbFields->count(); ++i)
        escolhidos.append(lbFields->item(i)->text());
    const auto campo = [this](const QString& titulo) { return ColunaDoTitulo(titulo); };
    m_ordenacao = OrdenaCampos::Ordenacao(escolhidos, cbDesce->isChecked(), campo);
    if (m_podeGravar) {
        // Cleared before writing so that a second done in the same showing writes nothing; only
        // the next programmatic show can set it again.
        m_podeGravar = false;
        // The file as it is now: another program may have written it while this was open.
        // Closing goes on even when it cannot be read or written; the box says why.
        try {
            IniFileWriter ini(TSistema::CaminhoIni());
            m_ordena.Gravar(ini, escolhidos, cbDesce->isChecked(), campo);
            if (ini.modified()) ini.save();
        } catch (const std::exception& e) {
            Erro(QString::fromUtf8(e.what()));
        }
    }
    QDialog::done(resultado);
}
