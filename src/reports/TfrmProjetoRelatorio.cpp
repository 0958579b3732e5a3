#include "TfrmProjetoRelatorio.h"

#include "ErroRelatorio.h"
#include "TdmFastReport.h"
#include "TfrmPreviewRelatorio.h"

#include "core/TSistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace relatorio;

TfrmProjetoRelatorio::TfrmProjetoRelatorio(TdmFastReport& runner, QWidget* parent)
    : QDialog(parent), m_runner(runner), m_definicao(runner.frxReport().definicao())
{
    setObjectName(QStringLiteral("frmProjetoRelatorio"));
    setWindowTitle(QStringLiteral("Projeto do relatório - %1").arg(m_definicao.nome));
    resize(900, 600);
    if (m_definicao.paginas.isEmpty()) {
        // A new report starts as the designer's defaults: A4 portrait, 10 mm margins.
        PaginaRelatorio p;
        p.nome = QStringLiteral("Page1");
        m_definicao.paginas.append(p);
    }
    auto* layout = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    auto* novaBanda = new QToolButton(this);
    novaBanda->setObjectName(QStringLiteral("btNovaBanda"));
    novaBanda->setText(QStringLiteral("Nova banda"));
    novaBanda->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(novaBanda);
    for (TipoBanda t : {TipoBanda::TituloRelatorio, TipoBanda::CabecalhoPagina, TipoBanda::CabecalhoGrupo, TipoBanda::DadosMestre,
                        TipoBanda::DadosDetalhe, TipoBanda::RodapeGrupo, TipoBanda::Sumario, TipoBanda::RodapePagina})
        connect(menu->addAction(nomeTipoBanda(t)), &QAction::triggered, this, [this, t] { NovaBanda(t); });
    novaBanda->setMenu(menu);
    barra->addWidget(novaBanda);
    const auto botao = [&](const char* nome, const QString& texto, auto&& acao) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, acao);
        barra->addWidget(b);
    };
    botao("btNovoTexto", QStringLiteral("Novo texto"), [this] { NovoTexto(); });
    botao("btExcluir", QStringLiteral("Excluir"), [this] { Excluir(); });
    botao("btVisualizar", QStringLiteral("Visualizar"), [this] { Visualizar(); });
    botao("btSalvar", QStringLiteral("Salvar"), [this] { Salvar(); });
    barra->addStretch();
    botao("btFechar", QStringLiteral("Fechar"), [this] { reject(); });
    layout->addLayout(barra);

    auto* corpo = new QHBoxLayout;
    m_arvore = new QTreeWidget(this);
    m_arvore->setObjectName(QStringLiteral("tvEstrutura"));
    m_arvore->setHeaderLabels({QStringLiteral("Objeto"), QStringLiteral("Tipo")});
    corpo->addWidget(m_arvore, 1);
    auto* form = new QFormLayout;
    const auto numero = [&](const char* nome, double max) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(nome));
        s->setRange(0, max);
        s->setDecimals(1);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { gravarPropriedades(); });
        return s;
    };
    const auto linha = [&](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        connect(e, &QLineEdit::textEdited, this, [this] { gravarPropriedades(); });
        return e;
    };
    const auto marca = [&](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        connect(c, &QCheckBox::toggled, this, [this] { gravarPropriedades(); });
        return c;
    };
    m_edTexto = linha("edTexto");
    m_edFormato = linha("edFormato");
    m_sbX = numero("sbX", 1000);
    m_sbY = numero("sbY", 1000);
    m_sbLargura = numero("sbLargura", 1000);
    m_sbAltura = numero("sbAltura", 1000);
    m_sbFonte = numero("sbFonte", 200);
    m_sbFonte->setMinimum(1);
    m_cbNegrito = marca("cbNegrito", QStringLiteral("Negrito"));
    m_cbAlinhamento = new QComboBox(this);
    m_cbAlinhamento->setObjectName(QStringLiteral("cbAlinhamento"));
    m_cbAlinhamento->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")});
    connect(m_cbAlinhamento, &QComboBox::currentIndexChanged, this, [this] { gravarPropriedades(); });
    m_sbAlturaBanda = numero("sbAlturaBanda", 1000);
    m_edDataset = linha("edDataset");
    m_edCondicao = linha("edCondicao");
    m_cbManterJunto = marca("cbManterJunto", QStringLiteral("Manter junto"));
    m_cbNovaPagina = marca("cbNovaPagina", QStringLiteral("Nova página"));
    form->addRow(QStringLiteral("Texto"), m_edTexto);
    form->addRow(QStringLiteral("Formato"), m_edFormato);
    form->addRow(QStringLiteral("X (mm)"), m_sbX);
    form->addRow(QStringLiteral("Y (mm)"), m_sbY);
    form->addRow(QStringLiteral("Largura (mm)"), m_sbLargura);
    form->addRow(QStringLiteral("Altura (mm)"), m_sbAltura);
    form->addRow(QStringLiteral("Fonte (pt)"), m_sbFonte);
    form->addRow(QString(), m_cbNegrito);
    form->addRow(QStringLiteral("Alinhamento"), m_cbAlinhamento);
    form->addRow(QStringLiteral("Altura da banda (mm)"), m_sbAlturaBanda);
    form->addRow(QStringLiteral("Dataset"), m_edDataset);
    form->addRow(QStringLiteral("Condição do grupo"), m_edCondicao);
    form->addRow(QString(), m_cbManterJunto);
    form->addRow(QString(), m_cbNovaPagina);
    corpo->addLayout(form, 1);
    layout->addLayout(corpo, 1);
    connect(m_arvore, &QTreeWidget::currentItemChanged, this, [this] { mostrarPropriedades(); });
    montarArvore();
}

void TfrmProjetoRelatorio::montarArvore()
{
    m_carregando = true;
    m_arvore->clear();
    for (int p = 0; p < m_definicao.paginas.size(); ++p) {
        const PaginaRelatorio& pg = m_definicao.paginas[p];
        auto* ip = new QTreeWidgetItem(m_arvore, {pg.nome, QStringLiteral("Página")});
        ip->setData(0, Qt::UserRole, QList<QVariant>{p, -1, -1});
        for (int b = 0; b < pg.bandas.size(); ++b) {
            const BandaRelatorio& bd = pg.bandas[b];
            auto* ib = new QTreeWidgetItem(ip, {bd.nome, nomeTipoBanda(bd.tipo)});
            ib->setData(0, Qt::UserRole, QList<QVariant>{p, b, -1});
            for (int o = 0; o < bd.objetos.size(); ++o) {
                auto* io = new QTreeWidgetItem(ib, {bd.objetos[o].nome, nomeTipoObjeto(bd.objetos[o].tipo)});
                io->setData(0, Qt::UserRole, QList<QVariant>{p, b, o});
            }
        }
    }
    m_arvore->expandAll();
    m_carregando = false;
    mostrarPropriedades();
}

TfrmProjetoRelatorio::Posicao TfrmProjetoRelatorio::atual() const
{
    const QTreeWidgetItem* i = m_arvore->currentItem();
    if (!i)
        return {};
    const QList<QVariant> v = i->data(0, Qt::UserRole).toList();
    return {v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt()};
}

BandaRelatorio* TfrmProjetoRelatorio::bandaAtual()
{
    const Posicao p = atual();
    if (p.pagina < 0 || p.banda < 0)
        return nullptr;
    return &m_definicao.paginas[p.pagina].bandas[p.banda];
}

ObjetoRelatorio* TfrmProjetoRelatorio::objetoAtual()
{
    const Posicao p = atual();
    if (p.objeto < 0)
        return nullptr;
    return &m_definicao.paginas[p.pagina].bandas[p.banda].objetos[p.objeto];
}

bool TfrmProjetoRelatorio::Selecionar(const QString& nome)
{
    const QList<QTreeWidgetItem*> achados = m_arvore->findItems(nome, Qt::MatchExactly | Qt::MatchRecursive);
    if (achados.isEmpty())
        return false;
    m_arvore->setCurrentItem(achados.front());
    return true;
}

void TfrmProjetoRelatorio::mostrarPropriedades()
{
    m_carregando = true;
    const ObjetoRelatorio* o = objetoAtual();
    const BandaRelatorio* b = bandaAtual();
    for (QWidget* w : std::initializer_list<QWidget*>{m_edTexto, m_edFormato, m_sbX, m_sbY, m_sbLargura, m_sbAltura, m_sbFonte, m_cbNegrito, m_cbAlinhamento})
        w->setEnabled(o != nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{m_sbAlturaBanda, m_edDataset, m_edCondicao, m_cbManterJunto, m_cbNovaPagina})
        w->setEnabled(o == nullptr && b != nullptr);
    if (o) {
        m_edTexto->setText(o->texto);
        m_edFormato->setText(o->formato);
        m_sbX->setValue(o->x);
        m_sbY->setValue(o->y);
        m_sbLargura->setValue(o->largura);
        m_sbAltura->setValue(o->altura);
        m_sbFonte->setValue(o->fonte.tamanho);
        m_cbNegrito->setChecked(o->fonte.negrito);
        m_cbAlinhamento->setCurrentIndex(static_cast<int>(o->alinhamento));
    } else if (b) {
        m_sbAlturaBanda->setValue(b->altura);
        m_edDataset->setText(b->dataset);
        m_edCondicao->setText(b->condicao);
        m_cbManterJunto->setChecked(b->manterJunto);
        m_cbNovaPagina->setChecked(b->novaPagina);
    }
    m_carregando = false;
}

void TfrmProjetoRelatorio::gravarPropriedades()
{
    if (m_carregando)
        return;
    if (ObjetoRelatorio* o = objetoAtual()) {
        o->texto = m_edTexto->text();
        o->formato = m_edFormato->text();
        o->x = m_sbX->value();
        o->y = m_sbY->value();
        o->largura = m_sbLargura->value();
        o->altura = m_sbAltura->value();
        o->fonte.tamanho = m_sbFonte->value();
        o->fonte.negrito = m_cbNegrito->isChecked();
        o->alinhamento = static_cast<Alinhamento>(m_cbAlinhamento->currentIndex());
    } else if (BandaRelatorio* b = bandaAtual()) {
        b->altura = m_sbAlturaBanda->value();
        b->dataset = m_edDataset->text();
        b->condicao = m_edCondicao->text();
        b->manterJunto = m_cbManterJunto->isChecked();
        b->novaPagina = m_cbNovaPagina->isChecked();
    } else {
        return;
    }
    m_modificado = true;
}

void TfrmProjetoRelatorio::NovaBanda(TipoBanda tipo)
{
    const Posicao p = atual();
    PaginaRelatorio& pg = m_definicao.paginas[std::max(0, p.pagina)];
    BandaRelatorio b;
    b.tipo = tipo;
    int n = 1;
    const QString base = nomeTipoBanda(tipo);
    const auto existe = [&](const QString& nome) {
        return std::any_of(pg.bandas.begin(), pg.bandas.end(), [&](const BandaRelatorio& x) { return x.nome == nome; });
    };
    while (existe(base + QString::number(n)))
        ++n;
    b.nome = base + QString::number(n);
    if (tipo == TipoBanda::DadosMestre || tipo == TipoBanda::DadosDetalhe)
        b.dataset = QStringLiteral("frxDBDataset1");
    pg.bandas.append(b);
    m_modificado = true;
    montarArvore();
    Selecionar(b.nome);
}

void TfrmProjetoRelatorio::NovoTexto()
{
    BandaRelatorio* b = bandaAtual();
    if (!b)
        return;
    ObjetoRelatorio o;
    int n = 1;
    while (m_definicao.objeto(QStringLiteral("Memo%1").arg(n)))
        ++n;
    o.nome = QStringLiteral("Memo%1").arg(n);
    o.largura = 40;
    o.altura = std::min(5.0, b->altura);
    o.texto = QStringLiteral("Texto");
    b->objetos.append(o);
    m_modificado = true;
    montarArvore();
    Selecionar(o.nome);
}

void TfrmProjetoRelatorio::Excluir()
{
    const Posicao p = atual();
    if (p.objeto >= 0)
        m_definicao.paginas[p.pagina].bandas[p.banda].objetos.removeAt(p.objeto);
    else if (p.banda >= 0)
        m_definicao.paginas[p.pagina].bandas.removeAt(p.banda);
    else
        return;
    m_modificado = true;
    montarArvore();
}

void TfrmProjetoRelatorio::Visualizar()
{
    m_runner.frxReport().definicao() = m_definicao;
    try {
        m_runner.PrepararEGuardar();
    } catch (const ErroRelatorio& e) {
        Erro(e.message());
        return;
    }
    TfrmPreviewRelatorio preview(m_runner, this);
    preview.exec();
}

bool TfrmProjetoRelatorio::Salvar()
{
    const bool salvo = m_runner.SalvarRelatorio(m_definicao);
    if (salvo)
        m_modificado = false;
    return salvo;
}
