/*
 * Shows a long task's progress over a host panel, either as a percentage picture on a sheet laid
 * over the panel's parent or as a bar inside the panel itself. The constructor builds both
 * displays and hides the panel and its visible controls. The caller then sets a total with
 * DefinirTotal, DefinirMaximo or a Preparar call, and steps with Avancar or DefinirPosicao. In
 * picture mode passo turns the position into an index from 0 to 100 and redraws only when that
 * index changes. Fechar, which the destructor also runs, frees what was built and restores the
 * panel's font, caption and controls.
 */
#include "TProgresso.h"

#include "TPanelDraw.h"
#include "TdmProgresso.h"
#include "db/ClientDataSet.h"
#include "db/Query.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

namespace {

const QString kTextoInicial = QStringLiteral("Aguarde... Gerando Relatório");

} // namespace

void TProgresso::processar() const
{
    // A display built with processarEventos false lets no events run from any of its calls.
    if (!m_processarEventos)
        return;
    // Without the user's input, clicks and keys wait in the system's queue until the work ends.
    QCoreApplication::processEvents(m_semEntrada ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void TProgresso::definirLegenda(QWidget* painel, const QString& texto)
{
    if (!painel)
        return;
    // The visible text goes to whichever kind of widget the panel is, and the Caption property is
    // set for every kind, so LegendaDe reads it back even from a plain panel.
    if (auto* l = qobject_cast<QLabel*>(painel))
        l->setText(texto);
    else if (auto* g = qobject_cast<QGroupBox*>(painel))
        g->setTitle(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(painel))
        b->setText(texto);
    painel->setProperty("Caption", texto);
}

QString TProgresso::LegendaDe(const QWidget* painel)
{
    return painel ? painel->property("Caption").toString() : QString();
}

TProgresso::TProgresso(QWidget* painel, bool mostrarPrimeira, bool processarEventos)
    : m_painel(painel), m_processarEventos(processarEventos)
{
    Q_ASSERT(painel);
    m_consultaContagem = new db::Query(painel);
    m_consultaContagem->setObjectName(QStringLiteral("ConsultaContagem"));
    m_fonteOriginal = painel->font();

    // The bar mode's bar and its text, inside the host panel; hidden until used.
    m_barra = new QProgressBar(painel);
    m_barra->setGeometry(painel->rect());
    m_barra->setAlignment(Qt::AlignCenter);
    m_barra->setStyleSheet(QStringLiteral(
        "QProgressBar { font-weight: bold; text-align: center; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 rgb(125, 190, 255), stop:1 rgb(0, 101, 202)); }"));
    // An equal 0..0 range shows the bar's busy animation until a maximum is set.
    m_barra->setRange(0, 0);
    m_barra->hide();
    m_rotuloBarra = new QLabel(painel);
    m_rotuloBarra->setGeometry(0, qMax(0, painel->height() - 16), painel->width(), 16);
    m_rotuloBarra->hide();

    definirLegenda(painel, kTextoInicial);
    m_recipiente = painel->parentWidget();
    painel->raise();

    // The sheet covers the panel's parent, so the whole area around the panel is taken; a panel
    // with no parent is covered itself.
    QWidget* base = m_recipiente ? m_recipiente.data() : painel;
    m_folha = new TPanelDraw(base);
    m_folha->setObjectName(QStringLiteral("Folha"));
    m_folha->setGeometry(0, 0, base->width(), base->height());
    m_folha->raise();
    m_folha->show();

    m_imagens = new TdmProgresso;

    // The picture is 300 pixels square, or as large as a smaller sheet allows, above the text line.
    const int largura = m_folha->width();
    const int h = m_folha->height() - 24;
    int lado = 300;
    // Example: a 400 x 224 sheet gives h 200, so lado is 200 and the square sits at (100, 0),
    // centred above the 24-pixel text line.
    if (h < 300 || largura < 300)
        lado = h < largura ? h : largura;
    lado = qMax(0, lado);
    m_folha->setRetangulo(QRect(largura / 2 - lado / 2, h / 2 - lado / 2, lado, lado));
    if (mostrarPrimeira)
        mostrar(0);

    m_rotulo = new QLabel(kTextoInicial, m_folha);
    m_rotulo->setObjectName(QStringLiteral("Rotulo"));
    QFont f = m_rotulo->font();
    f.setPointSize(14);
    m_rotulo->setFont(f);
    m_rotulo->setAlignment(Qt::AlignCenter);
    m_rotulo->setGeometry(0, m_folha->height() - 24, m_folha->width(), 24);
    m_rotulo->raise();
    m_rotulo->show();

    // The visible direct children are listed before the panel is hidden, since afterwards none of
    // them reports itself visible; the bar and its label stay out, as each is shown only by its
    // own calls.
    for (QWidget* filho : painel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (filho->isVisible() && filho != m_barra && filho != m_rotuloBarra)
            m_controlesOcultos.append(filho);
    painel->hide();
    processar();
    // Hiding each listed child keeps it hidden when bar mode shows the panel again, and Fechar
    // shows exactly these.
    for (const QPointer<QWidget>& c : m_controlesOcultos)
        if (c)
            c->hide();
}

TProgresso::~TProgresso()
{
    Fechar();
}

void TProgresso::DefinirModoImagem(bool imagem)
{
    m_modoImagem = imagem;
    if (!m_painel)
        return;
    QFont f = m_painel->font();
    f.setPointSize(imagem ? 16 : 12);
    m_painel->setFont(f);
    // The bar lives in the host panel: in bar mode the panel shows instead of the sheet.
    if (m_folha)
        m_folha->setVisible(imagem);
    m_painel->setVisible(!imagem);
    processar();
}

void TProgresso::DefinirTexto(const QString& texto)
{
    if (m_modoImagem) {
        definirLegenda(m_painel, texto);
        if (m_rotulo)
            m_rotulo->setText(texto);
    } else if (m_rotuloBarra) {
        m_rotuloBarra->setText(texto);
        m_rotuloBarra->show();
    }
    processar();
}

// The next step counts from 0 and the last shown index is reset, so the first step that reaches a
// new percentage redraws.
void TProgresso::DefinirTotal(int n)
{
    m_total = n;
    m_posicao = 0;
    m_ultimoIndice = 0;
}

void TProgresso::DefinirMaximo(int n)
{
    if (m_barra) {
        m_barra->setRange(0, qMax(0, n));
        m_barra->setValue(0);
    }
    m_posicao = 0;
    m_total = n;
}

void TProgresso::PrepararPorDataSet(const db::ClientDataSet& dataSet)
{
    // An inactive dataset counts as 0 rows, so in picture mode the first step shows 100.
    const int n = dataSet.active() ? dataSet.recordCount() : 0;
    if (m_modoImagem) {
        DefinirTotal(n);
    } else if (m_barra) {
        m_barra->setRange(0, n);
        m_barra->setValue(0);
    }
}

void TProgresso::PrepararPorConsulta(db::Query& consulta)
{
    int n = 0;
    try {
        db::Query& c = *m_consultaContagem;
        c.setConnection(consulta.connection());
        // Wraps the caller's statement in a derived table: "select a from X" becomes "Select
        // count(*) as registros from (select a from X)".
        c.setSql(QStringLiteral("Select count(*) as registros from (") + consulta.sqlText() + QStringLiteral(")"));
        db::Params& origem = consulta.params();
        // Only parameters that the count query also has by name receive the caller's values.
        for (int i = 0; i < origem.count(); ++i)
            if (db::Param* p = c.params().find(origem.at(i).name()))
                p->setValue(origem.at(i).value());
        c.open();
        n = c.eof() ? 0 : c.fieldByName(QStringLiteral("REGISTROS")).asInteger();
        c.close();
    } catch (const std::exception&) {
        // Some statements cannot stand inside a derived table: count them row by row.
        n = 0;
        for (consulta.first(); !consulta.eof(); consulta.next())
            ++n;
        consulta.first();
    }
    if (m_modoImagem) {
        DefinirTotal(n);
    } else if (m_barra) {
        m_barra->setRange(0, n);
        m_barra->setValue(0);
    }
}

void TProgresso::Avancar()
{
    if (m_modoImagem) {
        passo();
    } else if (m_barra) {
        // The bar stops at its maximum however many extra steps come, and appears at the first
        // step.
        m_barra->setValue(qMin(m_barra->maximum(), m_barra->value() + 1));
        m_barra->show();
    }
    processar();
}

void TProgresso::DefinirPosicao(int n)
{
    // passo adds one before computing, so with a total of 10, DefinirPosicao(4) shows picture 50.
    m_posicao = n;
    passo();
    processar();
}

void TProgresso::passo()
{
    ++m_posicao;
    // With nothing to count the task is as good as done.
    const qint64 indice =
        m_total > 0 ? qMin<qint64>(100, static_cast<qint64>(m_posicao) * 100 / m_total) : 100;
    if (indice == m_ultimoIndice)
        return;
    m_ultimoIndice = static_cast<int>(qMax<qint64>(0, indice));
    mostrar(m_ultimoIndice);
}

void TProgresso::mostrar(int indice)
{
    if (m_folha && m_imagens)
        m_folha->MostrarImagem(m_imagens->Imagem(qBound(0, indice, 100)));
}

void TProgresso::Fechar()
{
    // The flag lets Fechar run once, so the destructor does nothing after an explicit Fechar or a
    // Descartar.
    if (m_fechado)
        return;
    m_fechado = true;
    // The guarded pointers read null for any widget already destroyed with its parent, and
    // deleting null does nothing.
    delete m_barra.data();
    delete m_rotuloBarra.data();
    // The picture source is created with no parent, so it is freed by hand here and in Descartar.
    delete m_imagens;
    m_imagens = nullptr;
    delete m_rotulo.data();
    delete m_folha.data();
    delete m_consultaContagem.data();
    if (m_painel) {
        // The panel gets back the font it had, which its controls inherit.
        m_painel->setFont(m_fonteOriginal);
        definirLegenda(m_painel, QString());
        m_painel->show();
    }
    for (const QPointer<QWidget>& c : m_controlesOcultos)
        if (c)
            c->show();
    m_controlesOcultos.clear();
    processar();
}

void TProgresso::Descartar()
{
    // The widgets go with their parents, which are being destroyed: touching them now (to
    // show the panel again) would reach half-destroyed windows.
    if (m_fechado)
        return;
    m_fechado = true;
    delete m_imagens;
    m_imagens = nullptr;
    m_controlesOcultos.clear();
}
