# Writes the expected withdrawal-order pages (ore_*.prn, pre_ore.prn) from the
# form's layout: 88 lines, texts at 1-based columns, the printer's
# initialisation and six-lines-per-inch codes on line 0, CR LF, a blank line
# after each page. Run in this folder.
import sys
def pagina(textos):
    linhas = [""] * 88
    for (l, c, t) in textos:
        s = linhas[l]
        s = s.ljust(c - 1)
        s = s[:c - 1] + t + s[c - 1 + len(t):]
        linhas[l] = s
    linhas = [x.rstrip(" ") for x in linhas]
    linhas[0] = "\x1b@\x1b2" + linhas[0]
    return ("\r\n".join(linhas) + "\r\n" + " \r\n").encode("cp1252")

def cabecalho(titulo, chave="7001", data="20/12/2026"):
    return [(8, 4, titulo), (8, 42, chave), (8, 71, "CTS789"), (8, 83, data),
            (10, 11, "100 - CONSTRUTORA ALFA"), (10, 70, "Pag:12 Lin: 3 Col: B"),
            (11, 8, "OBRA CENTRO"), (11, 63, "JOSE"), (11, 82, "(11) 3333-4444"),
            (12, 13, "RUA DAS FLORES 120 GALPAO 2 CENTRO"),
            (13, 15, "AO LADO DA PRACA"), (13, 48, "SOROCABA"), (13, 65, "SP"), (13, 88, "18000-000")]

def itens(lista, primeiro=1):
    out = []
    for i, (q, d, c, r) in enumerate(lista):
        l = 17 + i
        out += [(l, 3, str(primeiro + i)), (l, 7, q), (l, 11, d), (l, 78, c), (l, 87, r)]
    return out

ORE = " Ordem de retirada de equipamento"
entrada = [("1", "GERADOR 150 KVA", "M1", "150"), ("1", "GERADOR 150 KVA", "M2", "45"),
           ("2", "FILTRO DE OLEO", "FOLEO", "")]
open("ore_entrada.prn", "wb").write(pagina(cabecalho(ORE) + itens(entrada) + [(58, 60, "VOLTOU COM AVARIA")]))
open("ore_entrada_pedido.prn", "wb").write(
    pagina(cabecalho(ORE) + itens(entrada) + [(43, 76, "0"), (58, 60, "VOLTOU COM AVARIA")]))
pre = [("1", "GERADOR 150 KVA", "M1", "100"), ("3", "FILTRO DE OLEO", "FOLEO", "")]
open("pre_ore.prn", "wb").write(
    pagina(cabecalho(" Pre Ordem de retirada de equipamento") + itens(pre) + [(58, 60, "NA OBRA")]))
trinta = [(str(i), "FILTRO DE OLEO", "FOLEO", "") for i in range(1, 31)]
open("ore_duas_paginas.prn", "wb").write(
    pagina(cabecalho(ORE) + itens(trinta[:26])) +
    pagina(cabecalho(ORE) + itens(trinta[26:], 27) + [(43, 76, "12345"), (58, 60, "FRAGIL")]))
