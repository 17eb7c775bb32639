#!/usr/bin/env python3
"""The CNAB 240 collection layouts the program ships, written out as the base
rows of db/9650_bankfiles_layouts_cnab240.sql.

    python3 scripts/cnab240layouts.py > db/9650_bankfiles_layouts_cnab240.sql

Each layout is a list of columns (line kind, start, end, format, content,
decimals) taken from the bank's public CNAB 240 collection manual, named with
its version in the layout's description and in the comments below. Every
manual follows the FEBRABAN "Layout Padrão de Arquivos" CNAB 240 (versão
10.11): a file header ("0"), one batch with its header ("1"), the segments P
and Q of each title ("1P", "1Q") and its trailer ("5"), and the file trailer
("9"); a return brings the segments T and U of each title. A column whose
content begins with "#" is filled (or read) by the program; any other content
is written as it stands; positions no column covers are blanks.

The collection file has one batch: the batch number, the records of the batch
(its header and trailer included), the titles and their total are the macros
#LOTE_CODIGO, #LOTE_QTD_REG, #LOTE_TITULOS_QTD and #LOTE_TITULOS_VALOR_TOTAL;
the file trailer counts the batches (#LOTE_QTD_TOTAL) and every record of the
file (#ARQ_SEQUENCIA_REG).
"""
import datetime
import sys
from xml.sax.saxutils import quoteattr

# ------------------------------------------------------------------ pieces


def c(linha, ini, fim, conteudo, fmt="C", dec=0, descr=None):
    return (linha, ini, fim, fmt, conteudo, dec, descr or conteudo)


def controle(linha, banco, tipo, lote="#LOTE_CODIGO"):
    """Positions 1-8 of every record: bank, batch, record type."""
    cols = [c(linha, 1, 3, banco, descr="Código do Banco")]
    if lote.startswith("#"):
        cols.append(c(linha, 4, 7, lote, "N", descr="Lote de Serviço"))
    else:
        cols.append(c(linha, 4, 7, lote, descr="Lote de Serviço"))
    cols.append(c(linha, 8, 8, tipo, descr="Tipo de Registro"))
    return cols


def segmento(linha, banco, letra):
    """Positions 1-17 of a detail: control, number in the batch, segment and
    movement code (01 "Entrada de Títulos")."""
    return controle(linha, banco, "3") + [
        c(linha, 9, 13, "#LOTE_SEQUENCIA_REG", "N", descr="Nº Sequencial no Lote"),
        c(linha, 14, 14, letra, descr="Segmento"),
        c(linha, 16, 17, "#TITULO_OCORRENCIA", "N", descr="Código de Movimento"),
    ]


def titulo_p(linha, doc=(63, 77), moeda="09", juros="1", protesto="3", baixa=("2", "000"), ident=(196, 220),
             tail_end=239, tail=True):
    """Positions 63-240 of segment P as the FEBRABAN standard has them."""
    cols = [
        c(linha, doc[0], doc[1], "#TITULO_NUMERO_DOC", descr="Número do Documento"),
        c(linha, 78, 85, "#TITULO_VENCIMENTO", "D", descr="Vencimento"),
        c(linha, 86, 100, "#TITULO_VALOR", "N", 2, descr="Valor Nominal do Título"),
        c(linha, 101, 105, "0", "N", descr="Agência Cobradora"),
        c(linha, 106, 106, "0", "N", descr="DV Agência Cobradora"),
        c(linha, 107, 108, "#TITULO_ESPECIE", "N", descr="Espécie do Título"),
        c(linha, 109, 109, "N", descr="Aceite"),
        c(linha, 110, 117, "#TITULO_EMISSAO", "D", descr="Data de Emissão"),
        c(linha, 118, 118, juros, descr="Código do Juros de Mora"),
        c(linha, 119, 126, "#TITULO_MORA_DATA_INICIO", "D", descr="Data do Juros de Mora"),
        c(linha, 127, 141, "#TITULO_MORA_DIA_ATRASO", "N", 2, descr="Juros de Mora por Dia"),
        c(linha, 142, 142, "0", descr="Código do Desconto"),
        c(linha, 143, 150, "0", "N", descr="Data do Desconto"),
        c(linha, 151, 165, "0", "N", descr="Valor do Desconto"),
        c(linha, 166, 180, "0", "N", descr="Valor do IOF"),
        c(linha, 181, 195, "#TITULO_ABATIMENTO", "N", 2, descr="Valor do Abatimento"),
        c(linha, ident[0], ident[1], "#TITULO_IDENTIFICADOR", "N", descr="Identificação do Título"),
        c(linha, 221, 221, protesto, descr="Código para Protesto"),
        c(linha, 222, 223, "0", "N", descr="Prazo para Protesto"),
    ]
    if tail:
        cols += [
            c(linha, 224, 224, baixa[0], descr="Código para Baixa"),
            c(linha, 225, 227, baixa[1], descr="Prazo para Baixa"),
            c(linha, 228, 229, moeda, descr="Código da Moeda"),
            c(linha, 230, tail_end, "0", "N", descr="Nº do Contrato"),
        ]
    return cols


def sacado_q(linha):
    """Positions 18-240 of segment Q: the payer."""
    return [
        c(linha, 18, 18, "#SACADO_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição do Pagador"),
        c(linha, 19, 33, "#SACADO_INSCRICAO", "N", descr="Inscrição do Pagador"),
        c(linha, 34, 73, "#SACADO_NOME", descr="Nome do Pagador"),
        c(linha, 74, 113, "#SACADO_END_COMPLETO", descr="Endereço do Pagador"),
        c(linha, 114, 128, "#SACADO_END_BAIRRO", descr="Bairro do Pagador"),
        c(linha, 129, 133, "#SACADO_END_CEP", "N", descr="CEP do Pagador"),
        c(linha, 134, 136, "#SACADO_END_CEP_SUFIXO", "N", descr="Sufixo do CEP"),
        c(linha, 137, 151, "#SACADO_END_CIDADE", descr="Cidade do Pagador"),
        c(linha, 152, 153, "#SACADO_END_ESTADO", descr="UF do Pagador"),
        c(linha, 154, 154, "0", "N", descr="Tipo de Inscrição do Avalista"),
        c(linha, 155, 169, "0", "N", descr="Inscrição do Avalista"),
        c(linha, 210, 212, "0", "N", descr="Banco Correspondente"),
    ]


def trailer_lote(banco):
    """The batch trailer: its records, and the titles in simple collection
    with their total ("Totalização da Cobrança Simples")."""
    return controle("5", banco, "5") + [
        c("5", 18, 23, "#LOTE_QTD_REG", "N", descr="Quantidade de Registros"),
        c("5", 24, 29, "#LOTE_TITULOS_QTD", "N", descr="Qtde Títulos Cobr. Simples"),
        c("5", 30, 46, "#LOTE_TITULOS_VALOR_TOTAL", "N", 2, descr="Valor Títulos Cobr. Simples"),
        c("5", 47, 115, "0", "N", descr="Vinculada/Caucionada/Descont."),
    ]


def trailer_arquivo(banco, contas=True):
    cols = controle("9", banco, "9", "9999") + [
        c("9", 18, 23, "#LOTE_QTD_TOTAL", "N", descr="Quantidade de Lotes"),
        c("9", 24, 29, "#ARQ_SEQUENCIA_REG", "N", descr="Quantidade de Registros"),
    ]
    if contas:
        cols.append(c("9", 30, 35, "0", "N", descr="Qtde de Contas p/ Conc."))
    return cols


def lote_header_fim(seq=(184, 191), data=(192, 199), credito=True):
    cols = [
        c("1", seq[0], seq[1], "#ARQ_SEQUENCIA", "N", descr="Número Remessa"),
        c("1", data[0], data[1], "#ARQ_GRAVACAO_DATA", "D", descr="Data de Gravação"),
    ]
    if credito:
        cols.append(c("1", 200, 207, "0", "N", descr="Data do Crédito"))
    return cols


# ------------------------------------------------------------------ returns

# Movement codes of the return ("Código de Movimento Retorno", FEBRABAN
# 240 nota C044) and the process each one starts.
OCORRENCIAS = [
    ("02", "Entrada Confirmada", "@CONFIRMACAO"),
    ("03", "Entrada Rejeitada", "@NAO_PERMITIDO"),
    ("06", "Liquidação", "@RECEBIMENTO"),
    ("09", "Baixa", "@CANCELAMENTO"),
    ("12", "Confirmação Recebimento Instrução de Abatimento", ""),
    ("14", "Confirmação Recebimento Instrução Alteração de Vencimento", ""),
    ("17", "Liquidação após Baixa ou Liquidação Título não Registrado", "@RECEBIMENTO"),
    ("19", "Confirmação Recebimento Instrução de Protesto", ""),
    ("23", "Remessa a Cartório", "@ALERTA"),
    ("25", "Protestado e Baixado", "@CANCELAMENTO"),
    ("26", "Instrução Rejeitada", "@ALERTA"),
    ("28", "Débito de Tarifas/Custas", ""),
    ("30", "Alteração de Dados Rejeitada", "@ALERTA"),
]

# Reasons of a rejection (FEBRABAN 240 nota C047, for the movements 02, 03,
# 26 and 30).
MOTIVOS = [
    ("01", "Código do Banco Inválido"),
    ("02", "Código do Registro Detalhe Inválido"),
    ("03", "Código do Segmento Inválido"),
    ("04", "Código de Movimento Não Permitido para Carteira"),
    ("05", "Código de Movimento Inválido"),
    ("06", "Tipo/Número de Inscrição do Beneficiário Inválidos"),
    ("07", "Agência/Conta/DV Inválido"),
    ("08", "Nosso Número Inválido"),
    ("09", "Nosso Número Duplicado"),
    ("10", "Carteira Inválida"),
    ("16", "Data de Vencimento Inválida"),
    ("17", "Data de Vencimento Anterior a Data de Emissão"),
    ("20", "Valor do Título Inválido"),
    ("21", "Espécie do Título Inválida"),
    ("24", "Data da Emissão Inválida"),
    ("45", "Nome do Pagador Não Informado"),
    ("46", "Tipo/Número de Inscrição do Pagador Inválidos"),
    ("47", "Endereço do Pagador Não Informado"),
    ("48", "CEP Inválido"),
]


def tabelas_retorno(extra=()):
    linhas = ["#PROC_COD_ORIGEM", "2 = Retorno", "#TITULO_OCORRENCIA"]
    for codigo, texto, regra in list(OCORRENCIAS) + list(extra):
        linhas.append(f"{codigo} = {texto}" + (f" {regra}" if regra else ""))
    linhas.append("#TITULO_MOTIVO_REJEICAO")
    for codigo, texto in MOTIVOS:
        linhas.append(f"{codigo} = {texto}")
    return "\r\n".join(linhas) + "\r\n"


def retorno(banco, ident_empresa, nosso_numero, t_campos=None, motivos=(214, 223), motivos_n=5):
    """A return: the header checked against the profile, segment T (the
    title) and segment U (its values) of each title. `ident_empresa` is where
    the header brings the company's code at the bank; `nosso_numero` where T
    brings the bank's number of the title."""
    t = t_campos or {}
    cols = [
        c("0", 8, 8, "#ARQ_CODE_LINE", descr="Tipo de Registro"),
        c("0", ident_empresa[0], ident_empresa[1], "#EMPRESA_COD_IDENT_NO_BANCO", descr="Código da Empresa no Banco"),
        c("0", 143, 143, "#PROC_COD_ORIGEM", descr="Código Remessa/Retorno"),
        c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração"),
        c("1", 8, 8, "#ARQ_CODE_LINE", descr="Tipo de Registro"),
        c("5", 8, 8, "#ARQ_CODE_LINE", descr="Tipo de Registro"),
        c("9", 8, 8, "#ARQ_CODE_LINE", descr="Tipo de Registro"),
        c("T", 14, 14, "#ARQ_CODE_LINE", descr="Segmento"),
        c("T", 16, 17, "#TITULO_OCORRENCIA", descr="Código de Movimento"),
        c("T", nosso_numero[0], nosso_numero[1], "#TITULO_NUMERO_NO_BANCO", descr="Nosso Número"),
        c("T", *t.get("vencimento", (74, 81)), "#TITULO_VENCIMENTO", "D", descr="Vencimento"),
        c("T", *t.get("valor", (82, 96)), "#TITULO_VALOR", "N", 2, descr="Valor Nominal do Título"),
        c("T", *t.get("identificador", (106, 130)), "#TITULO_IDENTIFICADOR", descr="Identificação do Título"),
        c("T", *t.get("tarifa", (199, 213)), "#TITULO_TARIFA_COBRANCA", "N", 2, descr="Valor da Tarifa"),
    ]
    for i in range(motivos_n):
        ini = motivos[0] + 2 * i
        cols.append(c("T", ini, ini + 1, f"#TITULO_MOTIVO_REJEICAO_{i + 1}", descr=f"Motivo de Ocorrência {i + 1}"))
    cols += [
        c("U", 14, 14, "#ARQ_CODE_LINE", descr="Segmento"),
        c("U", 18, 32, "#TITULO_JUROS_MORA", "N", 2, descr="Juros/Multa/Encargos"),
        c("U", 33, 47, "#TITULO_DESCONTO", "N", 2, descr="Valor do Desconto"),
        c("U", 48, 62, "#TITULO_ABATIMENTO", "N", 2, descr="Valor do Abatimento"),
        c("U", 78, 92, "#TITULO_VALOR_PAGO", "N", 2, descr="Valor Pago pelo Pagador"),
        c("U", 123, 137, "#TITULO_OUTROS_CREDITOS", "N", 2, descr="Outros Créditos"),
        c("U", 138, 145, "#TITULO_DATA_BAIXA", "D", descr="Data da Ocorrência"),
        c("U", 146, 153, "#TITULO_DATA_CREDITO", "D", descr="Data do Crédito"),
    ]
    return cols


LINHAS_REMESSA = "0 - Header de Arquivo\r\n1 - Header de Lote\r\n1P - Segmento P\r\n1Q - Segmento Q\r\n" \
                 "5 - Trailer de Lote\r\n9 - Trailer de Arquivo\r\n"
LINHAS_RETORNO = "0 - Header de Arquivo\r\n1 - Header de Lote\r\nT - Segmento T\r\nU - Segmento U\r\n" \
                 "5 - Trailer de Lote\r\n9 - Trailer de Arquivo\r\n"

# ------------------------------------------------------------------ banks

# Banco do Brasil: "Particularidades BB - Leiaute CNAB 240", setembro/2023,
# over the FEBRABAN 240. The agreement (convênio) of 9 digits is followed by
# "0014" (collection of the beneficiary), the wallet and its variation; the
# our number of an agreement of 7 digits is the agreement and 10 digits.
def bb_remessa():
    b = "001"
    return (controle("0", b, "0", "0000") + [
        c("0", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("0", 19, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("0", 33, 41, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Nº do Convênio"),
        c("0", 42, 45, "0014", descr="Cobrança Cedente"),
        c("0", 46, 47, "#CARTEIRA", "N", descr="Carteira"),
        c("0", 48, 50, "#CARTEIRA_VARIACAO", "N", descr="Variação da Carteira"),
        c("0", 53, 57, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("0", 58, 58, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("0", 59, 70, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("0", 71, 71, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("0", 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
        c("0", 103, 132, "BANCO DO BRASIL S.A.", descr="Nome do Banco"),
        c("0", 143, 143, "1", descr="Código Remessa"),
        c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração"),
        c("0", 152, 157, "#ARQ_GRAVACAO_HORA", "H", descr="Hora de Geração"),
        c("0", 158, 163, "#ARQ_SEQUENCIA", "N", descr="Nº Sequencial do Arquivo"),
        c("0", 164, 166, "083", descr="Versão do Layout do Arquivo"),
        c("0", 167, 171, "00000", descr="Densidade"),
    ] + controle("1", b, "1") + [
        c("1", 9, 9, "R", descr="Tipo de Operação"),
        c("1", 10, 11, "01", descr="Tipo de Serviço"),
        c("1", 14, 16, "042", descr="Versão do Layout do Lote"),
        c("1", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("1", 19, 33, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("1", 34, 42, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Nº do Convênio"),
        c("1", 43, 46, "0014", descr="Cobrança Cedente"),
        c("1", 47, 48, "#CARTEIRA", "N", descr="Carteira"),
        c("1", 49, 51, "#CARTEIRA_VARIACAO", "N", descr="Variação da Carteira"),
        c("1", 54, 58, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1", 59, 59, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1", 60, 71, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("1", 72, 72, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("1", 74, 103, "#EMPRESA_NOME", descr="Nome da Empresa"),
    ] + lote_header_fim() + segmento("1P", b, "P") + [
        c("1P", 18, 22, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1P", 23, 23, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1P", 24, 35, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("1P", 36, 36, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("1P", 38, 44, "#EMPRESA_CONVENIO", "N", descr="Nosso Número: Convênio"),
        c("1P", 45, 54, "#TITULO_NOSSONUMERO", "N", descr="Nosso Número: Sequencial"),
        c("1P", 58, 58, "7", descr="Código da Carteira"),
        c("1P", 59, 59, "1", descr="Forma de Cadastramento"),
        c("1P", 60, 60, "1", descr="Tipo de Documento"),
        c("1P", 61, 61, "2", descr="Emissão do Boleto"),
        c("1P", 62, 62, "2", descr="Distribuição do Boleto"),
    ] + titulo_p("1P", baixa=("0", "000")) + segmento("1Q", b, "Q") + sacado_q("1Q")
        + trailer_lote(b) + trailer_arquivo(b))


def bb_retorno():
    return retorno("001", (33, 41), (38, 57))


# Santander: "Layout de Arquivo Padrão 240 - Cobrança", versão 2.5,
# setembro/2014 (CNAB 240 - H7815). The file and batch headers carry the
# transmission code; the our number has 12 digits and its check digit.
def santander_remessa():
    b = "033"
    return (controle("0", b, "0", "0000") + [
        c("0", 17, 17, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("0", 18, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("0", 33, 47, "#EMPRESA_COD_TRANSMISSAO", "N", descr="Código de Transmissão"),
        c("0", 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
        c("0", 103, 132, "BANCO SANTANDER", descr="Nome do Banco"),
        c("0", 143, 143, "1", descr="Código Remessa"),
        c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração"),
        c("0", 158, 163, "#ARQ_SEQUENCIA", "N", descr="Nº Sequencial do Arquivo"),
        c("0", 164, 166, "040", descr="Versão do Layout do Arquivo"),
    ] + controle("1", b, "1") + [
        c("1", 9, 9, "R", descr="Tipo de Operação"),
        c("1", 10, 11, "01", descr="Tipo de Serviço"),
        c("1", 14, 16, "030", descr="Versão do Layout do Lote"),
        c("1", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("1", 19, 33, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("1", 54, 68, "#EMPRESA_COD_TRANSMISSAO", "N", descr="Código de Transmissão"),
        c("1", 74, 103, "#EMPRESA_NOME", descr="Nome da Empresa"),
    ] + lote_header_fim(credito=False) + segmento("1P", b, "P") + [
        c("1P", 18, 21, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1P", 22, 22, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1P", 23, 31, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("1P", 32, 32, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("1P", 33, 41, "#EMPRESA_CONTA_COBRANCA", "N", descr="Conta Cobrança"),
        c("1P", 42, 42, "#EMPRESA_CONTA_COBRANCA_DIG", descr="DV Conta Cobrança"),
        c("1P", 45, 56, "#TITULO_NOSSONUMEROSANTANDER", "N", descr="Nosso Número"),
        c("1P", 57, 57, "#TITULO_DIGITONOSSONUMEROSANTANDER", descr="DV Nosso Número"),
        c("1P", 58, 58, "5", descr="Tipo de Cobrança"),
        c("1P", 59, 59, "1", descr="Forma de Cadastramento"),
        c("1P", 60, 60, "1", descr="Tipo de Documento"),
    ] + titulo_p("1P", protesto="0", baixa=("3", "000"), moeda="00") + segmento("1Q", b, "Q") + sacado_q("1Q")
        + trailer_lote(b) + trailer_arquivo(b, contas=False))


def santander_retorno():
    # Segment T of the Santander: the title's fields stand 4 places earlier
    # than FEBRABAN's from the our number on.
    return retorno("033", (53, 61), (41, 53),
                   {"vencimento": (70, 77), "valor": (78, 92), "identificador": (101, 125), "tarifa": (194, 208)},
                   motivos=(209, 218))


# Caixa: "Cobrança Bancária no SIGCB - Leiaute de Arquivos CNAB240",
# 14/10/2015. The beneficiary code of 6 digits; the our number is the wallet
# modality "14" (registered, issued by the beneficiary) and 15 digits, its
# check digit is the bank's.
def caixa_remessa():
    b = "104"
    return (controle("0", b, "0", "0000") + [
        c("0", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("0", 19, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("0", 33, 52, "0", "N", descr="Uso Exclusivo CAIXA"),
        c("0", 53, 57, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("0", 58, 58, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("0", 59, 64, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Código do Beneficiário"),
        c("0", 65, 71, "0", "N", descr="Uso Exclusivo CAIXA"),
        c("0", 72, 72, "0", "N", descr="Uso Exclusivo CAIXA"),
        c("0", 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
        c("0", 103, 132, "CAIXA ECONOMICA FEDERAL", descr="Nome do Banco"),
        c("0", 143, 143, "1", descr="Código Remessa"),
        c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração"),
        c("0", 152, 157, "#ARQ_GRAVACAO_HORA", "H", descr="Hora de Geração"),
        c("0", 158, 163, "#ARQ_SEQUENCIA", "N", descr="Nº Sequencial do Arquivo"),
        c("0", 164, 166, "050", descr="Versão do Layout do Arquivo"),
        c("0", 167, 171, "00000", descr="Densidade"),
        c("0", 192, 211, "REMESSA-PRODUCAO", descr="Situação do Arquivo"),
    ] + controle("1", b, "1") + [
        c("1", 9, 9, "R", descr="Tipo de Operação"),
        c("1", 10, 11, "01", descr="Tipo de Serviço"),
        c("1", 12, 13, "00", descr="Uso Exclusivo FEBRABAN"),
        c("1", 14, 16, "030", descr="Versão do Layout do Lote"),
        c("1", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("1", 19, 33, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("1", 34, 39, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Código do Beneficiário"),
        c("1", 40, 53, "0", "N", descr="Uso Exclusivo CAIXA"),
        c("1", 54, 58, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1", 59, 59, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1", 60, 65, "#EMPRESA_CONVENIO", "N", descr="Código do Beneficiário"),
        c("1", 66, 72, "0", "N", descr="Código do Modelo"),
        c("1", 73, 73, "0", "N", descr="Uso Exclusivo CAIXA"),
        c("1", 74, 103, "#EMPRESA_NOME", descr="Nome da Empresa"),
    ] + lote_header_fim() + segmento("1P", b, "P") + [
        c("1P", 18, 22, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1P", 23, 23, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1P", 24, 29, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Código do Beneficiário"),
        c("1P", 30, 40, "0", "N", descr="Uso Exclusivo CAIXA"),
        c("1P", 41, 42, "14", descr="Modalidade da Carteira"),
        c("1P", 43, 57, "#TITULO_NOSSONUMERO", "N", descr="Nosso Número"),
        c("1P", 58, 58, "1", descr="Código da Carteira"),
        c("1P", 59, 59, "1", descr="Forma de Cadastramento"),
        c("1P", 60, 60, "2", descr="Tipo de Documento"),
        c("1P", 61, 61, "2", descr="Emissão do Boleto"),
        c("1P", 62, 62, "0", descr="Entrega do Boleto"),
    ] + titulo_p("1P", doc=(63, 73), baixa=("1", "090")) + segmento("1Q", b, "Q") + sacado_q("1Q")
        + trailer_lote(b) + trailer_arquivo(b, contas=False))


def caixa_retorno():
    return retorno("104", (59, 64), (40, 56))


# Bradesco: "Layout de Arquivo Padrão CNAB 240 Posições - Cobrança",
# versão 08 (layout of the file 084, of the batch 042). The our number has 11
# digits after the wallet, its check digit by the bank's modulus 11, base 7.
def bradesco_remessa():
    b = "237"
    return (controle("0", b, "0", "0000") + [
        c("0", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("0", 19, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("0", 33, 52, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Código do Convênio"),
        c("0", 53, 57, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("0", 58, 58, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("0", 59, 70, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("0", 71, 71, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("0", 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
        c("0", 103, 132, "BRADESCO", descr="Nome do Banco"),
        c("0", 143, 143, "1", descr="Código Remessa"),
        c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração"),
        c("0", 152, 157, "#ARQ_GRAVACAO_HORA", "H", descr="Hora de Geração"),
        c("0", 158, 163, "#ARQ_SEQUENCIA", "N", descr="Nº Sequencial do Arquivo"),
        c("0", 164, 166, "084", descr="Versão do Layout do Arquivo"),
        c("0", 167, 171, "06250", descr="Densidade"),
    ] + controle("1", b, "1") + [
        c("1", 9, 9, "R", descr="Tipo de Operação"),
        c("1", 10, 11, "01", descr="Tipo de Serviço"),
        c("1", 14, 16, "042", descr="Versão do Layout do Lote"),
        c("1", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("1", 19, 33, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("1", 34, 53, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Código do Convênio"),
        c("1", 54, 58, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1", 59, 59, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1", 60, 71, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("1", 72, 72, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("1", 74, 103, "#EMPRESA_NOME", descr="Nome da Empresa"),
    ] + lote_header_fim() + segmento("1P", b, "P") + [
        c("1P", 18, 22, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1P", 23, 23, "#EMPRESA_AGENCIA_DIG", descr="DV Agência"),
        c("1P", 24, 35, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta Corrente"),
        c("1P", 36, 36, "#EMPRESA_CONTA_DIG", descr="DV Conta"),
        c("1P", 38, 40, "#CARTEIRA", "N", descr="Carteira"),
        c("1P", 41, 45, "0", "N", descr="Zeros"),
        c("1P", 46, 56, "#TITULO_NOSSONUMERO", "N", descr="Nosso Número"),
        c("1P", 57, 57, "#TITULO_DIGITONOSSONUMERO", descr="DV Nosso Número"),
        c("1P", 58, 58, "1", descr="Código da Carteira"),
        c("1P", 59, 59, "1", descr="Forma de Cadastramento"),
        c("1P", 60, 60, "1", descr="Tipo de Documento"),
        c("1P", 61, 61, "2", descr="Emissão do Boleto"),
        c("1P", 62, 62, "2", descr="Distribuição do Boleto"),
    ] + titulo_p("1P") + segmento("1Q", b, "Q") + sacado_q("1Q")
        + trailer_lote(b) + trailer_arquivo(b))


def bradesco_retorno():
    return retorno("237", (33, 52), (38, 57))


# Itaú: "Cobrança Itaú - Layout de Arquivos CNAB 240", layout 040 of the file
# and 030 of the batch. Agency of 4 digits and account of 5 with its check
# digit (DAC); the our number has 8 digits after the wallet, its DAC by
# modulus 10 over agency, account, wallet and number.
def itau_remessa():
    b = "341"
    return (controle("0", b, "0", "0000") + [
        c("0", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("0", 19, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("0", 53, 53, "0", "N", descr="Zero"),
        c("0", 54, 57, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("0", 59, 65, "0", "N", descr="Zeros"),
        c("0", 66, 70, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta"),
        c("0", 72, 72, "#EMPRESA_CONTA_DIG", descr="DAC"),
        c("0", 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
        c("0", 103, 132, "BANCO ITAU SA", descr="Nome do Banco"),
        c("0", 143, 143, "1", descr="Código Remessa"),
        c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração"),
        c("0", 152, 157, "#ARQ_GRAVACAO_HORA", "H", descr="Hora de Geração"),
        c("0", 158, 163, "#ARQ_SEQUENCIA", "N", descr="Nº Sequencial do Arquivo"),
        c("0", 164, 166, "040", descr="Versão do Layout do Arquivo"),
        c("0", 167, 171, "00000", descr="Densidade"),
    ] + controle("1", b, "1") + [
        c("1", 9, 9, "R", descr="Tipo de Operação"),
        c("1", 10, 11, "01", descr="Tipo de Serviço"),
        c("1", 12, 13, "00", descr="Zeros"),
        c("1", 14, 16, "030", descr="Versão do Layout do Lote"),
        c("1", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição"),
        c("1", 19, 33, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        c("1", 54, 54, "0", "N", descr="Zero"),
        c("1", 55, 58, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1", 60, 66, "0", "N", descr="Zeros"),
        c("1", 67, 71, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta"),
        c("1", 73, 73, "#EMPRESA_CONTA_DIG", descr="DAC"),
        c("1", 74, 103, "#EMPRESA_NOME", descr="Nome da Empresa"),
    ] + lote_header_fim() + segmento("1P", b, "P") + [
        c("1P", 18, 18, "0", "N", descr="Zero"),
        c("1P", 19, 22, "#EMPRESA_AGENCIA", "N", descr="Agência"),
        c("1P", 24, 30, "0", "N", descr="Zeros"),
        c("1P", 31, 35, "#EMPRESA_CTA_CORRENTE", "N", descr="Conta"),
        c("1P", 37, 37, "#EMPRESA_CONTA_DIG", descr="DAC"),
        c("1P", 38, 40, "#CARTEIRA", "N", descr="Carteira"),
        c("1P", 41, 48, "#TITULO_NOSSONUMERO", "N", descr="Nosso Número"),
        c("1P", 49, 49, "#TITULO_DIGITONOSSONUMERO_MOD10", descr="DAC Nosso Número"),
        c("1P", 58, 62, "0", "N", descr="Zeros"),
    ] + titulo_p("1P", doc=(63, 72), juros="0", protesto="0", baixa=("0", "00"), tail=False) + [
        c("1P", 224, 224, "0", descr="Código para Baixa"),
        c("1P", 225, 226, "00", descr="Prazo para Baixa"),
        c("1P", 227, 239, "0", "N", descr="Zeros"),
    ] + segmento("1Q", b, "Q") + sacado_q("1Q") + trailer_lote(b) + trailer_arquivo(b, contas=False))


def itau_retorno():
    # The company is known at Itaú by its account (66-70 of the header).
    extra = [("08", "Liquidação em Cartório", "@RECEBIMENTO")]
    return retorno("341", (66, 70), (38, 49), motivos=(214, 221), motivos_n=4), extra


# (key, bank, purpose, description, version, file-name pattern, columns, code tables)
def layouts():
    itau_ret, itau_extra = itau_retorno()
    return [
        (9651, 1, "E", "BB CNAB240 REMESSA (PARTIC. BB)", "SET/2023", "CBDDMMSS", bb_remessa(), ""),
        (9652, 1, "R", "BB CNAB240 RETORNO (PARTIC. BB)", "SET/2023", "CBDDMMSS", bb_retorno(), tabelas_retorno()),
        (9653, 33, "E", "SANTANDER CNAB240 REMESSA (H7815)", "V2.5", "CBDDMMSS", santander_remessa(), ""),
        (9654, 33, "R", "SANTANDER CNAB240 RETORNO (H7815)", "V2.5", "CBDDMMSS", santander_retorno(),
         tabelas_retorno()),
        (9655, 104, "E", "CAIXA SIGCB CNAB240 REMESSA", "14/10/2015", "CBDDMMSS", caixa_remessa(), ""),
        (9656, 104, "R", "CAIXA SIGCB CNAB240 RETORNO", "14/10/2015", "CBDDMMSS", caixa_retorno(), tabelas_retorno()),
        (9657, 237, "E", "BRADESCO CNAB240 REMESSA", "08", "CBDDMMSS", bradesco_remessa(), ""),
        (9658, 237, "R", "BRADESCO CNAB240 RETORNO", "08", "CBDDMMSS", bradesco_retorno(), tabelas_retorno()),
        (9659, 341, "E", "ITAU CNAB240 REMESSA", "040", "CBDDMMSS", itau_remessa(), ""),
        (9660, 341, "R", "ITAU CNAB240 RETORNO", "040", "CBDDMMSS", itau_ret, tabelas_retorno(itau_extra)),
    ]

# ------------------------------------------------------------------ output


def confere(chave, cols):
    """No column past 240 and none over another of its line."""
    por_linha = {}
    for col in cols:
        linha, ini, fim = col[0], col[1], col[2]
        assert 1 <= ini <= fim <= 240, (chave, col)
        assert len(col[6]) <= 30, (chave, col)
        por_linha.setdefault(linha, []).append((ini, fim, col[4]))
    for linha, lista in por_linha.items():
        lista.sort()
        for (a, b, x), (c2, d, y) in zip(lista, lista[1:]):
            assert c2 > b, (chave, linha, x, y)


def pacote(campos, linhas):
    out = ['<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>']
    for nome, tipo, largura, sub in campos:
        atributos = f'attrname="{nome}" fieldtype="{tipo}"'
        if largura:
            atributos += f' WIDTH="{largura}"'
        if sub:
            atributos += f' SUBTYPE="{sub}"'
        out.append(f"<FIELD {atributos}/>")
    out.append("</FIELDS><PARAMS/></METADATA><ROWDATA>")
    for linha in linhas:
        attrs = " ".join(f"{k}={quoteattr(str(v), {chr(13): '&#13;', chr(10): '&#10;'})}" for k, v in linha
                         if v is not None and v != "")
        out.append(f"<ROW {attrs}/>")
    out.append("</ROWDATA></DATAPACKET>")
    return "".join(out)


INFO = [("Descricao", "string", 40, None), ("Versao", "string", 10, None), ("dtConfeccao", "dateTime", 0, None),
        ("FK_EDITipo", "i4", 0, None), ("Objetivo", "string", 1, None), ("IDForCliInfo", "i4", 0, None),
        ("TamLinha", "i4", 0, None), ("FormatoNomArq", "string", 8, None), ("FormatoHora", "string", 8, None),
        ("SeparadorDecimal", "string", 1, None), ("ZerosEsquerda", "string", 1, None), ("ExtArq", "string", 3, None),
        ("FormatoData", "string", 10, None), ("Linhas", "bin.hex", 0, "Text"), ("Tabelas", "bin.hex", 0, "Text")]
COLUNAS = [("Linha", "string", 5, None), ("Descricao", "string", 30, None), ("Inicio", "i4", 0, None),
           ("Fim", "i4", 0, None), ("Tamanho", "i4", 0, None), ("Formato", "string", 1, None),
           ("Conteudo", "string", 150, None), ("Decimal", "i4", 0, None)]
DATA = "2026-12-17"


def definicao(chave, banco, objetivo, descricao, versao, nome_arq, cols, tabelas):
    confere(chave, cols)
    info = pacote(INFO, [[
        ("Descricao", descricao), ("Versao", versao), ("dtConfeccao", DATA.replace("-", "") + "T00:00:00000"),
        ("FK_EDITipo", 4), ("Objetivo", objetivo), ("IDForCliInfo", banco), ("TamLinha", 240),
        ("FormatoNomArq", nome_arq), ("FormatoHora", "HHMMSS"), ("SeparadorDecimal", "N"), ("ZerosEsquerda", "1"),
        ("ExtArq", "REM" if objetivo == "E" else "RET"), ("FormatoData", "DDMMAAAA"),
        ("Linhas", LINHAS_REMESSA if objetivo == "E" else LINHAS_RETORNO), ("Tabelas", tabelas)]])
    linhas = []
    for linha, ini, fim, fmt, conteudo, dec, descr in sorted(cols, key=lambda x: (x[0], x[1])):
        linhas.append([("Linha", linha), ("Descricao", descr[:30]), ("Inicio", ini), ("Fim", fim),
                       ("Tamanho", fim - ini + 1), ("Formato", fmt), ("Conteudo", conteudo), ("Decimal", dec)])
    colunas = pacote(COLUNAS, linhas)
    return "[#START_INFOGERAL#]" + info + "[#END_INFOGERAL#][#START_LINE#]" + colunas + "[#END_LINE#]"


def sql_texto(texto):
    return "'" + texto.replace("'", "''") + "'"


def sql_blob(texto, pedaco=4000):
    """A long text as a BLOB made of literals short enough for any charset."""
    partes = [texto[i:i + pedaco] for i in range(0, len(texto), pedaco)] or [""]
    return "CAST(" + sql_texto(partes[0]) + " AS BLOB SUB_TYPE TEXT)" + "".join(
        "\n  || " + sql_texto(p) for p in partes[1:])


def main():
    out = sys.stdout
    out.write("""-- The CNAB 240 collection layouts of Banco do Brasil (001), Santander (033),
-- Caixa (104, SIGCB), Bradesco (237) and Itaú (341), remittance and return,
-- so that a new company writes its first remittance without designing one.
-- Written by scripts/cnab240layouts.py (which names each bank's manual and
-- version): change the layouts there and write this file again. A key a user
-- already took for a layout of his own is left to him.
--
-- The values each company types in its profile (definitions) besides those
-- the bank-file macros had: its name, the agency's check digit, the wallet's
-- variation (Banco do Brasil), the agreement as the our number or the batch
-- carries it, the transmission code and collection account (Santander).
INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG)
SELECT 4, '#EMPRESA_NOME', 'Nome da empresa no arquivo', 'I' FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM ALLEDIMACRO WHERE FK_EDITIPO = 4 AND MACRO = '#EMPRESA_NOME');
""")
    macros = [
        ("#EMPRESA_AGENCIA_DIG", "Dígito da agência", "I"),
        ("#CARTEIRA_VARIACAO", "Variação da carteira", "I"),
        ("#EMPRESA_CONVENIO", "Convênio no nosso número ou no lote", "I"),
        ("#EMPRESA_COD_TRANSMISSAO", "Código de transmissão", "I"),
        ("#EMPRESA_CONTA_COBRANCA", "Conta cobrança", "I"),
        ("#EMPRESA_CONTA_COBRANCA_DIG", "Dígito da conta cobrança", "I"),
        ("#LOTE_TITULOS_QTD", "Títulos do lote", None),
    ]
    for macro, descr, tag in macros:
        tagsql = sql_texto(tag) if tag else "NULL"
        out.write(f"""
INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG)
SELECT 4, '{macro}', {sql_texto(descr)}, {tagsql} FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM ALLEDIMACRO WHERE FK_EDITIPO = 4 AND MACRO = '{macro}');
""")
    for chave, banco, objetivo, descricao, versao, nome_arq, cols, tabelas in layouts():
        texto = definicao(chave, banco, objetivo, descricao, versao, nome_arq, cols, tabelas)
        out.write(f"""
INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, VERSAO, DTCONFECCAO, OBJETIVO, FK_EDITIPO, IDFORCLIINFO, EDILAYOUT)
SELECT {chave}, {sql_texto(descricao)}, {sql_texto(versao)}, DATE '{DATA}', '{objetivo}', 4, {banco},
{sql_blob(texto)}
FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = {chave});
""")


if __name__ == "__main__":
    main()
