#pragma once

#include <QtGlobal>

// Where the barcode-reader edits read the time of each key, in milliseconds on a clock that
// only moves forward. The program uses the machine's monotonic clock; tests install a clock
// they move by hand, so that "typed too slowly" does not depend on the machine's load.
class FonteTempoTecla
{
public:
    virtual ~FonteTempoTecla() = default;
    virtual qint64 agoraMs() = 0;

    // The source every edit reads. Without one installed, the monotonic clock.
    static FonteTempoTecla& atual();
    // Not owned; nullptr returns to the monotonic clock.
    static void definirAtual(FonteTempoTecla* fonte);
};

// A clock moved by hand; installs itself as the current source while alive.
class FonteTempoTeclaManual : public FonteTempoTecla
{
public:
    FonteTempoTeclaManual();
    ~FonteTempoTeclaManual() override;
    FonteTempoTeclaManual(const FonteTempoTeclaManual&) = delete;
    FonteTempoTeclaManual& operator=(const FonteTempoTeclaManual&) = delete;

    qint64 agoraMs() override { return m_agora; }
    void avancar(qint64 ms) { m_agora += ms; }

private:
    qint64 m_agora = 1000;
};
