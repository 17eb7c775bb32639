#pragma once

#include "testdatabase.h"

// Takes out of a test database the default print layouts a new database
// ships (the order and note layouts, their data-set groups and the company's
// print preferences that name them), for the fixtures whose assertions count
// or list every stored layout or group, or store one of those groups.
inline void SemLayoutsIniciais(TKxTestDatabase& db)
{
    db.Execute({
        QStringLiteral("UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDVENDA = NULL, LAYOUTMATRICPEDVENDA = NULL "
                       "WHERE LAYOUTMATRICPEDVENDA = 'PEDIDO_VENDA_PADRAO'"),
        QStringLiteral("UPDATE FATPREFERENCIA SET TIPOIMPRESSAOORCAMENTO = NULL, LAYOUTMATRICORCAMENTO = NULL "
                       "WHERE LAYOUTMATRICORCAMENTO = 'PEDIDO_VENDA_PADRAO'"),
        QStringLiteral("UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDCOMPRA = NULL, LAYOUTMATRICPEDCOMP = NULL "
                       "WHERE LAYOUTMATRICPEDCOMP = 'PEDIDO_COMPRA_PADRAO'"),
        QStringLiteral("DELETE FROM LAYOUTSXML WHERE PK_LAYOUTSXML IN ('PEDIDO_VENDA_PADRAO', 'PEDIDO_COMPRA_PADRAO', "
                       "'NOTA_SAIDA_PADRAO')"),
        QStringLiteral("DELETE FROM DATALOADERS WHERE NOME IN ('PEDIDO_VENDA', 'PEDIDO_COMPRA', 'NF SAIDA (COMPLETO)')"),
    });
}

// Takes out of a test database the starter configuration a new database
// ships (the rows keyed from 9001 on, the NF-e series "NFE" with the
// preferences' outgoing series that names it, the purchase operation the
// preferences name for incoming notes, the cost centre "Geral" with its
// links to the appropriations, and the starter formulas), for
// the fixtures whose assertions count or list every row of those registers.
// The print layouts have SemLayoutsIniciais.
inline void SemConfiguracaoInicial(TKxTestDatabase& db)
{
    db.Execute({
        QStringLiteral("DELETE FROM AUTOFISCALPADRAO WHERE PK_AUTOFISCALPADRAO BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM PEDIDONOTACOMPLEMENTOLINK WHERE PK_PEDIDONOTACOMPLEMENTOLINK BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM PEDIDONOTACOMPLEMENTO WHERE PK_PEDIDONOTACOMPLEMENTO BETWEEN 9001 AND 9999"),
        QStringLiteral("UPDATE FATPREFERENCIA SET FK_OPERNOTAENTRADA = NULL WHERE FK_OPERNOTAENTRADA = 9003"),
        QStringLiteral("DELETE FROM FATOPERNOTA WHERE PK_OPERNOTA BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM FATMACRO WHERE PK_MACRO IN ('VENDACONT', 'VENDACF', 'VENDASN', 'VENDASNCF', "
                       "'COMPRAMERC', 'DEVVENDA', 'DEVCOMPRA')"),
        QStringLiteral("DELETE FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS = 9001"),
        QStringLiteral("DELETE FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS = 9001"),
        QStringLiteral("DELETE FROM FATCLASSEICMS WHERE PK_CLASSEICMS = 9001"),
        QStringLiteral("DELETE FROM FATOPERFISICAADJ WHERE PK_OPERFISICAADJ BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM FATOPERFISICA WHERE PK_OPERFISICA BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE BETWEEN 9001 AND 9999"),
        QStringLiteral("UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = NULL WHERE FK_SERIENOTASAIDA = 'NFE'"),
        QStringLiteral("DELETE FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'NFE'"),
        QStringLiteral("DELETE FROM FATSERIENOTA WHERE PK_SERIENOTA = 'NFE'"),
        QStringLiteral("DELETE FROM FATPARCCONDPAGTO WHERE FK_CONDPAGTO BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM FATCONDPAGTO WHERE PK_CONDPAGTO BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM FINAPROPFINANCCUSTO WHERE PK_APROPFINANCCUSTO BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM FINAPROPFINAN WHERE PK_APROPFINAN BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO BETWEEN 9001 AND 9999"),
        QStringLiteral("DELETE FROM RMFINALIDADE WHERE PK_RMFINALIDADE BETWEEN 9001 AND 9999"),
    });
}
