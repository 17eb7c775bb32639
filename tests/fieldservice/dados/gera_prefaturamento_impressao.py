# Writes the expected pre-invoicing prints from the forms' layouts, with the
# values of the test's fixture written out by hand:
#   prefat_resumo.prn     the summary of two contracts: 65 lines a page,
#                         eleven lines of the first contract over pages 1 and
#                         2, the second contract on page 3;
#   prefat_sintetico.prn  the synthetic list of three contracts: 66 lines a
#                         page, the third contract moved to page 2.
# A page is its lines, each ended by CR LF; texts are written at 1-based
# columns over what the line holds; the Epson initialisation (ESC @) opens
# line 0; an accented letter goes out as letter, backspace and accent sign;
# the summary ejects each page with a line holding one blank. Run in this
# folder.

ESC_AT = "\x1b@"
ACENTOS = {"ç": "c\b,", "ã": "a\b~", "é": "e\b'", "í": "i\b'"}


def pagina(total, textos, eject):
    linhas = [""] * total
    for (l, c, t) in textos:
        c = max(c, 1)
        s = linhas[l].ljust(c - 1)
        linhas[l] = s[:c - 1] + t + s[c - 1 + len(t):]
    linhas = [x.rstrip(" ") for x in linhas]
    linhas[0] = ESC_AT + linhas[0]
    saida = []
    for x in linhas:
        saida.append("".join(ACENTOS.get(ch, ch) for ch in x))
    texto = "\r\n".join(saida) + "\r\n" + (" \r\n" if eject else "")
    return texto.encode("cp1252")


P80 = "." * 80
P79 = "." * 79

# ---------------------------------------------------------------- summary

EMPRESA = "KOVA LOCACOES LTDA"   # 18 letters: centred at column 31


def cabecalho_resumo(pag):
    return [(1, 31, EMPRESA), (2, 29, "Resumo de Faturamento"), (2, 73, "Pag: %d" % pag), (3, 1, P80)]


RODAPE = [(62, 20, "AV BRASIL,1500   CENTROSOROCABA - SP"),
          (63, 20, "FONE:(0015)3222-110021 FAX  : (0015)3222-1199")]


def bloco(cliente, contrato, fat, doc, ie, obra, contato, fone, cob, ent):
    def endereco(l, e):
        rua, num, comp, bairro, uf, cep, cidade = e
        return [(l, 1, "Endereco....: %s, %s - %s" % (rua, num, comp)),
                (l + 1, 1, "Bairro......: " + bairro), (l + 1, 40, "UF : " + uf), (l + 1, 50, "CEP : " + cep),
                (l + 2, 1, "Cidade......: " + cidade)]
    return ([(4, 1, "Cliente.: " + cliente), (5, 1, "Contrato: " + contrato), (6, 1, P80),
             (7, 1, "Faturamento:")] + endereco(9, fat) +
            [(12, 1, doc), (12, 40, "Insc.Estadual : " + ie), (13, 1, "L.obra......: " + obra),
             (14, 1, "Contato.....: " + contato), (14, 40, "Fone ...:" + fone), (15, 1, P80),
             (16, 1, "Cobranca:")] + endereco(18, cob) +
            [(21, 1, P80), (22, 1, "Endereco p/ envio de Nota Fiscal:")] + endereco(24, ent) +
            [(27, 1, P80), (28, 1, "Qde"), (28, 23, "Descrição"), (28, 53, "Hr/Qde"), (28, 61, "Vl.Hr R$"),
             (28, 70, "Vl.Total R$"), (29, 1, P80)])


def nota(de, ate):
    return "    Item acima faturado no  período de:   %s   a   %s" % (de, ate)


def linha_resumo(l, qtde, texto, hr, vl, total, periodo):
    out = [(l, 1, qtde), (l, 3, texto), (l, 53, hr), (l, 64, vl), (l, 71, total)]
    if periodo:
        out.append((l + 1, 2, periodo))
    return out


MARCO = nota("01/03/2026", "10/04/2026")
# contract CTR000789: (quantity, text, Hr/Qde, Vl.Hr, total, note)
LINHAS_A = [
    ("1", "M1 - GERADOR 150 KVA", "8,000", "12,50", "  1.000,00", MARCO),
    ("1", "M2 - GERADOR 150 KVA", "8,000", "12,50", "    900,00", nota("01/04/2026", "10/04/2026")),
    # nothing to bill, billed already: zeros, and the return before the last
    # billing (15/03 against 31/03) reads from the return to the last billing
    ("1", "M3 - GERADOR 150 KVA", "0,000", "0,00", "      0,00", nota("15/03/2026", "31/03/2026")),
    # nothing to bill and not billed: zeros and no note
    ("2", "FOLEO - FILTRO DE OLEO", "0,000", "0,00", "     70,00", None),
    # the first 40 letters of the description
    ("1", "MO - MAO DE OBRA TECNICO ESPECIALIZADO EM GER", "3,000", "95,50", "    286,50",
     nota("10/04/2026", "10/04/2026")),
    ("1", "M4 - GERADOR 150 KVA", "8,000", "12,50", "  1.000,00", MARCO),
    ("1", "M5 - GERADOR 150 KVA", "8,000", "12,50", "  1.000,00", MARCO),
    ("1", "M6 - GERADOR 150 KVA", "8,000", "12,50", "  1.000,00", MARCO),
    ("1", "M7 - GERADOR 150 KVA", "8,000", "12,50", "  1.000,00", MARCO),
    ("1", "M8 - GERADOR 150 KVA", "8,000", "12,50", "  1.000,00", MARCO),
    ("1", "M9 - GERADOR 500 KVA", "8,000", "250,00", " 20.000,00", MARCO),
]

pag1 = cabecalho_resumo(1) + bloco(
    "CONSTRUTORA ALFA", "CTR000789",
    ("RUA DAS FLORES", "120", "GALPAO 2", "CENTRO", "SP", "18000-000", "SOROCABA"),
    "CPF.........: 123.456.789-09", "110042490114", "OBRA CENTRO", "JOSE", "(11) 3333-4444",
    ("AV ITAVUVU", "45", "SALA 3", "JARDIM", "SP", "18010-000", "SOROCABA"),
    ("RUA XV", "9", "FUNDOS", "VILA HORTENCIA", "SP", "18020-000", "SOROCABA"))
# ten lines at 31, 34, ..., 58, notes one line below
for i, l in enumerate(LINHAS_A[:10]):
    pag1 += linha_resumo(31 + 3 * i, *l)
pag1 += RODAPE
# the eleventh line at 5 of page 2, then the total
pag2 = cabecalho_resumo(2) + linha_resumo(5, *LINHAS_A[10]) + [(7, 1, P79), (9, 68, "R$  27.256,50")] + RODAPE

# contract CTR000790 of a company: one address for everything, and a remark
ENDB = ("AV INDEPENDENCIA", "2000", "BLOCO B", "EDEN", "SP", "18087-000", "SOROCABA")
pag3 = cabecalho_resumo(3) + bloco(
    "METALURGICA BETA SA", "CTR000790", ENDB, "CGC.........: 12.345.678/0001-95", "798123456110", "FABRICA",
    "MARIA", "(15) 3232-5555", ENDB, ENDB)
pag3 += linha_resumo(31, "1", "M10 - GERADOR 80 KVA", "8,000", "10,00", "    800,00", nota("05/03/2026", "10/04/2026"))
pag3 += [(33, 1, P79), (35, 68, "R$     800,00"), (36, 10, "ENTREGAR NA PORTARIA"), (37, 10, "HORARIO COMERCIAL")]
pag3 += RODAPE

with open("prefat_resumo.prn", "wb") as f:
    f.write(pagina(65, pag1, True) + pagina(65, pag2, True) + pagina(65, pag3, True))

# ---------------------------------------------------------------- synthetic


def cabecalho_sintetico(pag):
    return [(1, 1, P79), (2, 31, EMPRESA), (2, 73, "Pag: %d" % pag), (3, 30, "Pré Faturamento"),
            (3, 47, "Data/Hora : 10/04/2026 14:30:05"), (4, 1, P79), (5, 8, "Contrato"), (5, 26, "Cliente"),
            (6, 1, P80)]


def contrato(l, numero, nome):
    return [(l, 4, numero), (l, 20, nome),
            (l + 1, 1, "Qtd"), (l + 1, 5, "Codigo"), (l + 1, 30, "Descrição"), (l + 1, 56, "Horas"),
            (l + 1, 65, "Val.H."), (l + 1, 73, "Valor")]


def linha(l, qtde, codigo, descricao, horas, valh, valor):
    return [(l, 1, qtde), (l, 3, codigo), (l, 13, descricao), (l, 54, horas), (l, 61, valh), (l, 71, valor)]


s1 = cabecalho_sintetico(1) + contrato(7, "CT-A", "CONSTRUTORA ALFA")
for i in range(40):  # lines 9 to 48
    s1 += linha(9 + i, "1", "E%02d" % (i + 1), "GERADOR 150 KVA", "   8,00", "    12,50", " 1.000,00")
s1 += [(49, 71, ""), (50, 71, "40.000,00"), (51, 1, P79)]
# a contract of total 0: no total lines
s1 += contrato(52, "CT-B", "METALURGICA BETA SA")
s1 += linha(54, "1", "FOLEO", "FILTRO DE OLEO", "   0,00", "     0,00", "     0,00")
s1 += linha(55, "2", "FAR", "FILTRO DE AR", "   0,00", "     0,00", "     0,00")
# 55 + 6 lines + 5 reaches 62: the third contract goes to page 2
s2 = cabecalho_sintetico(2) + contrato(7, "CT-C", "LOCADORA GAMA")
s2 += linha(9, "1", "G1", "GERADOR 80 KVA", "  10,00", "    15,50", " 1.550,00")
# a description of 45 letters, overlaid from column 54 by the hours
s2 += linha(10, "1", "G2", "GERADOR SILENCIADO CARENADO 260 KVA TRIFASICO", "  10,00", "   200,00", " 2.000,00")
s2 += linha(11, "1", "MO", "MAO DE OBRA", "   2,50", "    80,00", "   200,00")
s2 += linha(12, "12", "FOLEO", "FILTRO DE OLEO", "   0,00", "    35,00", "   420,00")
# a quantity of three figures, overlaid from column 3 by the code
s2 += linha(13, "100", "CORR", "CORREIA", "   0,00", "     2,50", "   250,00")
s2 += linha(14, "1", "G3", "GERADOR 80 KVA", "  10,00", "    15,50", " 1.550,00")
s2 += [(15, 71, ""), (16, 71, " 5.970,00"), (17, 1, P79)]
# the grand total once, after the last contract
s2 += [(18, 71, " 45.970,00")]

with open("prefat_sintetico.prn", "wb") as f:
    f.write(pagina(66, s1, False) + pagina(66, s2, False))
