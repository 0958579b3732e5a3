/*
 * Reads a window's saved search choice from the station's ini file when constructed; Gravar writes
 * it back under keys built from the window caption.
 */
#include "PreferenciasPesquisa.h"

#include "core/IniFile.h"
#include "core/IniFileWriter.h"
#include "core/TSistema.h"

const QString PreferenciasPesquisa::kSecao = QStringLiteral("Pesquisas");

PreferenciasPesquisa::PreferenciasPesquisa(const QString& janela) : m_janela(janela)
{
    // An "=" would end the key early; a caption never needs one.
    m_janela.replace(QLatin1Char('='), QLatin1Char(' '));
    const IniFile ini(TSistema::CaminhoIni());
    m_pesquisaPor = ini.readString(kSecao, chave("PesquisaPor"), QString());
    // Only an exact "S" turns Sub-Procura on; any other value, or none, leaves it off.
    m_subProcura = ini.readString(kSecao, chave("SubProcura"), QString()) == QLatin1String("S");
}

QString PreferenciasPesquisa::chave(const char* nome) const
{
    // Example: the caption " Clientes " gives the key "Clientes.PesquisaPor".
    return m_janela.trimmed() + QLatin1Char('.') + QLatin1String(nome);
}

void PreferenciasPesquisa::Gravar(const QString& pesquisaPor, bool subProcura)
{
    IniFileWriter ini(TSistema::CaminhoIni());
    ini.writeString(kSecao, chave("PesquisaPor"), pesquisaPor);
    ini.writeString(kSecao, chave("SubProcura"), subProcura ? QStringLiteral("S") : QStringLiteral("N"));
    if (ini.modified()) ini.save();
    // The held values change only after the write and the save have returned.
    m_pesquisaPor = pesquisaPor;
    m_subProcura = subProcura;
}
