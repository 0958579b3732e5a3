#pragma once

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "TPanelDraw.h"
#include "db/Query.h"

#include <QLabel>
#include <QProgressBar>

// The accessors below hand out guarded pointers, whose conversion needs the whole types.
class TdmProgresso;

namespace db {
class ClientDataSet;
} // namespace db

// The progress display of a long task on a window: a white sheet over the host panel's
// parent shows a percentage picture and a text, the host panel and its controls are hidden
// meanwhile and come back with Fechar. Every call that changes what is shown lets pending
// window events run, so the display keeps up while the caller holds the main thread.
class TProgresso
{
public:
    // painel: the host panel (usually the window's button panel); mostrarPrimeira shows
    // the 0% picture at once. processarEventos false: the work runs on a worker and the
    // window's event loop is free, so no call lets events run (the work's end would
    // otherwise be handled inside one, before the display is closed).
    TProgresso(QWidget* painel, bool mostrarPrimeira, bool processarEventos = true);
    // Closes the display when the caller did not.
    ~TProgresso();
    TProgresso(const TProgresso&) = delete;
    TProgresso& operator=(const TProgresso&) = delete;

    void DefinirModoImagem(bool imagem);
    void DefinirTexto(const QString& texto);
    void DefinirTotal(int n);
    void DefinirMaximo(int n);
    void PrepararPorDataSet(const db::ClientDataSet& dataSet);
    // Counts the statement's rows with a count query; when that fails, by walking the
    // query, which is left on its first row.
    void PrepararPorConsulta(db::Query& consulta);
    void Avancar();
    void DefinirPosicao(int n);
    void Fechar();
    // While set, the events this display lets run leave out the user's input: no window
    // reacts to a click or a key until the caller's work, which holds something those
    // windows would use, has ended.
    void DefinirSemEntradaDoUsuario(bool sem) { m_semEntrada = sem; }
    bool SemEntradaDoUsuario() const { return m_semEntrada; }
    // Ends the display for a window being destroyed: its widgets go with their parents, no
    // widget is touched and no event runs.
    void Descartar();

    QWidget* Painel() const { return m_painel; }
    QWidget* Recipiente() const { return m_recipiente; }
    TPanelDraw* Folha() const { return m_folha; }
    QLabel* Rotulo() const { return m_rotulo; }
    QProgressBar* Barra() const { return m_barra; }
    QLabel* RotuloBarra() const { return m_rotuloBarra; }
    db::Query* ConsultaContagem() const { return m_consultaContagem; }
    bool ModoImagem() const { return m_modoImagem; }
    int Total() const { return m_total; }
    int Posicao() const { return m_posicao; }
    int UltimoIndice() const { return m_ultimoIndice; }
    // The text the host panel shows as its caption.
    static QString LegendaDe(const QWidget* painel);

private:
    void passo();
    void mostrar(int indice);
    void processar() const;
    static void definirLegenda(QWidget* painel, const QString& texto);

    QPointer<QWidget> m_painel;
    QPointer<QWidget> m_recipiente;
    QPointer<TPanelDraw> m_folha;
    QPointer<QLabel> m_rotulo;
    QPointer<QProgressBar> m_barra;
    QPointer<QLabel> m_rotuloBarra;
    QPointer<db::Query> m_consultaContagem;
    TdmProgresso* m_imagens = nullptr;
    QList<QPointer<QWidget>> m_controlesOcultos;
    QFont m_fonteOriginal;
    bool m_modoImagem = true;
    bool m_fechado = false;
    bool m_semEntrada = false;
    bool m_processarEventos = true;
    int m_total = 0;
    int m_posicao = 0;
    int m_ultimoIndice = 0;
};
