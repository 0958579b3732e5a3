#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class IniFileWriter;

// The field ordering dialog's work: its captions, the split of a caption string, which
// captions a settings section chose, and the ordering clause and section it writes back.
class OrdenaCampos
{
public:
    using CampoDoTitulo = std::function<QString(const QString& titulo)>;

    void DefinirQuantidade(int n);
    int QuantidadeCampos() const { return static_cast<int>(Titulos.size()); }
    // Splits at commas, trimming each caption; a trailing comma adds none.
    void DefinirTitulos(const QString& lista);
    static QStringList DividirTitulos(const QString& lista);
    void DefinirSecao(const QString& nome) { Secao = nome; }

    QStringList Titulos;
    QString Secao;

    // The captions the section names, in the order they were saved, and the others in
    // caption order. descendente: whether the last saved column carries the DESC mark.
    void Separar(const IniFileWriter& ini, QStringList& disponiveis, QStringList& escolhidos,
                 bool& descendente) const;
    static QString Ordenacao(const QStringList& escolhidos, bool descendente, const CampoDoTitulo& campo);
    // Replaces the section's keys by the chosen captions, each with its column; the last
    // column's value ends in " DESC" when descending, so the values still read as the
    // ordering they stand for and a section without the mark reads as ascending.
    void Gravar(IniFileWriter& ini, const QStringList& escolhidos, bool descendente, const CampoDoTitulo& campo) const;
};
