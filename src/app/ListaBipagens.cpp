/*
 * Keeps a scanning window's most recent scans as a flat table model, newest first, never more than
 * kMaximo rows. A row is added either already answered, with seq 0, or pending under its queue
 * number. Later calls find a pending row by that number through mudar, which changes it, drops its
 * cached texts and signals the whole row changed. Each row builds its cell texts once after a
 * change and reuses them on repaint. Text and background colours follow from the row's situation
 * alone.
 */
#include "ListaBipagens.h"

#include <QBrush>
#include <QColor>
#include <limits>

namespace {

// Text colours by situation: green for posted, red for refused, grey for waiting and amber for
// unconfirmed. The backgrounds below match them and are chosen in corDoTexto and corDoFundo.
const QColor kVerde(0, 128, 0);
const QColor kVermelho(Qt::red);
const QColor kFundoRecusa(255, 228, 228);
const QColor kCinza(105, 105, 105);
const QColor kFundoAguardando(236, 236, 236);
const QColor kAmbar(176, 96, 0);
const QColor kFundoIncerto(255, 236, 196);

// Joins a code and its description for the Produto and Padronizacao columns: "12" and "Caixa" give
// "12 - Caixa".
QString codigoEDescricao(const QString& codigo, const QString& descricao)
{
    return codigo + QStringLiteral(" - ") + descricao;
}

} // namespace

ListaBipagens::ListaBipagens(QObject* parent) : QAbstractTableModel(parent) {}

const QString ListaBipagens::kAguardando = QStringLiteral("Aguardando");
const QString ListaBipagens::kNaoConfirmado = QStringLiteral("Não confirmado");
const QString ListaBipagens::kConfirmadoAposReconexao = QStringLiteral("Lançado; confirmado após reconexão");
const QString ListaBipagens::kNaoLancadoBipeNovamente = QStringLiteral("Não lançado; bipe novamente");

void ListaBipagens::Adicionar(const QString& codigo, const ResultadoBipagem& resultado)
{
    // Answered rows carry seq 0, which mudar refuses, so no later answer can change them.
    adicionar({relogio(), codigo, resultado.caixa, resultado.mensagem,
               resultado.sucesso() ? Situacao::Lancada : Situacao::Recusada, 0, {}, false});
}

void ListaBipagens::AdicionarErro(const QString& codigo, const std::optional<CaixaUnitaria>& caixa,
                                  const QString& erro)
{
    adicionar({relogio(), codigo, caixa, erro, Situacao::Recusada, 0, {}, false});
}

void ListaBipagens::AdicionarPendente(quint64 seq, const QString& codigo)
{
    // The row has no box yet; MostrarCaixa or Responder fills it in later.
    adicionar({relogio(), codigo, std::nullopt, kAguardando, Situacao::Aguardando, seq, {}, false});
}

int ListaBipagens::linhaDe(quint64 seq) const
{
    // A linear search is enough, since there are at most kMaximo rows.
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].seq == seq)
            return static_cast<int>(i);
    return -1;
}

void ListaBipagens::mudar(quint64 seq, const std::function<void(Bipagem&)>& f)
{
    // Seq 0 is rejected before the search because answered rows all carry 0, and linhaDe(0) would
    // hit one of them. A row that has already left the list (-1) is left alone.
    const int linha = seq == 0 ? -1 : linhaDe(seq);
    if (linha < 0)
        return;
    Bipagem& b = m_linhas[static_cast<size_t>(linha)];
    f(b);
    // Without this, exibido would keep showing the texts built before the change. The signal
    // covers every column because any of them may have changed.
    b.textosProntos = false;
    emit dataChanged(index(linha, 0), index(linha, NumColunas - 1));
}

void ListaBipagens::MostrarCaixa(quint64 seq, const CaixaUnitaria& caixa)
{
    mudar(seq, [&](Bipagem& b) { b.caixa = caixa; });
}

void ListaBipagens::Responder(quint64 seq, const ResultadoBipagem& resultado)
{
    const QDateTime agora = relogio();
    mudar(seq, [&](Bipagem& b) {
        b.hora = agora;
        // A result without a box keeps the one MostrarCaixa set earlier. Only NaoLocalizado and
        // CodigoInvalido say there is no box, so only they clear it.
        if (resultado.caixa)
            b.caixa = resultado.caixa;
        else if (resultado.tipo == ResultadoBipagem::Tipo::NaoLocalizado ||
                 resultado.tipo == ResultadoBipagem::Tipo::CodigoInvalido)
            b.caixa.reset();
        b.resposta = resultado.mensagem;
        b.situacao = resultado.sucesso() ? Situacao::Lancada : Situacao::Recusada;
    });
}

void ListaBipagens::ResponderErro(quint64 seq, const QString& erro)
{
    const QDateTime agora = relogio();
    mudar(seq, [&](Bipagem& b) {
        b.hora = agora;
        b.resposta = erro;
        b.situacao = Situacao::Recusada;
    });
}

void ListaBipagens::MarcarNaoConfirmada(quint64 seq, const QString& detalhe)
{
    mudar(seq, [&](Bipagem& b) {
        // With a detail such as "timeout" the answer reads "Não confirmado: timeout"; with an
        // empty detail it is the bare text.
        b.resposta = detalhe.isEmpty() ? kNaoConfirmado : kNaoConfirmado + QStringLiteral(": ") + detalhe;
        b.situacao = Situacao::NaoConfirmada;
    });
}

void ListaBipagens::Confirmar(quint64 seq, bool lancada)
{
    const QDateTime agora = relogio();
    mudar(seq, [&](Bipagem& b) {
        b.hora = agora;
        // Settled after the reconnection: a posting found on the server turns green, and one not
        // found turns red with a request to scan again.
        b.resposta = lancada ? kConfirmadoAposReconexao : kNaoLancadoBipeNovamente;
        b.situacao = lancada ? Situacao::Lancada : Situacao::Recusada;
    });
}

void ListaBipagens::Descartar(quint64 seq, const QString& motivo)
{
    mudar(seq, [&](Bipagem& b) {
        b.resposta = motivo;
        b.situacao = Situacao::Recusada;
    });
}

void ListaBipagens::adicionar(Bipagem b)
{
    // One row out at the bottom and one in at the top: the view moves its rows instead of
    // rebuilding the table, so a scan costs the same with the list full or empty.
    if (m_linhas.size() >= static_cast<size_t>(kMaximo)) {
        // The list is full, so the last index is kMaximo - 1. Removing it before the insert keeps
        // the size at or below kMaximo.
        beginRemoveRows(QModelIndex(), kMaximo - 1, kMaximo - 1);
        m_linhas.pop_back();
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_linhas.push_front(std::move(b));
    endInsertRows();
}

int ListaBipagens::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int ListaBipagens::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

QDateTime ListaBipagens::agora()
{
    // The zone's offset from UTC is looked up once per second (it changes only on a second's
    // boundary); within the second the time is the epoch's milliseconds at that offset,
    // which needs no look-up of the zone.
    thread_local qint64 segundoLido = std::numeric_limits<qint64>::min();
    // Thread-local, so each thread keeps its own cached second and offset without a lock.
    thread_local int deslocamento = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Floor division for instants before the epoch: -1 ms gives (-1 - 999) / 1000 = -1, the second
    // before it, where plain division would give 0.
    const qint64 segundo = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (segundo != segundoLido) {
        deslocamento = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        segundoLido = segundo;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, deslocamento);
}

const QString& ListaBipagens::exibido(const Bipagem& b, int coluna) const
{
    // All columns are built at once on the first read after a change. The texts are mutable, so
    // the const data() can fill them.
    if (!b.textosProntos) {
        for (int c = 0; c < NumColunas; ++c)
            b.textos[static_cast<size_t>(c)] = texto(b, c);
        b.textosProntos = true;
    }
    return b.textos[static_cast<size_t>(coluna)];
}

const QString& ListaBipagens::textoExibido(int linha, int coluna) const
{
    // at() throws on a row outside the list instead of reading past it.
    return exibido(m_linhas.at(static_cast<size_t>(linha)), coluna);
}

QColor ListaBipagens::corDoTexto(const Bipagem& b)
{
    switch (b.situacao) {
    case Situacao::Aguardando:
        return kCinza;
    case Situacao::NaoConfirmada:
        return kAmbar;
    default:
        // Covers Lancada and Recusada.
        return b.lancada() ? kVerde : kVermelho;
    }
}

QColor ListaBipagens::corDoFundo(const Bipagem& b)
{
    switch (b.situacao) {
    case Situacao::Aguardando:
        return kFundoAguardando;
    case Situacao::NaoConfirmada:
        return kFundoIncerto;
    default:
        // A posted row gets an invalid colour, which data turns into an empty value so the list's
        // own background shows.
        return b.lancada() ? QColor() : kFundoRecusa;
    }
}

QString ListaBipagens::texto(const Bipagem& b, int coluna) const
{
    switch (coluna) {
    case Hora:
        return b.hora.toString(QStringLiteral("HH:mm:ss"));
    case Codigo:
        return b.codigo;
    case Resposta:
        return b.resposta;
    default:
        break;
    }
    // Hora, Codigo and Resposta show even without a box; the box's columns stay empty until one is
    // known.
    if (!b.caixa)
        return {};
    switch (coluna) {
    case Produto:
        return codigoEDescricao(b.caixa->produto, b.caixa->descricaoProduto);
    case Padronizacao:
        return codigoEDescricao(b.caixa->padronizacao, b.caixa->descricaoPadronizacao);
    case Marca:
        return b.caixa->marca;
    case Tamanho:
        return b.caixa->tamanho;
    default:
        return {};
    }
}

QVariant ListaBipagens::data(const QModelIndex& index, int role) const
{
    // Rejects invalid and child indices before m_linhas is indexed by the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bipagem& b = m_linhas[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return exibido(b, index.column());
    case Qt::ToolTipRole:
        // The Resposta column's full answer text, shown as a tooltip.
        return index.column() == Resposta ? QVariant(b.resposta) : QVariant();
    case Qt::ForegroundRole:
        return QBrush(corDoTexto(b));
    case Qt::BackgroundRole: {
        const QColor fundo = corDoFundo(b);
        return fundo.isValid() ? QVariant(QBrush(fundo)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant ListaBipagens::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Hora:
        return QStringLiteral("Hora");
    case Codigo:
        return QStringLiteral("Código");
    case Produto:
        return QStringLiteral("Produto");
    case Padronizacao:
        return QStringLiteral("Padronização");
    case Marca:
        return QStringLiteral("Marca");
    case Tamanho:
        return QStringLiteral("Tamanho");
    case Resposta:
        return QStringLiteral("Resposta");
    default:
        return {};
    }
}
