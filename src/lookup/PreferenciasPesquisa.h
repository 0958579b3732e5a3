#pragma once

#include <QString>

// What a search window remembers between uses on this station: the search-by column and
// the Sub-Procura box, per window (named by its caption), in the section "Pesquisas" of
// the station's Parametros.ini.
class PreferenciasPesquisa
{
public:
    static const QString kSecao;

    // Reads the window's choice; a missing file, section or key leaves it empty.
    explicit PreferenciasPesquisa(const QString& janela);

    QString PesquisaPor() const { return m_pesquisaPor; }
    bool SubProcura() const { return m_subProcura; }

    // Stores the choice when it differs from what the file holds, reading the file again
    // first so that other keys written meanwhile stay. Throws ESistemaError naming the
    // file when it cannot be read or written.
    void Gravar(const QString& pesquisaPor, bool subProcura);

private:
    QString chave(const char* nome) const;

    QString m_janela;
    QString m_pesquisaPor;
    bool m_subProcura = false;
};
