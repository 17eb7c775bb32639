#!/usr/bin/env python3
"""The bank-file layouts the program ships, written as base rows of ALLEDILAYOUT.

Each layout below is the bank's published record layout, column by column
(start, end, type, content, decimals), with the manual and its version named in
the layout's description and in its code tables. This script turns them into
the definition text the layout editor stores (the general information and the
columns as data packets between their markers). db/9600_bankfiles_layouts_
cnab400.sql holds them as first shipped and is never written again (databases
have applied it); a layout changed here since is written, with its update of a
database that still holds the shipped text, into
db/9680_bankfiles_layouts_cnab400_corrections.sql. Change a layout here and run:

    python3 scripts/layouts_bancarios.py

Columns: type "C" text (left, blanks), "N" number (right, zeros; decimals
implied), "D" date in the layout's date format; a content beginning with "#" is
a macro the program fills, anything else is written as it stands.
"""
import os
import re
import sys
from xml.sax.saxutils import quoteattr

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.dirname(AQUI)


def col(linha, ini, fim, fmt, conteudo, dec=0, descr=""):
    return (linha, ini, fim, fmt, conteudo, dec, descr or conteudo)


def brancos(linha, ini, fim):
    return col(linha, ini, fim, "C", "", 0, "Brancos")


def zeros(linha, ini, fim):
    return col(linha, ini, fim, "N", "0", 0, "Zeros")


def seq(linha):
    return col(linha, 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro")


def trailer_simples(linha="9"):
    return [col(linha, 1, 1, "N", "9", 0, "Identificação do registro"), brancos(linha, 2, 394), seq(linha)]


# --------------------------------------------------------------------------
# Code tables shared by the returns: the header's bank identifies the file.

def origem(banco, nome):
    return "#PROC_COD_ORIGEM\r\n%s = %s\r\n" % (banco, nome)


# ========================================================================== 237
BRADESCO_MANUAL = ("// Bradesco: Manual de Procedimentos nº 4008.524.0121, versão 08 (11/09/2013), "
                   "Cobrança Bradesco, troca de arquivos CNAB 400\r\n")

BRADESCO_REMESSA = [
    col("0", 1, 1, "N", "0", 0, "Identificação do registro"),
    col("0", 2, 2, "N", "1", 0, "Identificação do arquivo"),
    col("0", 3, 9, "C", "REMESSA", 0, "Literal remessa"),
    col("0", 10, 11, "N", "1", 0, "Código de serviço"),
    col("0", 12, 26, "C", "COBRANCA", 0, "Literal serviço"),
    col("0", 27, 46, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Código da empresa"),
    col("0", 47, 76, "C", "#EMPRESA_NOME", 0, "Nome da empresa"),
    col("0", 77, 79, "N", "237", 0, "Número do banco"),
    col("0", 80, 94, "C", "BRADESCO", 0, "Nome do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data da gravação"),
    brancos("0", 101, 108),
    col("0", 109, 110, "C", "MX", 0, "Identificação do sistema"),
    col("0", 111, 117, "N", "#ARQ_SEQUENCIA", 0, "Sequencial de remessa"),
    brancos("0", 118, 394),
    seq("0"),

    col("1", 1, 1, "N", "1", 0, "Identificação do registro"),
    zeros("1", 2, 6), brancos("1", 7, 7), zeros("1", 8, 12), zeros("1", 13, 19), brancos("1", 20, 20),
    col("1", 21, 21, "N", "0", 0, "Zero"),
    col("1", 22, 24, "N", "#CARTEIRA", 0, "Carteira"),
    col("1", 25, 29, "N", "#EMPRESA_AGENCIA", 0, "Agência sem dígito"),
    col("1", 30, 36, "N", "#EMPRESA_CTA_CORRENTE", 0, "Conta corrente"),
    col("1", 37, 37, "C", "#EMPRESA_CONTA_DIG", 0, "Dígito da conta"),
    col("1", 38, 62, "N", "#TITULO_IDENTIFICADOR", 0, "Nº controle do participante"),
    zeros("1", 63, 65),
    col("1", 66, 66, "N", "0", 0, "Campo de multa"),
    zeros("1", 67, 70),
    col("1", 71, 81, "N", "#TITULO_NOSSONUMERO", 0, "Nosso número"),
    col("1", 82, 82, "C", "#TITULO_DIGITONOSSONUM_BRADESCO", 0, "Dígito do nosso número"),
    zeros("1", 83, 92),
    col("1", 93, 93, "N", "2", 0, "Condição de emissão"),
    col("1", 94, 94, "C", "N", 0, "Débito automático"),
    brancos("1", 95, 104),
    brancos("1", 105, 105),
    col("1", 106, 106, "N", "2", 0, "Aviso de débito automático"),
    brancos("1", 107, 108),
    col("1", 109, 110, "N", "#TITULO_OCORRENCIA", 0, "Identificação da ocorrência"),
    col("1", 111, 120, "C", "#TITULO_NUMERO_DOC", 0, "Número do documento"),
    col("1", 121, 126, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 127, 139, "N", "#TITULO_VALOR", 2, "Valor do título"),
    zeros("1", 140, 142), zeros("1", 143, 147),
    col("1", 148, 149, "N", "1", 0, "Espécie: duplicata"),
    col("1", 150, 150, "C", "N", 0, "Aceite"),
    col("1", 151, 156, "D", "#TITULO_EMISSAO", 0, "Data de emissão"),
    col("1", 157, 158, "N", "#TITULO_INSTRUCAO_1", 0, "1ª instrução"),
    col("1", 159, 160, "N", "#TITULO_INSTRUCAO_2", 0, "2ª instrução"),
    col("1", 161, 173, "N", "#TITULO_MORA_DIA_ATRASO", 2, "Valor por dia de atraso"),
    col("1", 174, 179, "D", "#TITULO_DESCONTO_DATA_LIMITE", 0, "Data limite do desconto"),
    col("1", 180, 192, "N", "#TITULO_DESCONTO", 2, "Valor do desconto"),
    zeros("1", 193, 205),
    col("1", 206, 218, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 219, 220, "N", "#SACADO_INSCRICAO_TIPO", 0, "Tipo de inscrição do pagador"),
    col("1", 221, 234, "N", "#SACADO_INSCRICAO", 0, "Inscrição do pagador"),
    col("1", 235, 274, "C", "#SACADO_NOME", 0, "Nome do pagador"),
    col("1", 275, 314, "C", "#SACADO_END_COMPLETO", 0, "Endereço do pagador"),
    brancos("1", 315, 326),
    col("1", 327, 331, "N", "#SACADO_END_CEP", 0, "CEP"),
    col("1", 332, 334, "N", "#SACADO_END_CEP_SUFIXO", 0, "Sufixo do CEP"),
    brancos("1", 335, 394),
    seq("1"),
] + trailer_simples()

BRADESCO_RETORNO = [
    col("0", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("0", 2, 2, "N", "2", 0, "Identificação do arquivo"),
    col("0", 27, 46, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Código da empresa"),
    col("0", 77, 79, "C", "#PROC_COD_ORIGEM", 0, "Número do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data da gravação"),
    col("0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro"),

    col("1", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("1", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0, "Nº controle do participante"),
    col("1", 71, 82, "C", "#TITULO_NUMERO_NO_BANCO", 0, "Nosso número"),
    col("1", 109, 110, "C", "#TITULO_OCORRENCIA", 0, "Identificação da ocorrência"),
    col("1", 111, 116, "D", "#TITULO_DATA_BAIXA", 0, "Data da ocorrência"),
    col("1", 147, 152, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 153, 165, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 176, 188, "N", "#TITULO_TARIFA_COBRANCA", 2, "Despesas de cobrança"),
    col("1", 228, 240, "N", "#TITULO_ABATIMENTO", 2, "Abatimento concedido"),
    col("1", 241, 253, "N", "#TITULO_DESCONTO", 2, "Desconto concedido"),
    col("1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2, "Valor pago"),
    col("1", 267, 279, "N", "#TITULO_JUROS_MORA", 2, "Juros de mora"),
    col("1", 280, 292, "N", "#TITULO_OUTROS_CREDITOS", 2, "Outros créditos"),
    col("1", 296, 301, "D", "#TITULO_DATA_CREDITO", 0, "Data do crédito"),
    col("1", 319, 320, "C", "#TITULO_MOTIVO_REJEICAO_1", 0, "Motivo da ocorrência 1"),
    col("1", 321, 322, "C", "#TITULO_MOTIVO_REJEICAO_2", 0, "Motivo da ocorrência 2"),
    col("1", 323, 324, "C", "#TITULO_MOTIVO_REJEICAO_3", 0, "Motivo da ocorrência 3"),
    col("1", 325, 326, "C", "#TITULO_MOTIVO_REJEICAO_4", 0, "Motivo da ocorrência 4"),
    col("1", 327, 328, "C", "#TITULO_MOTIVO_REJEICAO_5", 0, "Motivo da ocorrência 5"),
    col("1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro"),

    col("9", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro"),
]

BRADESCO_TABELAS = BRADESCO_MANUAL + origem("237", "Bradesco") + """#TITULO_OCORRENCIA
02 = Entrada Confirmada @CONFIRMACAO
03 = Entrada Rejeitada @NAO_PERMITIDO
06 = Liquidação normal @RECEBIMENTO
09 = Baixado Automaticamente via Arquivo @CANCELAMENTO
10 = Baixado conforme instruções da Agência @CANCELAMENTO
11 = Em Ser - Arquivo de Títulos pendentes
12 = Abatimento Concedido
13 = Abatimento Cancelado
14 = Vencimento Alterado
15 = Liquidação em Cartório @RECEBIMENTO
17 = Liquidação após baixa ou Título não registrado @RECEBIMENTO
19 = Confirmação Receb. Inst. de Protesto
23 = Entrada do Título em Cartório
24 = Entrada rejeitada por CEP Irregular @NAO_PERMITIDO
28 = Débito de tarifas/custas
32 = Instrução Rejeitada @ALERTA
#TITULO_MOTIVO_REJEICAO
02 = Código do registro detalhe inválido
03 = Código da ocorrência inválida
04 = Código de ocorrência não permitida para a carteira
05 = Código de ocorrência não numérico
07 = Agência/conta/Digito - Inválido
08 = Nosso número inválido
09 = Nosso número duplicado
10 = Carteira inválida
16 = Data de vencimento inválida
18 = Vencimento fora do prazo de operação
20 = Valor do Título inválido
21 = Espécie do Título inválida
22 = Espécie não permitida para a carteira
24 = Data de emissão inválida
38 = Prazo para protesto inválido
45 = Nome do Pagador não informado
46 = Tipo/número de inscrição do Pagador inválidos
47 = Endereço do Pagador não informado
48 = CEP Inválido
"""

# ========================================================================== 341
ITAU_MANUAL = ("// Itaú: Cobrança Bancária, Intercâmbio Eletrônico de Arquivos, Layout de Arquivos "
               "CNAB 400, Fevereiro 2016\r\n")

ITAU_REMESSA = [
    col("0", 1, 1, "N", "0", 0, "Tipo de registro"),
    col("0", 2, 2, "N", "1", 0, "Operação"),
    col("0", 3, 9, "C", "REMESSA", 0, "Literal de remessa"),
    col("0", 10, 11, "N", "1", 0, "Código do serviço"),
    col("0", 12, 26, "C", "COBRANCA", 0, "Literal de serviço"),
    col("0", 27, 30, "N", "#EMPRESA_AGENCIA", 0, "Agência"),
    zeros("0", 31, 32),
    col("0", 33, 37, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Conta"),
    col("0", 38, 38, "C", "#EMPRESA_CONTA_DIG", 0, "DAC da conta"),
    brancos("0", 39, 46),
    col("0", 47, 76, "C", "#EMPRESA_NOME", 0, "Nome da empresa"),
    col("0", 77, 79, "N", "341", 0, "Código do banco"),
    col("0", 80, 94, "C", "BANCO ITAU SA", 0, "Nome do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data de geração"),
    brancos("0", 101, 394),
    seq("0"),

    col("1", 1, 1, "N", "1", 0, "Tipo de registro"),
    col("1", 2, 3, "N", "#EMPRESA_INSCRICAO_TIPO", 0, "Código de inscrição"),
    col("1", 4, 17, "N", "#EMPRESA_INSCRICAO", 0, "Número de inscrição"),
    col("1", 18, 21, "N", "#EMPRESA_AGENCIA", 0, "Agência"),
    zeros("1", 22, 23),
    col("1", 24, 28, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Conta"),
    col("1", 29, 29, "C", "#EMPRESA_CONTA_DIG", 0, "DAC da conta"),
    brancos("1", 30, 33),
    zeros("1", 34, 37),
    col("1", 38, 62, "N", "#TITULO_IDENTIFICADOR", 0, "Uso da empresa"),
    col("1", 63, 70, "N", "#TITULO_NOSSONUMERO", 0, "Nosso número"),
    zeros("1", 71, 83),
    col("1", 84, 86, "N", "#CARTEIRA", 0, "Número da carteira"),
    brancos("1", 87, 107),
    col("1", 108, 108, "C", "I", 0, "Código da carteira"),
    col("1", 109, 110, "N", "#TITULO_OCORRENCIA", 0, "Código de ocorrência"),
    col("1", 111, 120, "C", "#TITULO_NUMERO_DOC", 0, "Nº do documento"),
    col("1", 121, 126, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 127, 139, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 140, 142, "N", "341", 0, "Código do banco"),
    zeros("1", 143, 147),
    col("1", 148, 149, "N", "1", 0, "Espécie: duplicata mercantil"),
    col("1", 150, 150, "C", "N", 0, "Aceite"),
    col("1", 151, 156, "D", "#TITULO_EMISSAO", 0, "Data de emissão"),
    col("1", 157, 158, "N", "#TITULO_INSTRUCAO_1", 0, "Instrução 1"),
    col("1", 159, 160, "N", "#TITULO_INSTRUCAO_2", 0, "Instrução 2"),
    col("1", 161, 173, "N", "#TITULO_MORA_DIA_ATRASO", 2, "Juros de 1 dia"),
    col("1", 174, 179, "D", "#TITULO_DESCONTO_DATA_LIMITE", 0, "Desconto até"),
    col("1", 180, 192, "N", "#TITULO_DESCONTO", 2, "Valor do desconto"),
    zeros("1", 193, 205),
    col("1", 206, 218, "N", "#TITULO_ABATIMENTO", 2, "Abatimento"),
    col("1", 219, 220, "N", "#SACADO_INSCRICAO_TIPO", 0, "Código de inscrição do pagador"),
    col("1", 221, 234, "N", "#SACADO_INSCRICAO", 0, "Número de inscrição do pagador"),
    col("1", 235, 264, "C", "#SACADO_NOME", 0, "Nome do pagador"),
    brancos("1", 265, 274),
    col("1", 275, 314, "C", "#SACADO_END_COMPLETO", 0, "Logradouro"),
    col("1", 315, 326, "C", "#SACADO_END_BAIRRO", 0, "Bairro"),
    col("1", 327, 334, "N", "#SACADO_END_CEP_COMPLETO", 0, "CEP"),
    col("1", 335, 349, "C", "#SACADO_END_CIDADE", 0, "Cidade"),
    col("1", 350, 351, "C", "#SACADO_END_ESTADO", 0, "Estado"),
    brancos("1", 352, 381),
    brancos("1", 382, 385),
    col("1", 386, 391, "D", "#TITULO_MORA_DATA_INICIO", 0, "Data de mora"),
    zeros("1", 392, 393),
    brancos("1", 394, 394),
    seq("1"),
] + trailer_simples()

ITAU_RETORNO = [
    col("0", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Tipo de registro"),
    col("0", 2, 2, "N", "2", 0, "Código de retorno"),
    col("0", 33, 37, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Conta"),
    col("0", 77, 79, "C", "#PROC_COD_ORIGEM", 0, "Código do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data de geração"),
    col("0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),

    col("1", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Tipo de registro"),
    col("1", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0, "Uso da empresa"),
    col("1", 63, 70, "C", "#TITULO_NUMERO_NO_BANCO", 0, "Nosso número"),
    col("1", 109, 110, "C", "#TITULO_OCORRENCIA", 0, "Código de ocorrência"),
    col("1", 111, 116, "D", "#TITULO_DATA_BAIXA", 0, "Data de ocorrência"),
    col("1", 147, 152, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 153, 165, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 176, 188, "N", "#TITULO_TARIFA_COBRANCA", 2, "Tarifa de cobrança"),
    col("1", 228, 240, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 241, 253, "N", "#TITULO_DESCONTO", 2, "Descontos"),
    col("1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2, "Valor principal"),
    col("1", 267, 279, "N", "#TITULO_JUROS_MORA", 2, "Juros de mora/multa"),
    col("1", 280, 292, "N", "#TITULO_OUTROS_CREDITOS", 2, "Outros créditos"),
    col("1", 296, 301, "D", "#TITULO_DATA_CREDITO", 0, "Data de crédito"),
    col("1", 378, 379, "C", "#TITULO_MOTIVO_REJEICAO_1", 0, "Erros/mensagens 1"),
    col("1", 380, 381, "C", "#TITULO_MOTIVO_REJEICAO_2", 0, "Erros/mensagens 2"),
    col("1", 382, 383, "C", "#TITULO_MOTIVO_REJEICAO_3", 0, "Erros/mensagens 3"),
    col("1", 384, 385, "C", "#TITULO_MOTIVO_REJEICAO_4", 0, "Erros/mensagens 4"),
    col("1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),

    col("9", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Tipo de registro"),
    col("9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),
]

ITAU_TABELAS = ITAU_MANUAL + origem("341", "Itaú") + """#TITULO_OCORRENCIA
02 = Entrada confirmada @CONFIRMACAO
03 = Entrada rejeitada @NAO_PERMITIDO
04 = Alteração de dados - nova entrada ou alteração/exclusão de dados acatada
05 = Alteração de dados - baixa
06 = Liquidação normal @RECEBIMENTO
07 = Liquidação parcial @RECEBIMENTO
08 = Liquidação em cartório @RECEBIMENTO
09 = Baixa simples @CANCELAMENTO
10 = Baixa por ter sido liquidado @CANCELAMENTO
11 = Em ser
12 = Abatimento concedido
13 = Abatimento cancelado
14 = Vencimento alterado
15 = Baixas rejeitadas @ALERTA
16 = Instruções rejeitadas @ALERTA
17 = Alteração/exclusão de dados rejeitados @ALERTA
19 = Confirma recebimento de instrução de protesto
20 = Confirma recebimento de instrução de sustação de protesto
32 = Baixa por ter sido protestado @CANCELAMENTO
#TITULO_MOTIVO_REJEICAO
03 = AG. COBRADORA - não foi possível atribuir a agência pelo CEP ou CEP inválido
04 = ESTADO - sigla do estado inválida
05 = DATA VENCIMENTO - prazo da operação menor que prazo mínimo ou maior que o máximo
07 = VALOR DO TÍTULO - valor do título maior que 10.000.000,00
08 = NOME DO PAGADOR - não informado ou deslocado
09 = AGENCIA/CONTA - agência encerrada
10 = LOGRADOURO - não informado ou deslocado
11 = CEP - CEP não numérico ou CEP inválido
13 = ESTADO/CEP - CEP incompatível com a sigla do estado
14 = NOSSO NÚMERO - nosso número já registrado no cadastro do banco ou fora da faixa
15 = NOSSO NÚMERO - nosso número em duplicidade no mesmo movimento
18 = DATA DE ENTRADA - data de entrada inválida para operar com esta carteira
19 = OCORRÊNCIA - ocorrência inválida
21 = AG. COBRADORA - carteira não aceita depositária correspondente
22 = CARTEIRA - carteira não permitida
26 = CNPJ/CPF - CNPJ/CPF do pagador inválido
42 = CÓDIGO INSCRIÇÃO - código de inscrição inválido
"""

# ========================================================================== 033
SANTANDER_MANUAL = ("// Santander: Produto Recebimentos, CNAB 400 posições, Santander Banespa (033-7), "
                    "versão 2.0, outubro/2009\r\n")

SANTANDER_REMESSA = [
    col("0", 1, 1, "N", "0", 0, "Código do registro"),
    col("0", 2, 2, "N", "1", 0, "Código da remessa"),
    col("0", 3, 9, "C", "REMESSA", 0, "Literal de transmissão"),
    col("0", 10, 11, "N", "1", 0, "Código do serviço"),
    col("0", 12, 26, "C", "COBRANCA", 0, "Literal de serviço"),
    # The bank hands out all twenty digits; as text they are written as typed.
    col("0", 27, 46, "C", "#EMPRESA_COD_TRANSMISSAO", 0, "Código de transmissão"),
    col("0", 47, 76, "C", "#EMPRESA_NOME", 0, "Nome do beneficiário"),
    col("0", 77, 79, "N", "33", 0, "Código do banco"),
    col("0", 80, 94, "C", "SANTANDER", 0, "Nome do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data de gravação"),
    zeros("0", 101, 116),
    brancos("0", 117, 391),
    zeros("0", 392, 394),
    seq("0"),

    col("1", 1, 1, "N", "1", 0, "Código do registro"),
    col("1", 2, 3, "N", "#EMPRESA_INSCRICAO_TIPO", 0, "Tipo de inscrição"),
    col("1", 4, 17, "N", "#EMPRESA_INSCRICAO", 0, "CNPJ ou CPF do beneficiário"),
    col("1", 18, 21, "N", "#EMPRESA_AGENCIA", 0, "Código da agência"),
    col("1", 22, 29, "N", "#EMPRESA_CTA_CORRENTE", 0, "Conta movimento"),
    col("1", 30, 37, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Conta cobrança"),
    col("1", 38, 62, "N", "#TITULO_IDENTIFICADOR", 0, "Nº de controle do participante"),
    col("1", 63, 69, "N", "#TITULO_NOSSONUMEROSANTANDER", 0, "Nosso número"),
    col("1", 70, 70, "N", "#TITULO_DIGITONOSSONUMEROSANTANDER", 0, "Dígito do nosso número"),
    zeros("1", 71, 76),
    brancos("1", 77, 77),
    col("1", 78, 78, "N", "0", 0, "Informação de multa"),
    zeros("1", 79, 82),
    zeros("1", 83, 84),
    zeros("1", 85, 97),
    brancos("1", 98, 101),
    zeros("1", 102, 107),
    col("1", 108, 108, "N", "#CARTEIRA", 0, "Código da carteira"),
    col("1", 109, 110, "N", "#TITULO_OCORRENCIA", 0, "Código da ocorrência"),
    col("1", 111, 120, "C", "#TITULO_NUMERO_DOC", 0, "Seu número"),
    col("1", 121, 126, "D", "#TITULO_VENCIMENTO", 0, "Data de vencimento"),
    col("1", 127, 139, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 140, 142, "N", "33", 0, "Número do banco"),
    zeros("1", 143, 147),
    col("1", 148, 149, "N", "1", 0, "Espécie: duplicata"),
    col("1", 150, 150, "C", "N", 0, "Tipo de aceite"),
    col("1", 151, 156, "D", "#TITULO_EMISSAO", 0, "Data de emissão"),
    col("1", 157, 158, "N", "#TITULO_INSTRUCAO_1", 0, "Primeira instrução"),
    col("1", 159, 160, "N", "#TITULO_INSTRUCAO_2", 0, "Segunda instrução"),
    col("1", 161, 173, "N", "#TITULO_MORA_DIA_ATRASO", 2, "Valor de mora por dia"),
    col("1", 174, 179, "D", "#TITULO_DESCONTO_DATA_LIMITE", 0, "Data limite de desconto"),
    col("1", 180, 192, "N", "#TITULO_DESCONTO", 2, "Valor de desconto"),
    zeros("1", 193, 205),
    col("1", 206, 218, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 219, 220, "N", "#SACADO_INSCRICAO_TIPO", 0, "Tipo de inscrição do pagador"),
    col("1", 221, 234, "N", "#SACADO_INSCRICAO", 0, "CNPJ ou CPF do pagador"),
    col("1", 235, 274, "C", "#SACADO_NOME", 0, "Nome do pagador"),
    col("1", 275, 314, "C", "#SACADO_END_COMPLETO", 0, "Endereço do pagador"),
    col("1", 315, 326, "C", "#SACADO_END_BAIRRO", 0, "Bairro do pagador"),
    col("1", 327, 331, "N", "#SACADO_END_CEP", 0, "CEP do pagador"),
    col("1", 332, 334, "N", "#SACADO_END_CEP_SUFIXO", 0, "Complemento do CEP"),
    col("1", 335, 349, "C", "#SACADO_END_CIDADE", 0, "Município do pagador"),
    col("1", 350, 351, "C", "#SACADO_END_ESTADO", 0, "UF do pagador"),
    brancos("1", 352, 381),
    brancos("1", 382, 382),
    col("1", 383, 383, "C", "I", 0, "Identificador do complemento"),
    # The complement of the account: its last digit and its check digit,
    # for an account of nine digits that 22-29 cannot hold whole.
    col("1", 384, 385, "N", "#EMPRESA_CONTA_COMPLEMENTO", 0, "Complemento da conta"),
    brancos("1", 386, 391),
    zeros("1", 392, 393),
    brancos("1", 394, 394),
    seq("1"),

    col("9", 1, 1, "N", "9", 0, "Código do registro"),
    col("9", 2, 7, "N", "#ARQ_SEQUENCIA_REG2", 0, "Quantidade de linhas"),
    col("9", 8, 20, "N", "#ARQ_TITULOS_VALOR_TOTAL", 2, "Valor total dos títulos"),
    zeros("9", 21, 394),
    seq("9"),
]

SANTANDER_RETORNO = [
    col("0", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Código do registro"),
    col("0", 2, 2, "N", "2", 0, "Código do retorno"),
    col("0", 77, 79, "C", "#PROC_COD_ORIGEM", 0, "Código do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data do movimento"),
    col("0", 39, 46, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Conta cobrança"),
    col("0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),

    col("1", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Código do registro"),
    col("1", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0, "Nº controle do participante"),
    col("1", 63, 70, "C", "#TITULO_NUMERO_NO_BANCO", 0, "Nosso número"),
    col("1", 109, 110, "C", "#TITULO_OCORRENCIA", 0, "Código de ocorrência"),
    col("1", 111, 116, "D", "#TITULO_DATA_BAIXA", 0, "Data da ocorrência"),
    col("1", 137, 139, "C", "#TITULO_MOTIVO_REJEICAO_1", 0, "Código de erro 1"),
    col("1", 140, 142, "C", "#TITULO_MOTIVO_REJEICAO_2", 0, "Código de erro 2"),
    col("1", 143, 145, "C", "#TITULO_MOTIVO_REJEICAO_3", 0, "Código de erro 3"),
    col("1", 147, 152, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 153, 165, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 176, 188, "N", "#TITULO_TARIFA_COBRANCA", 2, "Valor da tarifa"),
    col("1", 228, 240, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 241, 253, "N", "#TITULO_DESCONTO", 2, "Valor do desconto"),
    col("1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2, "Valor total recebido"),
    col("1", 267, 279, "N", "#TITULO_JUROS_MORA", 2, "Valor dos juros de mora"),
    col("1", 280, 292, "N", "#TITULO_OUTROS_CREDITOS", 2, "Valor de outros créditos"),
    col("1", 296, 301, "D", "#TITULO_DATA_CREDITO", 0, "Data do crédito"),
    col("1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),

    col("9", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Código do registro"),
    col("9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),
]

SANTANDER_TABELAS = SANTANDER_MANUAL + origem("033", "Santander") + """#TITULO_OCORRENCIA
01 = Título não existe
02 = Entrada título confirmada @CONFIRMACAO
03 = Entrada título rejeitada @NAO_PERMITIDO
06 = Liquidação @RECEBIMENTO
07 = Liquidação por conta @RECEBIMENTO
08 = Liquidação por saldo @RECEBIMENTO
09 = Baixa automática @CANCELAMENTO
10 = Título baixado conforme instrução ou por título protestado @CANCELAMENTO
11 = Em ser
12 = Abatimento concedido
13 = Abatimento cancelado
14 = Prorrogação de vencimento
15 = Enviado para cartório
16 = Título já baixado/liquidado @ALERTA
17 = Liquidado em cartório @RECEBIMENTO
21 = Entrada em cartório
22 = Retirado de cartório
24 = Custas de cartório
25 = Protestar título
26 = Sustar protesto
#TITULO_MOTIVO_REJEICAO
001 = Nosso número não numérico
002 = Valor do abatimento não numérico
003 = Data de vencimento não numérica
004 = Conta cobrança não numérica
005 = Código da carteira não numérico
006 = Código da carteira inválido
007 = Espécie do documento inválida
008 = Unidade de valor não numérica
009 = Unidade de valor inválida
010 = Código primeira instrução não numérico
011 = Código segunda instrução não numérico
012 = Valor do título em outra unidade não numérico
013 = Valor do título não numérico
014 = Valor de mora não numérico
015 = Data para início do desconto não numérica
016 = Valor do desconto não numérico
"""

# ========================================================================== 104
CAIXA_MANUAL = ("// Caixa: Leiaute de Arquivo Eletrônico Padrão CNAB 400, Cobrança Bancária CAIXA, "
                "SIGCB, versão de outubro/2015\r\n")

CAIXA_REMESSA = [
    col("0", 1, 1, "N", "0", 0, "Identificação do registro"),
    col("0", 2, 2, "N", "1", 0, "Identificação da remessa"),
    col("0", 3, 9, "C", "REMESSA", 0, "Literal remessa"),
    col("0", 10, 11, "N", "1", 0, "Código do serviço"),
    col("0", 12, 26, "C", "COBRANCA", 0, "Literal serviço"),
    col("0", 27, 30, "N", "#EMPRESA_AGENCIA", 0, "Código da agência"),
    col("0", 31, 36, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Código do beneficiário"),
    brancos("0", 37, 46),
    col("0", 47, 76, "C", "#EMPRESA_NOME", 0, "Nome da empresa"),
    col("0", 77, 79, "N", "104", 0, "Código do banco"),
    col("0", 80, 94, "C", "C ECON FEDERAL", 0, "Nome do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data de geração"),
    brancos("0", 101, 389),
    col("0", 390, 394, "N", "#ARQ_SEQUENCIA", 0, "Número sequencial da remessa"),
    seq("0"),

    col("1", 1, 1, "N", "1", 0, "Identificação do registro"),
    col("1", 2, 3, "N", "#EMPRESA_INSCRICAO_TIPO", 0, "Tipo de inscrição"),
    col("1", 4, 17, "N", "#EMPRESA_INSCRICAO", 0, "Número de inscrição"),
    col("1", 18, 21, "N", "#EMPRESA_AGENCIA", 0, "Código da agência"),
    col("1", 22, 27, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Código do beneficiário"),
    col("1", 28, 28, "N", "2", 0, "Emissão: beneficiário"),
    col("1", 29, 29, "N", "0", 0, "Entrega: beneficiário"),
    zeros("1", 30, 31),
    col("1", 32, 56, "N", "#TITULO_IDENTIFICADOR", 0, "Identificação do título"),
    col("1", 57, 58, "N", "14", 0, "Modalidade do nosso número"),
    col("1", 59, 73, "N", "#TITULO_NOSSONUMERO", 0, "Nosso número"),
    brancos("1", 74, 76),
    brancos("1", 77, 106),
    col("1", 107, 108, "N", "1", 0, "Código da carteira"),
    col("1", 109, 110, "N", "#TITULO_OCORRENCIA", 0, "Código da ocorrência"),
    col("1", 111, 120, "C", "#TITULO_NUMERO_DOC", 0, "Número do documento"),
    col("1", 121, 126, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 127, 139, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 140, 142, "N", "104", 0, "Código do banco"),
    zeros("1", 143, 147),
    col("1", 148, 149, "N", "1", 0, "Espécie: duplicata mercantil"),
    col("1", 150, 150, "C", "N", 0, "Aceite"),
    col("1", 151, 156, "D", "#TITULO_EMISSAO", 0, "Data de emissão"),
    col("1", 157, 158, "N", "#TITULO_INSTRUCAO_1", 0, "Primeira instrução"),
    col("1", 159, 160, "N", "#TITULO_INSTRUCAO_2", 0, "Segunda instrução"),
    col("1", 161, 173, "N", "#TITULO_MORA_DIA_ATRASO", 2, "Juros de mora por dia"),
    col("1", 174, 179, "D", "#TITULO_DESCONTO_DATA_LIMITE", 0, "Data do desconto"),
    col("1", 180, 192, "N", "#TITULO_DESCONTO", 2, "Valor do desconto"),
    zeros("1", 193, 205),
    col("1", 206, 218, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 219, 220, "N", "#SACADO_INSCRICAO_TIPO", 0, "Tipo de inscrição do pagador"),
    col("1", 221, 234, "N", "#SACADO_INSCRICAO", 0, "Inscrição do pagador"),
    col("1", 235, 274, "C", "#SACADO_NOME", 0, "Nome do pagador"),
    col("1", 275, 314, "C", "#SACADO_END_COMPLETO", 0, "Endereço do pagador"),
    col("1", 315, 326, "C", "#SACADO_END_BAIRRO", 0, "Bairro do pagador"),
    col("1", 327, 334, "N", "#SACADO_END_CEP_COMPLETO", 0, "CEP do pagador"),
    col("1", 335, 349, "C", "#SACADO_END_CIDADE", 0, "Cidade do pagador"),
    col("1", 350, 351, "C", "#SACADO_END_ESTADO", 0, "UF do pagador"),
    zeros("1", 352, 357),
    zeros("1", 358, 367),
    brancos("1", 368, 389),
    zeros("1", 390, 391),
    zeros("1", 392, 393),
    col("1", 394, 394, "N", "1", 0, "Código da moeda"),
    seq("1"),
] + trailer_simples()

CAIXA_RETORNO = [
    col("0", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("0", 2, 2, "N", "2", 0, "Identificação do retorno"),
    col("0", 31, 36, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Código do beneficiário"),
    col("0", 77, 79, "C", "#PROC_COD_ORIGEM", 0, "Código do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data de geração"),
    col("0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),

    col("1", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("1", 32, 56, "C", "#TITULO_IDENTIFICADOR", 0, "Identificação do título"),
    col("1", 57, 73, "C", "#TITULO_NUMERO_NO_BANCO", 0, "Nosso número"),
    col("1", 80, 82, "C", "#TITULO_MOTIVO_REJEICAO_1", 0, "Código de rejeição"),
    col("1", 109, 110, "C", "#TITULO_OCORRENCIA", 0, "Código da ocorrência"),
    col("1", 111, 116, "D", "#TITULO_DATA_BAIXA", 0, "Data da ocorrência"),
    col("1", 147, 152, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 153, 165, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 176, 188, "N", "#TITULO_TARIFA_COBRANCA", 2, "Valor da tarifa"),
    col("1", 228, 240, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 241, 253, "N", "#TITULO_DESCONTO", 2, "Valor do desconto"),
    col("1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2, "Valor principal pago"),
    col("1", 267, 279, "N", "#TITULO_JUROS_MORA", 2, "Valor dos juros"),
    col("1", 280, 292, "N", "#TITULO_VALOR_MULTA", 2, "Valor da multa"),
    col("1", 294, 299, "D", "#TITULO_DATA_CREDITO", 0, "Data do crédito"),
    col("1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),

    col("9", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Número sequencial"),
]

CAIXA_TABELAS = CAIXA_MANUAL + origem("104", "Caixa Econômica Federal") + """#TITULO_OCORRENCIA
01 = Entrada confirmada @CONFIRMACAO
02 = Baixa confirmada @CANCELAMENTO
03 = Abatimento concedido
04 = Abatimento cancelado
05 = Vencimento alterado
06 = Uso da empresa alterado
07 = Prazo de protesto alterado
08 = Prazo de devolução alterado
09 = Alteração confirmada
10 = Alteração com reemissão de bloqueto confirmada
11 = Alteração da opção de protesto para devolução
12 = Alteração da opção de devolução para protesto
20 = Em ser
21 = Liquidação @RECEBIMENTO
22 = Liquidação em cartório @RECEBIMENTO
23 = Baixa por devolução @CANCELAMENTO
25 = Baixa por protesto @CANCELAMENTO
26 = Título enviado para cartório
27 = Sustação de protesto
28 = Estorno de protesto
29 = Estorno de sustação de protesto
30 = Alteração de título
31 = Tarifa sobre título vencido
32 = Outras tarifas de alteração
33 = Estorno de baixa/liquidação
34 = Tarifas diversas
99 = Rejeição do título @NAO_PERMITIDO
#TITULO_MOTIVO_REJEICAO
// Motivos de rejeição: nota NE032 do leiaute CNAB 400 SIGCB, documento 67.126 v003 micro
01 = Movimento sem Beneficiário Correspondente
02 = Movimento sem Título Correspondente
08 = Movimento para Título já com Movimentação no Dia
09 = Nosso Número não Pertence ao Beneficiário
10 = Inclusão de Título já Existente na Base
12 = Movimento Duplicado
13 = Entrada Inválida para Cobrança Caucionada (Beneficiário não possui conta Caução)
20 = CEP do Pagador não Encontrado (não foi possível a determinação da Agência Cobradora)
21 = Agência Cobradora não Encontrada
22 = Agência Beneficiário não Encontrada
45 = Data de Vencimento com Prazo Superior ao Limite
49 = Movimento Inválido para Título Baixado/Liquidado
50 = Movimento Inválido para Título Enviado a Cartório
54 = Faixa de CEP da Agência Cobradora não Abrange CEP do Pagador
55 = Título já com Opção de Devolução
56 = Processo de Protesto em Andamento
57 = Título já com Opção de Protesto
58 = Processo de Devolução em Andamento
59 = Novo Prazo para Protesto/Devolução Inválido
76 = Alteração do Prazo de Protesto Inválida
77 = Alteração do Prazo de Devolução Inválida
81 = CEP do Pagador Inválido
82 = CNPJ/CPF do Pagador Inválido (dígito não confere)
83 = Número do Documento (Seu Número) Inválido
84 = Protesto Inválido para Título sem Número do Documento (Seu Número)
"""


# ========================================================================== 001
BB_MANUAL = ("// Banco do Brasil: Cobrança BB, Leiaute de Arquivo Retorno e Remessa CNAB 400 com convênio "
             "de 7 posições (CBR641 e CBR643)\r\n")

BB_REMESSA = [
    col("0", 1, 1, "N", "0", 0, "Identificação do registro"),
    col("0", 2, 2, "N", "1", 0, "Tipo de operação"),
    col("0", 3, 9, "C", "REMESSA", 0, "Literal remessa"),
    col("0", 10, 11, "N", "1", 0, "Tipo de serviço"),
    col("0", 12, 19, "C", "COBRANCA", 0, "Literal serviço"),
    brancos("0", 20, 26),
    col("0", 27, 30, "N", "#EMPRESA_AGENCIA", 0, "Prefixo da agência"),
    col("0", 31, 31, "C", "#EMPRESA_AGENCIA_DIG", 0, "Dígito da agência"),
    col("0", 32, 39, "N", "#EMPRESA_CTA_CORRENTE", 0, "Conta corrente"),
    col("0", 40, 40, "C", "#EMPRESA_CONTA_DIG", 0, "Dígito da conta"),
    zeros("0", 41, 46),
    col("0", 47, 76, "C", "#EMPRESA_NOME", 0, "Nome do cedente"),
    col("0", 77, 94, "C", "001BANCODOBRASIL", 0, "Código e nome do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data da gravação"),
    col("0", 101, 107, "N", "#ARQ_SEQUENCIA", 0, "Sequencial da remessa"),
    brancos("0", 108, 129),
    col("0", 130, 136, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Convênio líder"),
    brancos("0", 137, 394),
    seq("0"),

    # The detail of the 7-position agreement is record "7" at the bank.
    col("1", 1, 1, "N", "7", 0, "Identificação do registro"),
    col("1", 2, 3, "N", "#EMPRESA_INSCRICAO_TIPO", 0, "Tipo de inscrição do cedente"),
    col("1", 4, 17, "N", "#EMPRESA_INSCRICAO", 0, "CPF/CNPJ do cedente"),
    col("1", 18, 21, "N", "#EMPRESA_AGENCIA", 0, "Prefixo da agência"),
    col("1", 22, 22, "C", "#EMPRESA_AGENCIA_DIG", 0, "Dígito da agência"),
    col("1", 23, 30, "N", "#EMPRESA_CTA_CORRENTE", 0, "Conta corrente"),
    col("1", 31, 31, "C", "#EMPRESA_CONTA_DIG", 0, "Dígito da conta"),
    col("1", 32, 38, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Convênio de cobrança"),
    col("1", 39, 63, "N", "#TITULO_IDENTIFICADOR", 0, "Controle do participante"),
    col("1", 64, 70, "N", "#EMPRESA_CONVENIO", 0, "Nosso número: convênio"),
    col("1", 71, 80, "N", "#TITULO_NOSSONUMERO", 0, "Nosso número: sequencial"),
    zeros("1", 81, 82),
    zeros("1", 83, 84),
    brancos("1", 85, 87),
    brancos("1", 88, 88),
    brancos("1", 89, 91),
    col("1", 92, 94, "N", "#CARTEIRA_VARIACAO", 0, "Variação da carteira"),
    zeros("1", 95, 95),
    zeros("1", 96, 101),
    brancos("1", 102, 106),
    col("1", 107, 108, "N", "#CARTEIRA", 0, "Carteira de cobrança"),
    col("1", 109, 110, "N", "#TITULO_OCORRENCIA", 0, "Comando"),
    col("1", 111, 120, "C", "#TITULO_NUMERO_DOC", 0, "Seu número"),
    col("1", 121, 126, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("1", 127, 139, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("1", 140, 142, "N", "1", 0, "Número do banco"),
    zeros("1", 143, 146),
    brancos("1", 147, 147),
    col("1", 148, 149, "N", "1", 0, "Espécie: duplicata mercantil"),
    col("1", 150, 150, "C", "N", 0, "Aceite"),
    col("1", 151, 156, "D", "#TITULO_EMISSAO", 0, "Data de emissão"),
    col("1", 157, 158, "N", "#TITULO_INSTRUCAO_1", 0, "Instrução codificada 1"),
    col("1", 159, 160, "N", "#TITULO_INSTRUCAO_2", 0, "Instrução codificada 2"),
    col("1", 161, 173, "N", "#TITULO_MORA_DIA_ATRASO", 2, "Juros de mora por dia"),
    col("1", 174, 179, "D", "#TITULO_DESCONTO_DATA_LIMITE", 0, "Data limite para desconto"),
    col("1", 180, 192, "N", "#TITULO_DESCONTO", 2, "Valor do desconto"),
    zeros("1", 193, 205),
    col("1", 206, 218, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("1", 219, 220, "N", "#SACADO_INSCRICAO_TIPO", 0, "Tipo de inscrição do sacado"),
    col("1", 221, 234, "N", "#SACADO_INSCRICAO", 0, "CPF/CNPJ do sacado"),
    col("1", 235, 271, "C", "#SACADO_NOME", 0, "Nome do sacado"),
    brancos("1", 272, 274),
    col("1", 275, 314, "C", "#SACADO_END_COMPLETO", 0, "Endereço do sacado"),
    col("1", 315, 326, "C", "#SACADO_END_BAIRRO", 0, "Bairro do sacado"),
    col("1", 327, 334, "N", "#SACADO_END_CEP_COMPLETO", 0, "CEP do sacado"),
    col("1", 335, 349, "C", "#SACADO_END_CIDADE", 0, "Cidade do sacado"),
    col("1", 350, 351, "C", "#SACADO_END_ESTADO", 0, "UF do sacado"),
    brancos("1", 352, 391),
    brancos("1", 392, 393),
    brancos("1", 394, 394),
    seq("1"),
] + trailer_simples()

BB_RETORNO = [
    col("0", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("0", 2, 2, "N", "2", 0, "Tipo de operação"),
    col("0", 77, 79, "C", "#PROC_COD_ORIGEM", 0, "Código do banco"),
    col("0", 95, 100, "D", "#ARQ_GRAVACAO_DATA", 0, "Data da gravação"),
    col("0", 130, 136, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0, "Convênio líder"),
    col("0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro"),

    col("7", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("7", 39, 63, "C", "#TITULO_IDENTIFICADOR", 0, "Controle do participante"),
    col("7", 64, 80, "C", "#TITULO_NUMERO_NO_BANCO", 0, "Nosso número"),
    col("7", 87, 88, "C", "#TITULO_MOTIVO_REJEICAO_1", 0, "Natureza do recebimento"),
    col("7", 109, 110, "C", "#TITULO_OCORRENCIA", 0, "Comando"),
    col("7", 111, 116, "D", "#TITULO_DATA_BAIXA", 0, "Data de liquidação"),
    col("7", 147, 152, "D", "#TITULO_VENCIMENTO", 0, "Vencimento"),
    col("7", 153, 165, "N", "#TITULO_VALOR", 2, "Valor do título"),
    col("7", 176, 181, "D", "#TITULO_DATA_CREDITO", 0, "Data do crédito"),
    col("7", 182, 188, "N", "#TITULO_TARIFA_COBRANCA", 2, "Valor da tarifa"),
    col("7", 228, 240, "N", "#TITULO_ABATIMENTO", 2, "Valor do abatimento"),
    col("7", 241, 253, "N", "#TITULO_DESCONTO", 2, "Desconto concedido"),
    col("7", 254, 266, "N", "#TITULO_VALOR_PAGO", 2, "Valor recebido"),
    col("7", 267, 279, "N", "#TITULO_JUROS_MORA", 2, "Juros de mora"),
    col("7", 280, 292, "N", "#TITULO_OUTROS_CREDITOS", 2, "Outros recebimentos"),
    col("7", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro"),

    col("9", 1, 1, "C", "#ARQ_CODE_LINE", 0, "Identificação do registro"),
    col("9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0, "Sequencial do registro"),
]

BB_TABELAS = BB_MANUAL + origem("001", "Banco do Brasil") + """#TITULO_OCORRENCIA
02 = Confirmação de entrada de título @CONFIRMACAO
03 = Comando recusado @NAO_PERMITIDO
05 = Liquidado sem registro @RECEBIMENTO
06 = Liquidação normal @RECEBIMENTO
07 = Liquidação por conta @RECEBIMENTO
08 = Liquidação por saldo @RECEBIMENTO
09 = Baixa de título @CANCELAMENTO
10 = Baixa solicitada @CANCELAMENTO
11 = Títulos em ser
12 = Abatimento concedido
13 = Abatimento cancelado
14 = Alteração de vencimento do título
15 = Liquidação em cartório @RECEBIMENTO
16 = Confirmação de alteração de juros de mora
19 = Confirmação de recebimento de instruções para protesto
20 = Débito em conta
21 = Alteração do nome do sacado
22 = Alteração do endereço do sacado
23 = Indicação de encaminhamento a cartório
24 = Sustar protesto
25 = Dispensar juros de mora
26 = Alteração do número do título dado pelo cedente
28 = Manutenção de título vencido
31 = Conceder desconto
32 = Não conceder desconto
33 = Retificar desconto
34 = Alterar data para desconto
35 = Cobrar multa
36 = Dispensar multa
37 = Dispensar indexador
38 = Dispensar prazo limite para recebimento
39 = Alterar prazo limite para recebimento
41 = Alteração do número do controle do participante
42 = Alteração do número do documento do sacado
44 = Título pago com cheque devolvido
46 = Título pago com cheque, aguardando compensação
72 = Alteração de tipo de cobrança
96 = Despesas de protesto
97 = Despesas de sustação de protesto
98 = Débito de custas antecipadas
"""

# ========================================================================== the rows


class Layout:
    def __init__(self, chave, banco, objetivo, descricao, versao, colunas, tabelas, nome_arq, ext):
        assert len(descricao) <= 40, descricao
        assert len(versao) <= 10, versao
        self.chave, self.banco, self.objetivo = chave, banco, objetivo
        self.descricao, self.versao = descricao, versao
        self.colunas, self.tabelas = colunas, tabelas
        self.nome_arq, self.ext = nome_arq, ext


LAYOUTS = [
    Layout(9601, 1, "E", "BB CNAB400 REMESSA CBR641 CONV.7", "CBR641", BB_REMESSA, BB_TABELAS, "CBRDDMMS", "REM"),
    Layout(9602, 1, "R", "BB CNAB400 RETORNO CBR643 CONV.7", "CBR643", BB_RETORNO, BB_TABELAS, "", "RET"),
    Layout(9603, 33, "E", "SANTANDER CNAB400 REMESSA V2.0 10/2009", "2.0", SANTANDER_REMESSA, SANTANDER_TABELAS,
           "CBDDMMSS", "REM"),
    Layout(9604, 33, "R", "SANTANDER CNAB400 RETORNO V2.0 10/2009", "2.0", SANTANDER_RETORNO, SANTANDER_TABELAS,
           "", "RET"),
    Layout(9605, 104, "E", "CAIXA SIGCB CNAB400 REMESSA 10/2015", "SIGCB", CAIXA_REMESSA, CAIXA_TABELAS,
           "CBDDMMSS", "REM"),
    Layout(9606, 104, "R", "CAIXA SIGCB CNAB400 RETORNO 10/2015", "SIGCB", CAIXA_RETORNO, CAIXA_TABELAS,
           "", "RET"),
    Layout(9607, 237, "E", "BRADESCO CNAB400 REMESSA MANUAL 4008 V08", "08", BRADESCO_REMESSA, BRADESCO_TABELAS,
           "CBDDMMSS", "REM"),
    Layout(9608, 237, "R", "BRADESCO CNAB400 RETORNO MANUAL 4008 V08", "08", BRADESCO_RETORNO, BRADESCO_TABELAS,
           "", "RET"),
    Layout(9609, 341, "E", "ITAU CNAB400 REMESSA FEV/2016", "02/2016", ITAU_REMESSA, ITAU_TABELAS,
           "CBDDMMSS", "REM"),
    Layout(9610, 341, "R", "ITAU CNAB400 RETORNO FEV/2016", "02/2016", ITAU_RETORNO, ITAU_TABELAS, "", "RET"),
]

LINHAS = {"0": "Header de arquivo", "1": "Detalhe", "7": "Detalhe", "9": "Trailer de arquivo"}


def valida(layout):
    """Columns in order, inside the line, and every position of a remittance's
    line covered once."""
    por_linha = {}
    for c in layout.colunas:
        linha, ini, fim = c[0], c[1], c[2]
        assert 1 <= ini <= fim <= 400, (layout.descricao, c)
        assert len(c[6]) <= 30, c[6]
        por_linha.setdefault(linha, []).append((ini, fim, c[4]))
    for linha, cols in por_linha.items():
        cols.sort()
        fim_anterior = 0
        macros = set()
        for ini, fim, conteudo in cols:
            assert ini > fim_anterior, (layout.descricao, linha, ini)
            if layout.objetivo == "E":
                assert ini == fim_anterior + 1, (layout.descricao, linha, "gap before", ini)
            fim_anterior = fim
            if conteudo.startswith("#"):
                assert conteudo not in macros, (layout.descricao, linha, conteudo)
                macros.add(conteudo)
        if layout.objetivo == "E":
            assert fim_anterior == 400, (layout.descricao, linha, fim_anterior)


def campo(nome, tipo, largura=None, sub=None):
    s = '<FIELD attrname="%s" fieldtype="%s"' % (nome, tipo)
    if largura:
        s += ' WIDTH="%d"' % largura
    if sub:
        s += ' SUBTYPE="%s"' % sub
    return s + "/>"


def pacote(campos, linhas):
    return ('<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>'
            + "".join(campos) + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + "".join(linhas)
            + "</ROWDATA></DATAPACKET>")


def atributo(valor):
    # Line ends inside an attribute survive only as character references.
    return quoteattr(valor).replace("\r", "&#13;").replace("\n", "&#10;")


def definicao(layout):
    codigos = sorted({c[0] for c in layout.colunas}, key=lambda l: "0179".index(l))
    linhas_texto = "".join("%s - %s\r\n" % (l, LINHAS[l]) for l in codigos)
    tabelas = layout.tabelas.replace("\r\n", "\n").replace("\n", "\r\n")
    info_campos = [
        campo("Descricao", "string", 40), campo("Versao", "string", 10), campo("dtConfeccao", "dateTime"),
        campo("FK_EDITipo", "i4"), campo("Objetivo", "string", 1), campo("IDForCliInfo", "i4"),
        campo("TamLinha", "i4"), campo("FormatoNomArq", "string", 8), campo("FormatoHora", "string", 8),
        campo("SeparadorDecimal", "string", 1), campo("ZerosEsquerda", "string", 1), campo("ExtArq", "string", 3),
        campo("FormatoData", "string", 10), campo("Linhas", "bin.hex", None, "Text"),
        campo("Tabelas", "bin.hex", None, "Text"),
    ]
    info = [("Descricao", layout.descricao), ("Versao", layout.versao), ("dtConfeccao", "20261217T00:00:00000"),
            ("FK_EDITipo", "4"), ("Objetivo", layout.objetivo), ("IDForCliInfo", str(layout.banco)),
            ("TamLinha", "400"), ("FormatoNomArq", layout.nome_arq), ("FormatoHora", "HHMM"),
            ("SeparadorDecimal", "N"), ("ZerosEsquerda", "1"), ("ExtArq", layout.ext), ("FormatoData", "DDMMAA"),
            ("Linhas", linhas_texto), ("Tabelas", tabelas)]
    info_linha = "<ROW " + " ".join("%s=%s" % (n, atributo(v)) for n, v in info if v != "") + "/>"
    col_campos = [
        campo("Linha", "string", 5), campo("Descricao", "string", 30), campo("Inicio", "i4"), campo("Fim", "i4"),
        campo("Tamanho", "i4"), campo("Formato", "string", 1), campo("Conteudo", "string", 150),
        campo("Decimal", "i4"),
    ]
    col_linhas = []
    for (linha, ini, fim, fmt, conteudo, dec, descr) in sorted(layout.colunas, key=lambda c: ("0179".index(c[0]), c[1])):
        attrs = [("Linha", linha), ("Descricao", descr), ("Inicio", str(ini)), ("Fim", str(fim)),
                 ("Tamanho", str(fim - ini + 1)), ("Formato", fmt), ("Conteudo", conteudo), ("Decimal", str(dec))]
        col_linhas.append("<ROW " + " ".join("%s=%s" % (n, atributo(v)) for n, v in attrs if v != "") + "/>")
    return ("[#START_INFOGERAL#]" + pacote(info_campos, [info_linha]) + "[#END_INFOGERAL#]"
            + "[#START_LINE#]" + pacote(col_campos, col_linhas) + "[#END_LINE#]")


def sql_texto(texto):
    return "'" + texto.replace("'", "''") + "'"


def gera_sql():
    saida = [
        "-- The CNAB 400 collection layouts the program ships, remittance and return, of",
        "-- Banco do Brasil (001), Santander (033), Caixa (104, SIGCB), Bradesco (237) and",
        "-- Itaú (341), each from the bank's published manual (named in its description",
        "-- and in the comment of its code tables). Written by scripts/layouts_bancarios.py:",
        "-- change the layouts there and run it again. A layout already in the database",
        "-- is left as the user keeps it.",
        "",
        "-- Company values the profiles of these layouts type: the company's name as the",
        "-- bank keeps it, Banco do Brasil's agreement that opens each our number, its",
        "-- agency's check digit and wallet variation, Santander's transmission code.",
        "UPDATE OR INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG) VALUES "
        "(4, '#EMPRESA_NOME', 'Nome da empresa no banco', 'I') MATCHING (FK_EDITIPO, MACRO);",
        "UPDATE OR INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG) VALUES "
        "(4, '#EMPRESA_CONVENIO', 'Convênio de cobrança do nosso número', 'I') MATCHING (FK_EDITIPO, MACRO);",
        "UPDATE OR INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG) VALUES "
        "(4, '#EMPRESA_AGENCIA_DIG', 'Dígito da agência', 'I') MATCHING (FK_EDITIPO, MACRO);",
        "UPDATE OR INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG) VALUES "
        "(4, '#CARTEIRA_VARIACAO', 'Variação da carteira', 'I') MATCHING (FK_EDITIPO, MACRO);",
        "UPDATE OR INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG) VALUES "
        "(4, '#EMPRESA_COD_TRANSMISSAO', 'Código de transmissão', 'I') MATCHING (FK_EDITIPO, MACRO);",
        "",
    ]
    for layout in LAYOUTS:
        valida(layout)
        texto = definicao(layout)
        saida.append("-- %s" % layout.descricao)
        saida.append("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, VERSAO, DTCONFECCAO, OBJETIVO, FK_EDITIPO, "
                     "IDFORCLIINFO, EDILAYOUT)")
        saida.append("SELECT %d, %s, %s, TIMESTAMP '2026-12-17 00:00:00', '%s', 4, %d, %s FROM RDB$DATABASE"
                     % (layout.chave, sql_texto(layout.descricao), sql_texto(layout.versao), layout.objetivo,
                        layout.banco, sql_texto(texto)))
        saida.append("WHERE NOT EXISTS (SELECT 1 FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = %d);" % layout.chave)
        saida.append("")
    saida.append("COMMIT;")
    return "\n".join(saida) + "\n"


SCRIPT_ORIGINAL = os.path.join(RAIZ, "db", "9600_bankfiles_layouts_cnab400.sql")
SCRIPT_CORRECOES = os.path.join(RAIZ, "db", "9680_bankfiles_layouts_cnab400_corrections.sql")


def textos_originais():
    """The layout texts as db/9600 shipped them, by key."""
    with open(SCRIPT_ORIGINAL, encoding="utf-8") as f:
        conteudo = f.read()
    textos = {}
    for m in re.finditer(r"^SELECT (\d+), .*?, ('(?:[^']|'')*') FROM RDB\$DATABASE$", conteudo, re.M):
        textos[int(m.group(1))] = m.group(2)[1:-1].replace("''", "'")
    return textos


def gera_correcoes():
    """Each layout changed since db/9600 shipped replaces the shipped text; a
    layout the user changed in the editor is left as he keeps it."""
    originais = textos_originais()
    saida = [
        "-- The CNAB 400 layouts changed since db/9600 shipped them. Written by",
        "-- scripts/layouts_bancarios.py: a database that still holds a layout's",
        "-- shipped text gets the corrected one; a layout the user changed is left",
        "-- as he keeps it.",
        "--",
        "-- Santander (CNAB 400 v2.0): positions 384-385 of the detail carry the",
        "-- complement of the account (its last digit and check digit), typed in the",
        "-- profile. Caixa (SIGCB, CNAB 400): the reasons of a rejection (NE032).",
        "UPDATE OR INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, DESCRICAO, TAG) VALUES "
        "(4, '#EMPRESA_CONTA_COMPLEMENTO', 'Complemento da conta (último dígito e DV)', 'I') "
        "MATCHING (FK_EDITIPO, MACRO);",
        "",
    ]
    for layout in LAYOUTS:
        valida(layout)
        texto = definicao(layout)
        antigo = originais.get(layout.chave)
        if antigo is None or antigo == texto:
            continue
        saida.append("-- %s" % layout.descricao)
        saida.append("UPDATE ALLEDILAYOUT SET EDILAYOUT = %s" % sql_texto(texto))
        saida.append("WHERE PK_EDILAYOUT = %d AND EDILAYOUT = %s;" % (layout.chave, sql_texto(antigo)))
        saida.append("")
    saida.append("COMMIT;")
    return "\n".join(saida) + "\n"


def main():
    with open(SCRIPT_CORRECOES, "w", encoding="utf-8", newline="\n") as f:
        f.write(gera_correcoes())
    print(SCRIPT_CORRECOES)


if __name__ == "__main__":
    sys.exit(main())
