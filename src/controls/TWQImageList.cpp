/*
 * Holds the named pictures that buttons draw and emits Alterada after each change, whether to the
 * images, the list's content or the glyph size. Lookups by name use the same upper-case
 * normalisation as TWQImageItem, so callers may use any case. The shared list from imPadrao is
 * built on the first call: the resources are registered, each standard name is loaded from its PNG
 * resource in NomesPadrao order and converted to ARGB32, and the whole list is set in one step.
 */
#include "TWQImageList.h"

#include <QStringList>
#include <stdexcept>

TWQImageList::TWQImageList(QObject* parent) : QObject(parent) {}

void TWQImageList::setImages(const QList<TWQImageItem>& images)
{
    m_images = images;
    emit Alterada();
}

const TWQImageItem& TWQImageList::Item(int index) const
{
    // Checks bounds here because QList::at does not throw for a bad index.
    if (index < 0 || index >= Count())
        throw std::out_of_range("TWQImageList: índice de imagem fora da lista");
    return m_images.at(index);
}

void TWQImageList::Add(const TWQImageItem& item)
{
    m_images.append(item);
    emit Alterada();
}

void TWQImageList::Clear()
{
    m_images.clear();
    emit Alterada();
}

int TWQImageList::IndiceDaAcao(const QString& action) const
{
    // Normalises the name once so that it compares equal to the stored upper-case names; when
    // names repeat, the first match wins.
    const QString nome = TWQImageItem::NormalizarAcao(action);
    for (int i = 0; i < Count(); ++i)
        if (m_images.at(i).Action() == nome) return i;
    return -1;
}

void TWQImageList::setWidth(int width)
{
    m_width = width;
    emit Alterada();
}

void TWQImageList::setHeight(int height)
{
    m_height = height;
    emit Alterada();
}

const QStringList& TWQImageList::NomesPadrao()
{
    // Built on the first call and kept for the whole process; this order is the order of the
    // shared list's items.
    static const QStringList nomes = {
        QStringLiteral("GRAVAR"),
        QStringLiteral("DESISTIR"),
        QStringLiteral("NOVO"),
        QStringLiteral("ALTERAR"),
        QStringLiteral("EXCLUIR"),
        QStringLiteral("PESQUISAR"),
        QStringLiteral("IMPRIMIR"),
        QStringLiteral("FECHAR"),
        QStringLiteral("OK"),
        QStringLiteral("CANCELAR"),
        QStringLiteral("ADD_GRID"),
        QStringLiteral("EXCLUIR_GRID"),
        QStringLiteral("ADD"),
        QStringLiteral("REMOVER"),
        QStringLiteral("MAPA"),
        QStringLiteral("SENHA"),
        QStringLiteral("IMAGEM"),
        QStringLiteral("ALTERAR_GRID"),
        QStringLiteral("INTERNET"),
        QStringLiteral("EXPORTAR"),
        QStringLiteral("GRAVAR_AUX"),
        QStringLiteral("ABRIR_JANELA"),
        QStringLiteral("DUPLICAR"),
        QStringLiteral("MARCAR_TODOS"),
        QStringLiteral("DESMARCAR_TODOS"),
        QStringLiteral("LIMPAR"),
        QStringLiteral("CONFIG"),
        QStringLiteral("ATUALIZAR"),
        QStringLiteral("EXECUTAR"),
        QStringLiteral("ANTERIOR"),
        QStringLiteral("PROXIMA"),
        QStringLiteral("ACIMA"),
        QStringLiteral("ABAIXO"),
        QStringLiteral("SUBSTITUIR"),
        QStringLiteral("SEGURANCA"),
        QStringLiteral("ABRIR"),
        QStringLiteral("LOG"),
        QStringLiteral("ADICIONAR_TODOS"),
        QStringLiteral("IMPORTAR"),
        QStringLiteral("EXCEL"),
        QStringLiteral("REMOVER_TODOS"),
        QStringLiteral("MOVER_DIREITA"),
        QStringLiteral("MOVER_ESQUERDA"),
        QStringLiteral("MOVER_ACIMA"),
        QStringLiteral("MOVER_ABAIXO"),
        QStringLiteral("VOLTAR"),
        QStringLiteral("CLASSIFICAR"),
        QStringLiteral("CALCULADORA"),
        QStringLiteral("EMAIL"),
        QStringLiteral("INTERNET_CONECTAR"),
        QStringLiteral("INTERNET_ENVIAR"),
        QStringLiteral("BLOQUEAR"),
        QStringLiteral("DESBLOQUEAR"),
        QStringLiteral("FILTRO"),
        QStringLiteral("AGRUPAR"),
        QStringLiteral("OK2"),
        QStringLiteral("FECHAR2"),
        QStringLiteral("INFO"),
        QStringLiteral("ANEXO"),
        QStringLiteral("ZOOM"),
        QStringLiteral("WHATSAPP"),
        QStringLiteral("SENT_MSG"),
        QStringLiteral("PDF"),
    };
    return nomes;
}

// Resources of a static library are registered by hand; the macro must stand outside any
// namespace.
static void registrarRecursos()
{
    Q_INIT_RESOURCE(imPadrao);
}

TWQImageList* imPadrao()
{
    // Function-local statics: the lambda that initialises carregada runs the loading exactly once,
    // even if the first calls come from several threads at the same time.
    static TWQImageList lista;
    static const bool carregada = [] {
        registrarRecursos();
        lista.setObjectName(QStringLiteral("imPadrao"));
        QList<TWQImageItem> itens;
        for (const QString& nome : TWQImageList::NomesPadrao())
            itens.append(TWQImageItem(nome, QImage(QStringLiteral(":/imPadrao/%1.png").arg(nome))
                                                .convertToFormat(QImage::Format_ARGB32)));
        lista.setImages(itens);
        return true;
    }();
    Q_UNUSED(carregada);
    return &lista;
}
