/*
 * Keeps the ordering dialog's captions in Titulos and moves its choice between a settings section
 * and an ORDER BY clause. Separar reads the section back into the chosen and available lists,
 * Ordenacao turns a choice into the clause, and Gravar writes the choice so Separar can read it
 * again. In both, the CampoDoTitulo callback maps each caption to its column.
 */
#include "OrdenaCampos.h"

#include "core/IniFileWriter.h"

void OrdenaCampos::DefinirQuantidade(int n)
{
    // A negative count empties the list; growing keeps the captions already set and adds empty
    // ones.
    Titulos.resize(qMax(0, n));
}

QStringList OrdenaCampos::DividirTitulos(const QString& lista)
{
    QStringList titulos;
    QString atual;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        if (lista[i] == QLatin1Char(',')) {
            titulos.append(atual.trimmed());
            atual.clear();
        } else {
            atual += lista[i];
        }
    }
    // Only a blank last piece is dropped; empty pieces between commas stay, so "a,,b," gives "a",
    // "" and "b".
    if (!atual.trimmed().isEmpty()) titulos.append(atual.trimmed());
    return titulos;
}

void OrdenaCampos::DefinirTitulos(const QString& lista)
{
    const QStringList titulos = DividirTitulos(lista);
    // Fills only the slots DefinirQuantidade made: missing captions become empty and extra ones
    // are ignored.
    for (int i = 0; i < Titulos.size(); ++i)
        Titulos[i] = titulos.value(i);
}

namespace {

const QString kMarcaDescendente = QStringLiteral(" DESC");

} // namespace

void OrdenaCampos::Separar(const IniFileWriter& ini, QStringList& disponiveis, QStringList& escolhidos,
                           bool& descendente) const
{
    descendente = false;
    QString ultimaChave;
    // Keys are matched in section order, case-insensitively, each to the first caption not yet
    // chosen; keys naming no caption are skipped. The out lists are appended to, not cleared.
    for (const QString& chave : ini.readSectionKeys(Secao)) {
        for (const QString& t : Titulos) {
            if (t.compare(chave, Qt::CaseInsensitive) != 0 || escolhidos.contains(t)) continue;
            escolhidos.append(t);
            ultimaChave = chave;
            break;
        }
    }
    for (const QString& t : Titulos)
        if (!escolhidos.contains(t)) disponiveis.append(t);
    if (!ultimaChave.isEmpty())
        descendente = ini.readString(Secao, ultimaChave, QString()).endsWith(kMarcaDescendente, Qt::CaseInsensitive);
}

QString OrdenaCampos::Ordenacao(const QStringList& escolhidos, bool descendente, const CampoDoTitulo& campo)
{
    if (escolhidos.isEmpty()) return QString();
    QStringList colunas;
    for (const QString& t : escolhidos)
        colunas.append(campo(t));
    return QStringLiteral("ORDER BY ") + colunas.join(QStringLiteral(", ")) +
           (descendente ? QStringLiteral(" DESC") : QString());
}

void OrdenaCampos::Gravar(IniFileWriter& ini, const QStringList& escolhidos, bool descendente,
                          const CampoDoTitulo& campo) const
{
    ini.eraseSectionKeys(Secao);
    for (qsizetype i = 0; i < escolhidos.size(); ++i) {
        const bool ultimo = i == escolhidos.size() - 1;
        ini.writeString(Secao, escolhidos[i],
                        campo(escolhidos[i]) + (ultimo && descendente ? kMarcaDescendente : QString()));
    }
}
