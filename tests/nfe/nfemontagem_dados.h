#pragma once

// A database with billed notes ready to become NF-e: company 1 in São Paulo
// (regular, or under Simples Nacional), client 100 in Campinas, a 55 series,
// products, a fiscal formula whose ICMS class has a rate for SP, and the
// notes themselves written row by row, as the billing leaves them.

#include "empresa.h"
#include "kxconnection.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace nfeteste {

// One item of a test note: product, CST (three characters) or CSOSN, rate,
// quantity and unit price; base and tax are derived exactly.
struct TItemNotaTeste {
    const char* Produto;
    const char* SitTributaria;  // "000", "060"; empty for Simples
    const char* Csosn;          // "101", "900"; empty for a regular company
    const char* Aliquota;
    const char* Quantidade;
    const char* Unitario;
    const char* Base;
    const char* Icms;
    const char* Cfop = "5102";
};

// Company 1 regular in SP, client 100, series "1" of model 55, operations 1
// (sale) and 3 (return), formula M1 (ICMS class with a rate for SP) and M2
// (without one), products P1 to P3.
inline void PreparaCadastros(TKxTestDatabase& db)
{
    db.Execute({
            "UPDATE ALLMUNICIPIO SET CODIBGE = '3550308' WHERE PK_MUNICIPIO = 1",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, CODIBGE) VALUES (2, 'Campinas', 'SP', '3509502')",
            "UPDATE ALLEMPRESAS SET CNPJ = '12345678000195', NOMEEMPRESA = 'Empresa Teste Ltda', "
            "NOMEREDUZIDO = 'Teste', ENDERECO = 'Rua das Flores', NUMERO = '100', BAIRRO = 'Centro', "
            "CEP = '01001-000', TELEFONE = '111133334444', IE = '111.222.333.444', CCM = '12345', "
            "FK_MUNICIPIO = 1, FK_UF = 'SP', OPTANTESIMPLES = '0', TETOSIMPLES = 1000 WHERE PK_EMPRESAS = 1",
            "UPDATE FATPREFERENCIA SET AMBIENTENFE = '2', TIPODANFE = '1', VERSAONFE = 'vm40'",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, CPF) "
            "VALUES (100, 'Cliente & Filhos <Ltda>', '1', 'J', '98765432000198')",
            "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (100, '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, NUMERO, "
            "BAIRRO, CEP, FK_UF, FK_PAIS, IE) VALUES (1001, 100, 2, '1', '1', 'Avenida Brasil', '2000', 'Jardim', "
            "'13010-000', 'SP', 1058, '110.042.490.114')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, SERIE, MODELODOCTO, ESPECIE) VALUES ('1', '1', '55', 'NF')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, VENDA) VALUES (1, 'VENDA', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, DEVOLUCAO) VALUES (3, 'DEVOLUCAO', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5102', 'Venda de mercadoria')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5202', 'Devolução de compra')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '84713012', 'NOTEBOOK')",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (1, 'NORMAL')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (1, 1, 'SP', 18, '00')",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (2, 'SEM SP')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
            "VALUES (2, 2, 'RJ', 12, '00')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_CLASSEICMS, PERCCREDSN, TOTALIZADOR) VALUES ('M1', 'VENDA', 1, 1.25, '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_CLASSEICMS) VALUES ('M2', 'SEM SP', 2)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, CST1DIGITO) VALUES ('P1', 'Caderno º 1', 1, '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, CST1DIGITO) VALUES ('P2', 'Lápis', 1, '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, CST1DIGITO) VALUES ('P3', 'Borracha', 1, '0')",
    });
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
}

// A billed outgoing note of client 100 with its items, taxes and one title
// of its whole value due in 30 days. Answers the note key.
inline int InsereNota(TKxTestDatabase& db, int pk, int numero, const std::vector<TItemNotaTeste>& itens,
                  int operacao = 1, const char* formula = "M1", const char* chaveOrigem = "")
{
const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QStringList sql;
    QStringList linhasItens;
    const QString n = QString::number(pk);
    TKxDecimal total(0, 2), base(0, 2), icms(0, 2);
    int i = 0;
    for (const TItemNotaTeste& item : itens) {
        ++i;
        const int pkItem = pk * 100 + i;
        const QString it = QString::number(pkItem);
        TKxDecimal q, u, b, v;
        TKxDecimal::TryParse(QString::fromLatin1(item.Quantidade), &q);
        TKxDecimal::TryParse(QString::fromLatin1(item.Unitario), &u);
        TKxDecimal::TryParse(QString::fromLatin1(item.Base), &b);
        TKxDecimal::TryParse(QString::fromLatin1(item.Icms), &v);
        const TKxDecimal bruto = (q * u).Rescaled(2);
        total += bruto;
        base += b;
        icms += v;
        linhasItens << QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, BASEPIS, "
                              "VLRPIS, BASECOFINS, VLRCOFINS) VALUES (%1, %2, %3, 0, 0, 0, 0)")
                   .arg(it, b.ToString(), v.ToString());
        linhasItens << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, "
                              "DESCRICAO, FK_UNIDADEFISICA, FK_CFOP, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, "
                              "TOTALLIQUIDO, VALORCONTABIL, SITTRIBUTARIA, FK_CSOSN, ALIQICMS, FK_CSTPIS, "
                              "FK_CSTCOFINS, ALIQPIS, ALIQCOFINS, PERCDESCONTO, FK_PEDIDONOTAIMPOSTO, "
                              "FK_CLASFISCAL, FK_MACRO, FK_OPERNOTA) "
                              "VALUES (%1, %2, %3, '%4', 'Produto %4 & cia', 'UN', '%5', %6, %7, %8, %8, %8, "
                              "%9, %10, %11, '%12', '%12', 0, 0, 0, %1, 1, '%13', %14)")
                   .arg(it, n, QString::number(i), QString::fromLatin1(item.Produto),
                        QString::fromLatin1(item.Cfop), q.ToString(), u.ToString(), bruto.ToString(),
                        *item.SitTributaria ? QStringLiteral("'%1'").arg(QString::fromLatin1(item.SitTributaria))
                                            : QStringLiteral("NULL"),
                        *item.Csosn ? QStringLiteral("'%1'").arg(QString::fromLatin1(item.Csosn))
                                    : QStringLiteral("NULL"),
                        QString::fromLatin1(item.Aliquota),
                        *item.Csosn ? QStringLiteral("49") : QStringLiteral("01"),
                        QString::fromLatin1(formula), QString::number(operacao));
    }
    const QString t = total.ToString();
    sql << QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, BASESUBST, "
                          "VLRSUBST, VLRIPI, VLRPIS, VLRCOFINS, VLRII) VALUES (%1, %2, %3, 0, 0, 0, 0, 0, 0)")
               .arg(n, base.ToString(), icms.ToString());
    sql << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, "
                          "FK_ENDCOMERCIAL, FK_PEDIDONOTAIMPOSTO, TIPODOCUMENTO, IDDEST, CONSUMIDORFINAL, "
                          "INDPRESENCA, TOTALPRODUTO, TOTALSERVICO, TOTALGERAL, TOTALGERALFINANCEIRO, "
                          "TOTALDESCONTOITEM, VLRFRETE, VLRSEGURO, VLROUTRASDESP, PERCDESCONTO, TIPOFRETE, "
                          "PESOLIQUIDO, PESOBRUTO) VALUES (%1, %2, 100, 1, %3, 1001, %1, '2', '1', '0', '1', "
                          "%4, 0, %4, %4, 0, 0, 0, 0, 0, '1', 1.5, 2.25)")
               .arg(n, QString::number(numero), QString::number(operacao), t);
    sql << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO, HORAEMISSAO, CHV_NFEORIGEM) "
                          "VALUES (%1, '1', '%2', '10:15:00', '%3')")
               .arg(n, hoje, QString::fromLatin1(chaveOrigem));
    sql << QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, DATASAIDA, HORASAIDA, FK_NOTASAIDASTATUS, "
                          "FK_ENDENTREGA) VALUES (%1, '%2', '25:00', 1, 1001)")
               .arg(n, hoje);
    sql << QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO, VALORPARCELA) "
                          "VALUES (%1, 215, %1, '%2', %3)")
               .arg(n, QDate::currentDate().addDays(30).toString(QStringLiteral("yyyy-MM-dd")), t);
    db.Execute(sql + linhasItens);
    return pk;
}

}  // namespace nfeteste
