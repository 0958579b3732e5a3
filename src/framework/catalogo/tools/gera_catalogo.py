#!/usr/bin/env python3
"""Writes the parameter catalogue's data file from the design notes.

Reads the catalogue listing (one line per group: name, count, entries in registration
order) and the detailed entries (windows and descriptions of the entries this program's
windows show, and of the PROD_ESTOQUE group) from the design notes, checks the counts the
notes give, and writes parametros.txt beside this folder. The build only embeds the data
file; run this again when the notes change:

    python3 gera_catalogo.py /caminho/para/as/notas.md
"""

import os
import re
import sys
from collections import Counter

TITULO_LISTA = "Parameter catalogue contents"
TITULO_DETALHES = "Parameter catalogue"

# Window lists the notes give outside the detailed listing, keyed by group, name and
# occurrence (0 = first registration of that group and name).
JANELAS_EXTRAS = {
    ("ATU_CAIXA_COLETIVA", "FILIAL_ESTOQUE", 0): "frmAtuEtiqCxCol",
    ("PRODUCAO_ESTOQUE", "FILIAL_ESTOQUE", 0): "frmAtuEtiqCxCol",
}

TOTAIS = {"entradas": 1450, "L": 527, "SN": 860, "OP": 63, "grupos": 252, "pares": 1416}


def secao(linhas, titulo):
    """The lines of the section whose heading ends with ': <titulo>'."""
    inicio = None
    for i, linha in enumerate(linhas):
        if linha.startswith("# ") and linha.rstrip().endswith(": " + titulo):
            inicio = i + 1
            break
    if inicio is None:
        raise SystemExit("section not found: " + titulo)
    fim = inicio
    while fim < len(linhas) and not linhas[fim].startswith("# "):
        fim += 1
    return linhas[inicio:fim]


def dividir_fora_de_parenteses(texto, separador):
    partes, atual, nivel = [], [], 0
    for c in texto:
        if c == "(":
            nivel += 1
        elif c == ")":
            nivel -= 1
        if c == separador and nivel == 0:
            partes.append("".join(atual))
            atual = []
        else:
            atual.append(c)
    partes.append("".join(atual))
    return partes


def ler_lista(linhas):
    """[(grupo, nome, opcoes or None)] in registration order, with the per-group counts checked."""
    entradas = []
    padrao = re.compile(r"^- `([^`]+)` \((\d+)\): (.*)\.$")
    for linha in linhas:
        m = padrao.match(linha.rstrip())
        if not m:
            continue
        grupo, qtde, corpo = m.group(1), int(m.group(2)), m.group(3)
        itens = [p.strip() for p in dividir_fora_de_parenteses(corpo, ";")]
        if len(itens) != qtde:
            raise SystemExit("group %s: %d entries, listed as %d" % (grupo, len(itens), qtde))
        for item in itens:
            mi = re.match(r"^(\S+)(?: \((.*)\))?$", item)
            if not mi:
                raise SystemExit("group %s: unreadable entry %r" % (grupo, item))
            entradas.append((grupo, mi.group(1), mi.group(2)))
    return entradas


def janelas_de(texto):
    m = re.search(r"\bwindows? ((?:`[^`]+`(?:, )?)+)", texto)
    return ", ".join(re.findall(r"`([^`]+)`", m.group(1))) if m else None


def descricao_de(texto):
    m = re.search(r'"([^"]*)"\s*$', texto)
    return m.group(1) if m else None


def ler_detalhes(linhas):
    """{(grupo, nome, ocorrencia): (janelas, descricao)} from the detailed entries."""
    detalhes = {}
    ocorrencias = Counter()
    grupo_atual = None      # group of the plain bullets that follow a group heading line
    janelas_grupo = None    # windows shared by the sub-bullets of a group
    anterior = None

    def guardar(grupo, nome, janelas, descricao):
        nonlocal anterior
        chave = (grupo, nome, ocorrencias[(grupo, nome)])
        ocorrencias[(grupo, nome)] += 1
        detalhes[chave] = (janelas, descricao)
        anterior = descricao

    for bruta in linhas:
        linha = bruta.rstrip()
        if linha.startswith("The whole `"):
            grupo_atual = re.match(r"The whole `([^`]+)`", linha).group(1)
            janelas_grupo = None
            continue
        if linha.startswith("*") and not linha.startswith("- "):
            grupo_atual = None
        m = re.match(r"^- `([^`]+)` / `([^`]+)`: (.*)$", linha)
        if m:
            guardar(m.group(1), m.group(2), janelas_de(m.group(3)), descricao_de(m.group(3)))
            continue
        m = re.match(r"^- The `([^`]+)` group, .*all with the windows (.*), in this registration order:$", linha)
        if m:
            grupo_atual = m.group(1)
            janelas_grupo = ", ".join(re.findall(r"`([^`]+)`", m.group(2)))
            continue
        m = re.match(r"^(\s*)- `([^`]+)`( again)?: (.*)$", linha)
        if m and grupo_atual:
            resto = m.group(4)
            janelas = janelas_de(resto) or janelas_grupo
            descricao = descricao_de(resto)
            if descricao is None and "same description as the entry before" in resto:
                descricao = anterior
            guardar(grupo_atual, m.group(2), janelas, descricao)
            continue
        if linha.startswith("- ") and not linha.startswith("  "):
            janelas_grupo = None
    return detalhes


def tipo_de(opcoes):
    if opcoes is None:
        return "L"
    return "SN" if opcoes == "S|N" else "OP"


def escapar(texto):
    return texto.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        linhas = f.read().splitlines()
    entradas = ler_lista(secao(linhas, TITULO_LISTA))
    detalhes = ler_detalhes(secao(linhas, TITULO_DETALHES))

    tipos = Counter(tipo_de(o) for _, _, o in entradas)
    contagem = {"entradas": len(entradas), "L": tipos["L"], "SN": tipos["SN"], "OP": tipos["OP"],
                "grupos": len({g for g, _, _ in entradas}), "pares": len({(g, n) for g, n, _ in entradas})}
    if contagem != TOTAIS:
        raise SystemExit("counts differ from the notes: %r" % contagem)

    ocorrencias = Counter()
    usados = set()
    saida = []
    for grupo, nome, opcoes in entradas:
        chave = (grupo, nome, ocorrencias[(grupo, nome)])
        ocorrencias[(grupo, nome)] += 1
        janelas, descricao = detalhes.get(chave, (None, None))
        if chave in detalhes:
            usados.add(chave)
        janelas = janelas or JANELAS_EXTRAS.get(chave, "")
        saida.append("\t".join([grupo, nome, tipo_de(opcoes), escapar(opcoes or ""),
                                escapar(janelas), escapar(descricao or "")]))
    faltando = set(detalhes) - usados
    if faltando:
        raise SystemExit("detailed entries missing from the listing: %r" % sorted(faltando))

    destino = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "parametros.txt")
    with open(destino, "w", encoding="utf-8", newline="\n") as f:
        f.write("# Parameter catalogue, in registration order. Generated by tools/gera_catalogo.py.\n")
        f.write("# One entry a line, tab-separated: group, name, kind (L free value, SN yes/no,\n")
        f.write("# OP list of options), options text (items separated by |), windows (names\n")
        f.write("# separated by commas), description. \\n, \\t and \\\\ stand for a line break,\n")
        f.write("# a tab and a backslash.\n")
        for linha in saida:
            f.write(linha + "\n")
    print("%d entries, %d detailed, written to %s" % (len(saida), len(usados), os.path.normpath(destino)))


if __name__ == "__main__":
    main()
