/*
 * Keeps a reusable list of field entries for comparing one row's prior and new texts:
 * RegistrarAnterior fills entries, RegistrarAtual flags the ones that differ, Alterados reads
 * them, and Liberar blanks them without shrinking the list, so the next row refills the same
 * slots.
 */
#include "TListaCamposLog.h"

TRegCamposLog* TListaCamposLog::procurar(const QString& campo)
{
    for (TRegCamposLog& r : m_itens)
        if (!r.Campo.isEmpty() && r.Campo == campo) return &r;
    return nullptr;
}

void TListaCamposLog::RegistrarAnterior(const QString& campo, const QString& valor)
{
    TRegCamposLog* r = procurar(campo);
    if (!r) {
        for (TRegCamposLog& livre : m_itens)
            if (livre.Campo.isEmpty()) {
                r = &livre;
                break;
            }
    }
    // The list grows only when no entry already names the field and none is free.
    if (!r) {
        m_itens.emplace_back();
        r = &m_itens.back();
    }
    r->Campo = campo;
    r->ValorAnterior = valor;
    r->ValorAtual.clear();
    r->Alterado = false;
}

void TListaCamposLog::RegistrarAtual(const QString& campo, const QString& valor)
{
    TRegCamposLog* r = procurar(campo);
    // A field that was never registered with a prior text is ignored.
    if (!r || r->ValorAnterior == valor) return;
    r->ValorAtual = valor;
    r->Alterado = true;
}

std::vector<TRegCamposLog> TListaCamposLog::Alterados() const
{
    std::vector<TRegCamposLog> alterados;
    for (const TRegCamposLog& r : m_itens)
        if (!r.Campo.isEmpty() && r.Alterado) alterados.push_back(r);
    return alterados;
}

void TListaCamposLog::Liberar()
{
    for (TRegCamposLog& r : m_itens)
        r = TRegCamposLog();
}
