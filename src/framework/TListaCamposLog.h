#pragma once

#include <QString>
#include <vector>

// One field of an updated row while the audit log compares its prior and new text.
struct TRegCamposLog
{
    QString Campo; // empty marks a free entry
    QString ValorAnterior;
    QString ValorAtual;
    bool Alterado = false;
    bool Inserido = false;
    bool Excluido = false;
};

// The working list of the audit log: the prior text of every field of one updated row,
// then the fields whose new text differs. Entries are reused row after row.
class TListaCamposLog
{
public:
    // Keeps the prior text in the entry of that field or in the first free one.
    void RegistrarAnterior(const QString& campo, const QString& valor);
    // Marks the field changed when the new text differs from the prior one.
    void RegistrarAtual(const QString& campo, const QString& valor);
    // The changed entries, in entry order.
    std::vector<TRegCamposLog> Alterados() const;
    // Frees every entry for the next row.
    void Liberar();
    int Tamanho() const { return static_cast<int>(m_itens.size()); }

private:
    TRegCamposLog* procurar(const QString& campo);

    std::vector<TRegCamposLog> m_itens;
};
