/*
 * Provides a process-wide millisecond clock. atual() returns the source set by definirAtual, or
 * else a monotonic QElapsedTimer started on its first use. FonteTempoTeclaManual installs itself
 * when constructed and, when destroyed, removes itself only if it is still the current source.
 */
#include "FonteTempoTecla.h"

#include <QElapsedTimer>

namespace {

class RelogioMonotonico : public FonteTempoTecla
{
public:
    RelogioMonotonico() { m_relogio.start(); }
    qint64 agoraMs() override { return m_relogio.elapsed(); }

private:
    QElapsedTimer m_relogio;
};

FonteTempoTecla* g_atual = nullptr;

} // namespace

FonteTempoTecla& FonteTempoTecla::atual()
{
    static RelogioMonotonico monotonico;
    return g_atual ? *g_atual : monotonico;
}

void FonteTempoTecla::definirAtual(FonteTempoTecla* fonte)
{
    g_atual = fonte;
}

FonteTempoTeclaManual::FonteTempoTeclaManual()
{
    definirAtual(this);
}

FonteTempoTeclaManual::~FonteTempoTeclaManual()
{
    if (&atual() == this)
        definirAtual(nullptr);
}
