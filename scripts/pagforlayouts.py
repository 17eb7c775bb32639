#!/usr/bin/env python3
"""The supplier-payment (PagFor) CNAB 240 layouts the program ships, written
out as the base rows of db/9670_bankfiles_layouts_pagfor.sql.

    python3 scripts/pagforlayouts.py > db/9670_bankfiles_layouts_pagfor.sql

Every layout follows the FEBRABAN "Layout Padrão de Arquivos" CNAB 240,
versão 10.11, in its payment services ("Pagamento através de Crédito em
Conta, DOC, TED" and "Pagamento de Títulos de Cobrança"): a file header
("0"), per batch a header ("1A" for transfers, "1J" for slips), the segments
A and B of each transfer ("3A", "3B"), the segments J and J-52 of each slip
("3J", "3J52"), the batch trailer ("5A", "5J") and the file trailer ("9").
Each bank's own manual changes a few positions of that standard; the bank's
function below names its manual and version and lists what differs.

The remittance builder batches by the rules of the layout's code tables:
each modality of payment ("#MODO_PAGAMENTO") says which segment it takes,
"#LOTE_HEADER" which batch header and trailer a segment uses, and
"#LOTE_POR_MODALIDADE" asks for one batch per modality (FEBRABAN: one form of
posting per batch). "#CODIGO_CAMARA_COMPENSACAO" gives each modality its
clearing house (000 the bank's own, 700 DOC, 018 TED).

A return brings the same segments with the bank's occurrences (FEBRABAN
nota G059) in positions 231-240; the codes say what happened to the payment.
"""
import sys

from cnab240layouts import COLUNAS, INFO, pacote, sql_blob, sql_texto

DATA = "2026-12-17"


def c(linha, ini, fim, conteudo, fmt="C", dec=0, descr=None):
    return (linha, ini, fim, fmt, conteudo, dec, descr or conteudo)


# ------------------------------------------------------------------ FEBRABAN


class Banco:
    """The particulars of one bank over the FEBRABAN standard."""

    manual = ""

    def __init__(self, numero, nome, versao_arquivo, versao_a, versao_j, densidade="00000"):
        self.numero = numero
        self.codigo = "%03d" % numero
        self.nome = nome
        self.versao_arquivo = versao_arquivo
        self.versao_a = versao_a
        self.versao_j = versao_j
        self.densidade = densidade

    # Positions 33-52 of the file and batch headers: the agreement.
    def convenio(self, linha):
        return [c(linha, 33, 52, "#EMPRESA_COD_IDENT_NO_BANCO", descr="Código do Convênio no Banco")]

    def conta_empresa(self, linha):
        return [
            c(linha, 53, 57, "#EMPRESA_AGENCIA_NRO", "N", descr="Agência Mantenedora da Conta"),
            c(linha, 58, 58, "#EMPRESA_AGENCIA_DIG", descr="DV da Agência"),
            c(linha, 59, 70, "#EMPRESA_CONTA_NRO", "N", descr="Número da Conta Corrente"),
            c(linha, 71, 71, "#EMPRESA_CONTA_DIG", descr="DV da Conta"),
        ]

    def header_arquivo(self):
        b = self.codigo
        return [
            c("0", 1, 3, b, descr="Código do Banco"),
            c("0", 4, 7, "0000", descr="Lote de Serviço"),
            c("0", 8, 8, "0", descr="Tipo de Registro"),
            c("0", 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição da Empresa"),
            c("0", 19, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        ] + self.convenio("0") + self.conta_empresa("0") + [
            c("0", 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
            c("0", 103, 132, self.nome, descr="Nome do Banco"),
            c("0", 143, 143, "1", descr="Código Remessa"),
            c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração do Arquivo"),
            c("0", 152, 157, "#ARQ_GRAVACAO_HORA", "H", descr="Hora de Geração do Arquivo"),
            c("0", 158, 163, "#ARQ_SEQUENCIA", "N", descr="Nº Sequencial do Arquivo"),
            c("0", 164, 166, self.versao_arquivo, descr="Nº da Versão do Layout"),
            c("0", 167, 171, self.densidade, descr="Densidade de Gravação"),
        ]

    def versao_lote(self, h):
        return c("1" + h, 14, 16, self.versao_a if h == "A" else self.versao_j, descr="Versão do Layout do Lote")

    def header_lote(self, h):
        """Batch header; h "A" for transfers, "J" for slips."""
        r = "1" + h
        cols = [
            c(r, 1, 3, self.codigo, descr="Código do Banco"),
            c(r, 4, 7, "#LOTE_CODIGO", "N", descr="Lote de Serviço"),
            c(r, 8, 8, "1", descr="Tipo de Registro"),
            c(r, 9, 9, "C", descr="Tipo da Operação"),
            c(r, 10, 11, "20", descr="Tipo do Serviço"),
            c(r, 12, 13, "#TITULO_PAGTO_MODALIDADE", "N", descr="Forma de Lançamento"),
            self.versao_lote(h),
            c(r, 18, 18, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição da Empresa"),
            c(r, 19, 32, "#EMPRESA_INSCRICAO", "N", descr="Inscrição da Empresa"),
        ] + self.convenio(r) + self.conta_empresa(r) + [
            c(r, 73, 102, "#EMPRESA_NOME", descr="Nome da Empresa"),
        ] + self.endereco_empresa(r)
        if h == "A":
            cols.append(c(r, 223, 224, "01", descr="Forma de Pagamento do Serviço"))
        return cols

    def endereco_empresa(self, r):
        return [
            c(r, 143, 172, "#EMPRESA_END", descr="Logradouro"),
            c(r, 173, 177, "#EMPRESA_END_NUMERO", "N", descr="Número"),
            c(r, 193, 212, "#EMPRESA_END_CIDADE", descr="Cidade"),
            c(r, 213, 220, "#EMPRESA_END_CEP", "N", descr="CEP"),
            c(r, 221, 222, "#EMPRESA_END_UF", descr="Estado"),
        ]

    def controle_detalhe(self, r, segmento):
        return [
            c(r, 1, 3, self.codigo, descr="Código do Banco"),
            c(r, 4, 7, "#LOTE_CODIGO", "N", descr="Lote de Serviço"),
            c(r, 8, 8, "3", descr="Tipo de Registro"),
            c(r, 9, 13, "#LOTE_SEQUENCIA_REG", "N", descr="Nº Sequencial no Lote"),
            c(r, 14, 14, segmento, descr="Código de Segmento"),
        ]

    def movimento(self, r):
        return [
            c(r, 15, 15, "#TITULO_MOVTO_TIPO", "N", descr="Tipo de Movimento"),
            c(r, 16, 17, "00", descr="Instrução p/ Movimento"),
        ]

    def segmento_a(self):
        r = "3A"
        return self.controle_detalhe(r, "A") + self.movimento(r) + [
            c(r, 18, 20, "#CODIGO_CAMARA_COMPENSACAO", descr="Câmara Centralizadora"),
            c(r, 21, 23, "#FOR_CTA_CORRENTE_BANCO", "N", descr="Código do Banco do Favorecido"),
        ] + self.conta_favorecido(r) + [
            c(r, 44, 73, "#FOR_NOME", descr="Nome do Favorecido"),
        ] + self.seu_numero_a(r) + [
            c(r, 94, 101, "#TITULO_PAGTO_DT_EFETIVACAO", "D", descr="Data do Pagamento"),
            c(r, 102, 104, self.moeda_a(), descr="Tipo da Moeda"),
            c(r, 105, 119, "0", "N", descr="Quantidade da Moeda"),
            c(r, 120, 134, "#TITULO_VALOR_PAGTO", "N", 2, descr="Valor do Pagamento"),
            c(r, 155, 162, "0", "N", descr="Data Real da Efetivação"),
            c(r, 163, 177, "0", "N", descr="Valor Real da Efetivação"),
        ] + self.final_a(r)

    def conta_favorecido(self, r):
        return [
            c(r, 24, 28, "#FOR_CTA_CORRENTE_AGENCIA", "N", descr="Agência do Favorecido"),
            c(r, 29, 29, "#FOR_CTA_CORRENTE_AGENCIA_DIG", descr="DV da Agência"),
            c(r, 30, 41, "#FOR_CTA_CORRENTE", "N", descr="Conta Corrente do Favorecido"),
            c(r, 42, 42, "#FOR_CTA_CORRENTE_DIG", descr="DV da Conta"),
        ]

    def seu_numero_a(self, r):
        return [c(r, 74, 93, "#TITULO_IDENTIFICADOR", "N", descr="Nº do Documento da Empresa")]

    def moeda_a(self):
        return "BRL"

    def final_a(self, r):
        return [
            c(r, 218, 219, "#TITULO_DOC_COMP_FINALIDADE", descr="Código Finalidade DOC"),
            c(r, 230, 230, "0", descr="Aviso ao Favorecido"),
        ]

    def segmento_b(self):
        r = "3B"
        return self.controle_detalhe(r, "B") + [
            c(r, 18, 18, "#FOR_INSCRICAO_TIPO", "N", descr="Tipo Inscrição Favorecido"),
            c(r, 19, 32, "#FOR_INSCRICAO", "N", descr="Inscrição do Favorecido"),
            c(r, 33, 62, "#FOR_END", descr="Logradouro do Favorecido"),
            c(r, 63, 67, "0", "N", descr="Número"),
            c(r, 98, 117, "#FOR_MUN", descr="Cidade do Favorecido"),
            # The first five digits and the suffix of the postal code: a code
            # typed without its hyphen keeps its first five here.
            c(r, 118, 122, "#FOR_CEP", descr="CEP do Favorecido"),
            c(r, 123, 125, "#FOR_CEP_SUFIXO", descr="Complemento do CEP"),
            c(r, 126, 127, "#FOR_UF", descr="Estado do Favorecido"),
        ] + self.final_b(r)

    def final_b(self, r):
        return [
            c(r, 128, 135, "#TITULO_VENCIMENTO", "D", descr="Data do Vencimento"),
            c(r, 136, 150, "#TITULO_VALOR", "N", 2, descr="Valor do Documento"),
            c(r, 151, 165, "0", "N", descr="Valor do Abatimento"),
            c(r, 166, 180, "#TITULO_DESCONTO", "N", 2, descr="Valor do Desconto"),
            c(r, 181, 195, "0", "N", descr="Valor da Mora"),
            c(r, 196, 210, "0", "N", descr="Valor da Multa"),
            c(r, 226, 226, "0", descr="Aviso ao Favorecido"),
            c(r, 227, 232, "0", "N", descr="Código UG Centralizadora"),
            c(r, 233, 240, "0", "N", descr="Código ISPB"),
        ]

    def segmento_j(self):
        r = "3J"
        return self.controle_detalhe(r, "J") + self.movimento(r) + [
            # The bar code: bank, currency, check digit, due-date factor,
            # value and free field.
            c(r, 18, 20, "#FOR_CTA_CORRENTE_BANCO", "N", descr="Código de Barras: Banco"),
            c(r, 21, 21, "#COD_BARRAS_MOEDA", "N", descr="Código de Barras: Moeda"),
            c(r, 22, 22, "#COD_BARRAS_DIGITO", "N", descr="Código de Barras: DV"),
            c(r, 23, 26, "#TITULO_FATOR_VENCIMENTO", "N", descr="Código de Barras: Fator"),
            c(r, 27, 36, "#COD_BARRAS_VALOR", "N", 2, descr="Código de Barras: Valor"),
            c(r, 37, 61, "#COD_BARRAS_CAMPO_LIVRE", descr="Código de Barras: Campo Livre"),
            c(r, 62, 91, "#FOR_NOME", descr="Nome do Beneficiário"),
            c(r, 92, 99, "#TITULO_VENCIMENTO", "D", descr="Data do Vencimento"),
            c(r, 100, 114, "#TITULO_VALOR", "N", 2, descr="Valor do Título"),
            c(r, 115, 129, "#TITULO_DESCONTO", "N", 2, descr="Valor do Desconto + Abatimento"),
            c(r, 130, 144, "0", "N", descr="Valor da Mora + Multa"),
            c(r, 145, 152, "#TITULO_PAGTO_DT_EFETIVACAO", "D", descr="Data do Pagamento"),
            c(r, 153, 167, "#TITULO_VALOR_PAGTO", "N", 2, descr="Valor do Pagamento"),
            c(r, 168, 182, "0", "N", descr="Quantidade da Moeda"),
            c(r, 183, 202, "#TITULO_IDENTIFICADOR", "N", descr="Nº do Documento da Empresa"),
        ] + self.final_j(r)

    def final_j(self, r):
        return [c(r, 223, 224, "09", descr="Código da Moeda")]

    def segmento_j52(self):
        r = "3J52"
        return self.controle_detalhe(r, "J") + self.movimento(r) + [
            c(r, 18, 19, "52", descr="Ident. Registro Opcional"),
            c(r, 20, 20, "#EMPRESA_INSCRICAO_TIPO", "N", descr="Tipo de Inscrição do Pagador"),
            c(r, 21, 35, "#EMPRESA_INSCRICAO", "N", descr="Inscrição do Pagador"),
            c(r, 36, 75, "#EMPRESA_NOME", descr="Nome do Pagador"),
            c(r, 76, 76, "#FOR_INSCRICAO_TIPO", "N", descr="Tipo Inscrição Beneficiário"),
            c(r, 77, 91, "#FOR_INSCRICAO", "N", descr="Inscrição do Beneficiário"),
            c(r, 92, 131, "#FOR_NOME", descr="Nome do Beneficiário"),
            c(r, 132, 132, "0", "N", descr="Tipo de Inscrição do Sacador"),
            c(r, 133, 147, "0", "N", descr="Inscrição do Sacador"),
        ]

    def trailer_lote(self, h):
        r = "5" + h
        return [
            c(r, 1, 3, self.codigo, descr="Código do Banco"),
            c(r, 4, 7, "#LOTE_CODIGO", "N", descr="Lote de Serviço"),
            c(r, 8, 8, "5", descr="Tipo de Registro"),
            c(r, 18, 23, "#LOTE_TITULOS_QTD_TOTAL", "N", descr="Quantidade de Registros"),
            c(r, 24, 41, "#LOTE_TITULOS_VALOR_TOTAL", "N", 2, descr="Somatória dos Valores"),
            c(r, 42, 59, "0", "N", descr="Somatória Quantidade Moedas"),
        ] + self.aviso_debito(r)

    def aviso_debito(self, r):
        return [c(r, 60, 65, "0", "N", descr="Número Aviso de Débito")]

    def trailer_arquivo(self):
        return [
            c("9", 1, 3, self.codigo, descr="Código do Banco"),
            c("9", 4, 7, "9999", descr="Lote de Serviço"),
            c("9", 8, 8, "9", descr="Tipo de Registro"),
            c("9", 18, 23, "#LOTE_QTD_TOTAL", "N", descr="Quantidade de Lotes"),
            c("9", 24, 29, "#ARQ_SEQUENCIA_REG", "N", descr="Quantidade de Registros"),
        ] + self.contas_conciliacao()

    def contas_conciliacao(self):
        return [c("9", 30, 35, "0", "N", descr="Qtde de Contas p/ Conc.")]

    def remessa(self):
        return (self.header_arquivo() + self.header_lote("A") + self.header_lote("J") + self.segmento_a()
                + self.segmento_b() + self.segmento_j() + self.segmento_j52() + self.trailer_lote("A")
                + self.trailer_lote("J") + self.trailer_arquivo())

    # -------------------------------------------------------------- return

    # Record names of the return: with FEBRABAN's recognition by type and
    # segment ("3A"), or, for the banks the reader recognises by segment
    # alone (033), the segment letter.
    def nome_retorno(self, segmento):
        return "3" + segmento

    def retorno(self):
        a = self.nome_retorno("A")
        j = self.nome_retorno("J")
        cols = [
            c("0", 8, 8, "#ARQ_CODE_LINE", descr="Tipo de Registro"),
            c("0", 19, 32, "#EMPRESA_INSCRICAO", descr="Inscrição da Empresa"),
            c("0", 53, 57, "#EMPRESA_AGENCIA_NRO", descr="Agência Mantenedora da Conta"),
            c("0", 59, 70, "#EMPRESA_CONTA_NRO", descr="Número da Conta Corrente"),
            c("0", 71, 71, "#EMPRESA_CONTA_DIG", descr="DV da Conta"),
            c("0", 144, 151, "#ARQ_GRAVACAO_DATA", "D", descr="Data de Geração do Arquivo"),
            c("0", 152, 157, "#ARQ_GRAVACAO_HORA", "H", descr="Hora de Geração do Arquivo"),
        ]
        cols += self.tipo_retorno(a, "A") + [
            c(a, 74, 93, "#TITULO_IDENTIFICADOR", "N", descr="Nº do Documento da Empresa"),
            c(a, 120, 134, "#TITULO_VALOR", "N", 2, descr="Valor do Pagamento"),
            c(a, 155, 162, "#TITULO_PAGTO_DT_EFETIVACAO", "D", descr="Data Real da Efetivação"),
            c(a, 163, 177, "#TITULO_VALOR_PAGTO", "N", 2, descr="Valor Real da Efetivação"),
        ] + self.ocorrencias(a)
        cols += self.tipo_retorno(j, "J") + [
            # 18-19 of a J-52 hold "52"; of a J, the first digits of the bar code.
            c(j, 18, 19, "#LOTE_REGISTRO_OPCIONAL", descr="Ident. Registro Opcional"),
            c(j, 100, 114, "#TITULO_VALOR", "N", 2, descr="Valor do Título"),
            c(j, 115, 129, "#TITULO_DESCONTO", "N", 2, descr="Valor do Desconto + Abatimento"),
            c(j, 130, 144, "#TITULO_VALOR_ACRESCIMO", "N", 2, descr="Valor da Mora + Multa"),
            c(j, 145, 152, "#TITULO_PAGTO_DT_EFETIVACAO", "D", descr="Data do Pagamento"),
            c(j, 153, 167, "#TITULO_VALOR_PAGTO", "N", 2, descr="Valor do Pagamento"),
            c(j, 183, 202, "#TITULO_IDENTIFICADOR", "N", descr="Nº do Documento da Empresa"),
        ] + self.ocorrencias(j)
        return cols

    def tipo_retorno(self, r, segmento):
        return [
            c(r, 8, 8, "#ARQ_CODE_LINE", descr="Tipo de Registro"),
            c(r, 14, 14, "#LOTE_SEGMENTO", descr="Código de Segmento"),
        ]

    def ocorrencias(self, r):
        return [c(r, 229 + 2 * i, 230 + 2 * i, "#OCORRENCIA%d" % i, descr="Ocorrência %d" % i) for i in range(1, 6)]


# Banco do Brasil: "Leiaute de Arquivo - Padrão CNAB 240 - Pagamentos" of
# the bank (FEBRABAN 240 with the BB particularities): the agreement is 9
# digits followed by the product code 0126 (pagamentos), positions 46-52 are
# the bank's own; file layout 085, batch layouts 044 (transfers) and 040
# (slips).
class BancoDoBrasil(Banco):
    manual = "Banco do Brasil: Leiaute de Arquivo Padrão CNAB 240 - Pagamentos (particularidades BB sobre o FEBRABAN 240)"

    def __init__(self):
        super().__init__(1, "BANCO DO BRASIL S.A.", "085", "044", "040")

    def convenio(self, linha):
        return [
            c(linha, 33, 41, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Nº do Convênio"),
            c(linha, 42, 45, "0126", descr="Código do Produto (Pagamento)"),
        ]


# Santander: "Layout de Arquivos Pagamentos - CNAB 240 - Santander"
# (FEBRABAN 240, file layout 060): the batch layout is 030 for slips and 031
# for transfers (#LOTE_VERSAO_FEBRABAN), the agreement 20 characters. The
# reader recognises its return records by the segment letter alone.
class Santander(Banco):
    manual = "Santander: Layout de Arquivos Pagamentos CNAB 240 (FEBRABAN 240, layout do arquivo 060)"

    def __init__(self):
        super().__init__(33, "BANCO SANTANDER", "060", "031", "030")

    def versao_lote(self, h):
        return c("1" + h, 14, 16, "#LOTE_VERSAO_FEBRABAN", descr="Versão do Layout do Lote")

    def nome_retorno(self, segmento):
        return segmento

    def tipo_retorno(self, r, segmento):
        return [c(r, 14, 14, "#ARQ_CODE_LINE", descr="Código de Segmento")]


# Caixa: "Leiaute de Arquivo CNAB 240 - Pagamento de Salários, Pagamento/
# Crédito a Fornecedor e Autopagamento", versão 032 micro (fev/2024): file
# layout 080 with density 01600 and batch layout 041; the agreement is 6
# digits followed by the transmission parameter and the environment ("P"
# production) in the file header, and by the commitment type (01 supplier
# payment), the commitment code and the transmission parameter in the batch
# header. Segment A carries the company's document number in 74-79 and the
# instalment fields 147-154.
class Caixa(Banco):
    manual = "Caixa: Leiaute CNAB 240 - Pagamento de Salários, Pagamento/Crédito a Fornecedor e Autopagamento, versão 032 micro, fev/2024"

    def __init__(self):
        super().__init__(104, "CAIXA", "080", "041", "041", "01600")

    def convenio(self, linha):
        cols = [c(linha, 33, 38, "#EMPRESA_COD_IDENT_NO_BANCO", "N", descr="Código do Convênio")]
        if linha == "0":
            cols += [
                c(linha, 39, 40, "#EMPRESA_PARAM_TRANSMISSAO", "N", descr="Parâmetro de Transmissão"),
                c(linha, 41, 41, "P", descr="Ambiente do Cliente"),
                c(linha, 46, 49, "0", "N", descr="Versão do Aplicativo"),
            ]
        else:
            cols += [
                c(linha, 39, 40, "01", descr="Tipo de Compromisso"),
                c(linha, 41, 44, "#EMPRESA_COD_COMPROMISSO", "N", descr="Código do Compromisso"),
                c(linha, 45, 46, "#EMPRESA_PARAM_TRANSMISSAO", "N", descr="Parâmetro de Transmissão"),
            ]
        return cols

    def header_arquivo(self):
        return super().header_arquivo() + [c("0", 226, 228, "000", descr="Uso Exclusivo das VANs")]

    def seu_numero_a(self, r):
        return [c(r, 74, 79, "#TITULO_IDENTIFICADOR", "N", descr="Nº do Documento da Empresa")]

    def segmento_a(self):
        return super().segmento_a() + [
            c("3A", 135, 143, "0", "N", descr="Nº do Documento do Banco"),
            c("3A", 147, 148, "01", descr="Quantidade de Parcelas"),
            c("3A", 149, 149, "N", descr="Indicador de Bloqueio"),
            c("3A", 150, 150, "1", descr="Forma de Parcelamento"),
            c("3A", 151, 152, "00", descr="Período ou Dia de Vencimento"),
            c("3A", 153, 154, "00", descr="Número da Parcela"),
        ]

    def final_b(self, r):
        # 226-240 are FEBRABAN's, in blanks.
        return [col for col in super().final_b(r) if col[1] < 226]

    def retorno(self):
        return [col if not (col[0] == "3A" and col[4] == "#TITULO_IDENTIFICADOR")
                else c("3A", 74, 79, "#TITULO_IDENTIFICADOR", "N", descr="Nº do Documento da Empresa")
                for col in super().retorno()]


# Bradesco: "Multipag Bradesco - Layout do Arquivo Remessa/Retorno CNAB 240"
# (4008.523.0687, FEBRABAN 240): file layout 089 with density 06250, batch
# layouts 045 (transfers) and 040 (slips), as the standard has them.
class Bradesco(Banco):
    manual = "Bradesco: Multipag - Layout do Arquivo Remessa/Retorno CNAB 240 (4008.523.0687)"

    def __init__(self):
        super().__init__(237, "BANCO BRADESCO S.A.", "089", "045", "040", "06250")


# Itaú: "SISPAG - Sistema de Contas a Pagar Itaú - Layout de Arquivos CNAB
# 240", layout 080: the file's layout number stands in 15-17 and the company
# is known by agency (54-57), account (66-70) and its check digit (72); the
# batch layouts are 040 (transfers) and 030 (slips); the movement type takes
# 15-17; the supplier's agency and account fill 24-43 with the check digit in
# 43; the currency is "REA"; segment A brings the supplier's registration in
# 204-217, segment B its postal code in 118-125.
class Itau(Banco):
    manual = "Itaú: SISPAG - Sistema de Contas a Pagar Itaú - Layout de Arquivos CNAB 240, layout 080"

    def __init__(self):
        super().__init__(341, "BANCO ITAU SA", "080", "040", "030")

    def header_arquivo(self):
        # No file sequence: 158-166 are zeros.
        cols = [col for col in super().header_arquivo() if col[1] not in (158, 164, 167)]
        return cols + [c("0", 15, 17, "080", descr="Layout do Arquivo"),
                       c("0", 158, 166, "0", "N", descr="Zeros"),
                       c("0", 167, 171, "0", "N", descr="Densidade de Gravação")]

    def convenio(self, linha):
        return []

    def conta_empresa(self, linha):
        return [
            c(linha, 53, 57, "#EMPRESA_AGENCIA_NRO", "N", descr="Agência Debitada"),
            c(linha, 59, 70, "#EMPRESA_CONTA_NRO", "N", descr="Conta Debitada"),
            c(linha, 72, 72, "#EMPRESA_CONTA_DIG", descr="DAC da Agência/Conta"),
        ]

    def header_lote(self, h):
        # The address of the company: CEP in 8 positions; no form of payment.
        return [col for col in super().header_lote(h) if col[1] != 223]

    def movimento(self, r):
        return [c(r, 15, 17, "#TITULO_MOVTO_TIPO", "N", descr="Tipo de Movimento")]

    def conta_favorecido(self, r):
        return [
            c(r, 24, 28, "#FOR_CTA_CORRENTE_AGENCIA", "N", descr="Agência do Favorecido"),
            c(r, 30, 41, "#FOR_CTA_CORRENTE", "N", descr="Conta do Favorecido"),
            c(r, 43, 43, "#FOR_CTA_CORRENTE_DIG", descr="DAC da Agência/Conta"),
        ]

    def moeda_a(self):
        return "REA"

    def final_a(self, r):
        return [
            c(r, 198, 203, "0", "N", descr="Nº do Documento"),
            c(r, 204, 217, "#FOR_INSCRICAO", "N", descr="Inscrição do Favorecido"),
            c(r, 218, 219, "#TITULO_DOC_COMP_FINALIDADE", descr="Finalidade DOC"),
            c(r, 230, 230, "0", descr="Aviso ao Favorecido"),
        ]

    def segmento_b(self):
        r = "3B"
        cols = [col for col in super().segmento_b() if col[1] < 128]
        return cols

    def final_b(self, r):
        return []

    def segmento_j(self):
        cols = [col for col in super().segmento_j() if col[1] != 223]
        return cols

    def aviso_debito(self, r):
        return []

    def contas_conciliacao(self):
        return []


BANCOS = [BancoDoBrasil(), Santander(), Caixa(), Bradesco(), Itau()]

# ------------------------------------------------------------------ code tables

TABELAS_REMESSA = [
    "#PROC_STYLE_FEBRABAN",
    "1 = Lotes do padrão FEBRABAN 240",
    "#LOTE_POR_MODALIDADE",
    "1 = Um lote por forma de lançamento",
    # Each transfer takes segments A and B (B carries the supplier's
    # registration and address); each slip J and J-52.
    "#MODO_PAGAMENTO",
    "01 = Crédito em Conta Corrente @PAG_DOCTEDCHQ",
    "03 = DOC/TED @PAG_DOC",
    "05 = Crédito em Conta Poupança @PAG_DOCTEDCHQ",
    "30 = Liquidação de Títulos do Próprio Banco @PAG_TITULOS_MESMO",
    "31 = Pagamento de Títulos de Outros Bancos @PAG_TITULOS_OUTRO",
    "41 = TED - Outra Titularidade @PAG_TED_OUTRO",
    "43 = TED - Mesma Titularidade @PAG_TED_MESMO",
    "#CODIGO_CAMARA_COMPENSACAO",
    "01 = 000",
    "03 = 700",
    "05 = 000",
    "41 = 018",
    "43 = 018",
    "#TITULO_MOVTO_TIPO",
    "0 = Inclusão @MOVTO_INCLUSAO",
    "5 = Alteração",
    "9 = Exclusão",
    "#LOTE_HEADER",
    "3A = A",
    "3B = A",
    "3J = J",
]

# Occurrences of the return (FEBRABAN 240 nota G059) and what each says of
# the payment.
OCORRENCIAS = [
    ("00", "Crédito ou Débito Efetivado", "@PAGAMENTO"),
    ("01", "Insuficiência de Fundos - Débito Não Efetuado", "@NAO_PAGO"),
    ("02", "Crédito ou Débito Cancelado pelo Pagador/Credor", "@NAO_PAGO"),
    ("03", "Débito Autorizado pela Agência - Efetuado", "@PAGAMENTO"),
    ("AA", "Controle Inválido", "@NAO_PERMITIDO"),
    ("AB", "Tipo de Operação Inválido", "@NAO_PERMITIDO"),
    ("AC", "Tipo de Serviço Inválido", "@NAO_PERMITIDO"),
    ("AD", "Forma de Lançamento Inválida", "@NAO_PERMITIDO"),
    ("AE", "Tipo/Número de Inscrição Inválido", "@NAO_PERMITIDO"),
    ("AF", "Código de Convênio Inválido", "@NAO_PERMITIDO"),
    ("AG", "Agência/Conta Corrente/DV Inválido", "@NAO_PERMITIDO"),
    ("AH", "Nº Sequencial do Registro no Lote Inválido", "@NAO_PERMITIDO"),
    ("AI", "Código de Segmento de Detalhe Inválido", "@NAO_PERMITIDO"),
    ("AJ", "Tipo de Movimento Inválido", "@NAO_PERMITIDO"),
    ("AK", "Código da Câmara de Compensação do Favorecido Inválido", "@NAO_PERMITIDO"),
    ("AL", "Código do Banco Favorecido Inválido", "@NAO_PERMITIDO"),
    ("AM", "Agência Mantenedora da Conta do Favorecido Inválida", "@NAO_PERMITIDO"),
    ("AN", "Conta Corrente/DV do Favorecido Inválido", "@NAO_PERMITIDO"),
    ("AO", "Nome do Favorecido Não Informado", "@NAO_PERMITIDO"),
    ("AP", "Data Lançamento Inválido", "@NAO_PERMITIDO"),
    ("AQ", "Tipo/Quantidade da Moeda Inválido", "@NAO_PERMITIDO"),
    ("AR", "Valor do Lançamento Inválido", "@NAO_PERMITIDO"),
    ("BD", "Pagamento Agendado", "@CONFIRMACAO"),
    ("BE", "Pagamento Agendado com Forma Alterada para OP", "@CONFIRMACAO"),
    ("HA", "Lote Não Aceito", "@NAO_PERMITIDO"),
    ("HF", "Conta Corrente da Empresa com Saldo Insuficiente", "@NAO_PAGO"),
    ("TA", "Lote Não Aceito - Totais do Lote com Diferença", "@NAO_PERMITIDO"),
    ("ZA", "Agência/Conta do Favorecido Substituída", "@ALERTA"),
]


FEBRABAN = "FEBRABAN: Layout Padrão de Arquivos CNAB 240 posições, versão 10.11"


def comentario(banco):
    """The manuals the layout follows, as the code tables' comment lines."""
    return f"// {banco.manual}\r\n// {FEBRABAN}\r\n"


def tabelas_retorno():
    linhas = ["#OCORRENCIA1"]
    for codigo, texto, regra in OCORRENCIAS:
        linhas.append(f"{codigo} = {texto} {regra}")
    for i in range(2, 6):
        linhas.append(f"#OCORRENCIA{i}=#OCORRENCIA1")
    return "\r\n".join(linhas) + "\r\n"


LINHAS_REMESSA = ("0 - Header de Arquivo\r\n1A - Header de Lote (transferências)\r\n"
                  "1J - Header de Lote (títulos)\r\n3A - Segmento A\r\n3B - Segmento B\r\n3J - Segmento J\r\n"
                  "3J52 - Segmento J-52\r\n5A - Trailer de Lote (transferências)\r\n5J - Trailer de Lote (títulos)\r\n"
                  "9 - Trailer de Arquivo\r\n")


def linhas_retorno(banco):
    a, j = banco.nome_retorno("A"), banco.nome_retorno("J")
    return f"0 - Header de Arquivo\r\n{a} - Segmento A\r\n{j} - Segmento J\r\n"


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


def definicao(chave, banco, objetivo, descricao, versao, cols, tabelas, linhas):
    confere(chave, cols)
    info = pacote(INFO, [[
        ("Descricao", descricao), ("Versao", versao), ("dtConfeccao", DATA.replace("-", "") + "T00:00:00000"),
        ("FK_EDITipo", 4), ("Objetivo", objetivo), ("IDForCliInfo", banco), ("TamLinha", 240),
        ("FormatoNomArq", "PGDDMMSS"), ("FormatoHora", "HHMMSS"), ("SeparadorDecimal", "N"),
        ("ZerosEsquerda", "1"), ("ExtArq", "REM" if objetivo == "E" else "RET"), ("FormatoData", "DDMMAAAA"),
        ("Linhas", linhas), ("Tabelas", tabelas)]])
    filas = []
    for linha, ini, fim, fmt, conteudo, dec, descr in sorted(cols, key=lambda x: (x[0], x[1])):
        filas.append([("Linha", linha), ("Descricao", descr[:30]), ("Inicio", ini), ("Fim", fim),
                      ("Tamanho", fim - ini + 1), ("Formato", fmt), ("Conteudo", conteudo), ("Decimal", dec)])
    return ("[#START_INFOGERAL#]" + info + "[#END_INFOGERAL#][#START_LINE#]" + pacote(COLUNAS, filas)
            + "[#END_LINE#]")


# (key, bank, purpose, description, version)
def layouts():
    versoes = {1: "PAGTO BB", 33: "060", 104: "032 MICRO", 237: "089", 341: "SISPAG 080"}
    nomes = {1: "BB", 33: "SANTANDER", 104: "CAIXA", 237: "BRADESCO MULTIPAG", 341: "ITAU SISPAG"}
    saida = []
    chave = 9671
    for b in BANCOS:
        saida.append((chave, b, "E", f"{nomes[b.numero]} PAGFOR 240 REMESSA", versoes[b.numero], b.remessa(),
                      comentario(b) + "\r\n".join(TABELAS_REMESSA) + "\r\n", LINHAS_REMESSA))
        saida.append((chave + 1, b, "R", f"{nomes[b.numero]} PAGFOR 240 RETORNO", versoes[b.numero], b.retorno(),
                      comentario(b) + tabelas_retorno(), linhas_retorno(b)))
        chave += 2
    return saida


def main():
    out = sys.stdout
    out.write("""-- The supplier-payment layouts (FEBRABAN CNAB 240, segments A, B, J and
-- J-52) of Banco do Brasil (001), Santander (033), Caixa (104), Bradesco
-- (237) and Itaú (341), remittance and return, so that a new company sends
-- its first payment file without designing one. Written by
-- scripts/pagforlayouts.py (which names each bank's manual and version):
-- change the layouts there and write this file again. A key a user already
-- took for a layout of his own is left to him.
--
-- The values each company types in its PagFor profile besides those the
-- bank-file macros had: its address for the batch header, and Caixa's
-- commitment code and transmission parameter.
""")
    macros = [
        ("#EMPRESA_END", "Logradouro da empresa"),
        ("#EMPRESA_END_NUMERO", "Número do endereço da empresa"),
        ("#EMPRESA_END_CIDADE", "Cidade da empresa"),
        ("#EMPRESA_END_CEP", "CEP da empresa (só dígitos)"),
        ("#EMPRESA_END_UF", "UF da empresa"),
        ("#EMPRESA_COD_COMPROMISSO", "Código do compromisso (Caixa)"),
        ("#EMPRESA_PARAM_TRANSMISSAO", "Parâmetro de transmissão (Caixa)"),
    ]
    for macro, descr in macros:
        out.write(f"""
INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG)
SELECT 4, '{macro}', {sql_texto(descr)}, 'I' FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM ALLEDIMACRO WHERE FK_EDITIPO = 4 AND MACRO = '{macro}');
""")
    for chave, banco, objetivo, descricao, versao, cols, tabelas, linhas in layouts():
        texto = definicao(chave, banco.numero, objetivo, descricao, versao, cols, tabelas, linhas)
        out.write(f"""
INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, VERSAO, DTCONFECCAO, OBJETIVO, FK_EDITIPO, IDFORCLIINFO, EDILAYOUT)
SELECT {chave}, {sql_texto(descricao)}, {sql_texto(versao)}, DATE '{DATA}', '{objetivo}', 4, {banco.numero},
{sql_blob(texto)}
FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = {chave});
""")


if __name__ == "__main__":
    main()
