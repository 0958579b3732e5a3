/*
 * Builds one fixed-height panel per catalogue entry: a bold name label, a wrapped description and,
 * on the right, a line edit or a drop-down list. The constructor first loads the stored value into
 * the entry, then wires the editor so that each change is written straight into the entry's Valor.
 * Double-clicking the name label, which this panel watches through its event filter, copies the
 * entry's reference text.
 */
#include "TParamItem.h"

#include "TParametro.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

QFont fonteDe(const QWidget* w, int pontos, bool negrito)
{
    QFont f = w->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

} // namespace

TParamItem::TParamItem(QWidget* parent, TParametro* parametro) : QFrame(parent), m_parametro(parametro)
{
    // The object name joins group and name; for example, group VENDAS and name PRAZO give
    // item_VENDAS_PRAZO.
    setObjectName(QStringLiteral("item_") + parametro->Grupo + QLatin1Char('_') + parametro->Nome);
    setFixedHeight(kAltura);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    lbNome = new QLabel(parametro->Nome, this);
    lbNome->setObjectName(QStringLiteral("lbNome"));
    lbNome->setFont(fonteDe(this, 16, true));
    lbNome->setToolTip(QStringLiteral("Grupo: ") + parametro->Grupo);
    lbNome->move(10, 5);
    lbNome->adjustSize();
    lbNome->installEventFilter(this);

    lbDescricao = new QLabel(parametro->Descricao, this);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbDescricao->setWordWrap(true);
    lbDescricao->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbDescricao->setGeometry(10, 30, 470, 50);

    // The value read is what saving compares against to decide whether to audit.
    parametro->ValorLido = parametro->LerValor();

    if (parametro->Opcoes.isEmpty()) {
        // The edit is created after Valor has been read and is connected only afterwards, so
        // setting its initial text writes nothing back.
        edValor = new QLineEdit(parametro->Valor, this);
        edValor->setObjectName(QStringLiteral("edValor"));
        edValor->setFont(fonteDe(this, 16, false));
        edValor->setGeometry(500, 12, 200, edValor->sizeHint().height());
        connect(edValor, &QLineEdit::textChanged, this, [this](const QString& t) { m_parametro->Valor = t; });
    } else {
        cbValor = new QComboBox(this);
        cbValor->setObjectName(QStringLiteral("cbValor"));
        cbValor->setEditable(false);
        cbValor->setFont(fonteDe(this, 16, false));
        cbValor->addItems(parametro->Opcoes);
        // A stored value outside the options shows no selection but stays in Valor until
        // the user picks one, so saving untouched writes it back as it was.
        cbValor->setCurrentIndex(parametro->IndiceOpcaoDoValor());
        cbValor->setGeometry(500, 12, 200, cbValor->sizeHint().height());
        // This is connected only after the items and the index are set, so filling the list does
        // not overwrite Valor with the first option.
        connect(cbValor, &QComboBox::currentIndexChanged, this,
                [this](int) { m_parametro->Valor = cbValor->currentText(); });
    }
}

void TParamItem::CopiarReferencia()
{
    QApplication::clipboard()->setText(m_parametro->TextoReferencia());
    QPalette pal = lbNome->palette();
    // This class never resets the blue mark; it stays for as long as the panel exists.
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lbNome->setPalette(pal);
}

bool TParamItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbNome && event->type() == QEvent::MouseButtonDblClick) {
        CopiarReferencia();
        // Returning true consumes the double click, so the label gets no further handling of it.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
