/*
 * Relays a worker's progress to its thread and turns a cancel into a stop.
 */
#include "TUpdateService.h"

#include "TThreadUpdate.h"

bool TUpdateService::OnProgress(qint64 maximo, qint64 posicao)
{
    if (m_thread->Cancelado()) return false;
    m_thread->AtualizarProgresso(maximo, posicao);
    return true;
}
