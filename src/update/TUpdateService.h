#pragma once

#include <QtGlobal>

class TThreadUpdate;

// The progress listener of one download: the transfer reports bytes received and the
// expected total here, in the worker thread; the service hands them to its thread, which
// passes them to the main thread. Its answer tells the transfer whether to go on.
class TUpdateService
{
public:
    explicit TUpdateService(TThreadUpdate* thread) : m_thread(thread) {}

    // False when the download must stop (the list is being destroyed).
    bool OnProgress(qint64 maximo, qint64 posicao);

private:
    TThreadUpdate* m_thread;
};
