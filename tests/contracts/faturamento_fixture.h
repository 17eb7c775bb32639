/*
 * Extends the contract fixture with what a real billing run reads: unit UN on the products, an
 * expense product D1, operation 901 with its fiscal default pointing to macro MS and that macro's
 * three CFOPs, payment terms 901, 905 and 930, series S, note complement 901, a third client,
 * delivery addresses for clients 100 to 102, and sellers 200 and 201. SetUp then installs the tax
 * calculation and invoicing services and turns per-note commission off. Aprovado creates a
 * contract and marks it approved. Fatura drives TContratoManutencaoGerarNotaFiscalHandle for one
 * processing date and returns the notes it reports. Estado snapshots the billing tables so a test
 * can check that a run changed nothing.
 */
#pragma once

// Contracts ready to be billed into outgoing notes: a service operation and
// formula with their CFOPs, a series, the company's note complement, a cash,
// a custom (special 5) and a 30-day payment term, delivery addresses for
// clients 100 to 102, an expense product and two sellers; the tax engine and
// the invoicing services installed.
#include "contratos_fixture.h"

#include "calcimpostosfaturamento.h"
#include "config.h"
#include "contratomanutencaogerarnotafiscalhandle.h"
#include "faturamento.h"

namespace contratostest {

class FaturamentoContratoTest : public ContratosTest {
protected:
    void SetUp() override
    {
        // Must run first: the rows below update S1 and give addresses to clients 100 and 101, and
        // the base SetUp is what inserts them.
        ContratosTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE FATPRODUTO SET FK_UNIDADEESTOQUE = 'UN', FK_UNIDADEVENDA = 'UN'",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADEVENDA) VALUES ('D1', 'DESPESA DE VIAGEM', 'VIAGEM', 'S', '1', 'UN', 'UN')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, SERVICO) VALUES (901, 'SERVICO', '1', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('5.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('6.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('7.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, MACROATIVA, SAIDA, FK_CFOPFORA, FK_CFOPEXT, FK_CFOPEST) "
            "VALUES ('MS', 'SERVICO', '1', '1', '6.933', '7.933', '5.933')",
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1' WHERE PK_OPERNOTA = 901",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
            "VALUES (901, 901, 'MS', 'MS')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (901, 'A VISTA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (905, 'CUSTOMIZADA', 5)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (930, '30 DIAS')",
            "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE, MODELODOCTO) VALUES ('S', 'SERVICO', "
            "'S', '99') MATCHING (PK_SERIENOTA)",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, "
            "FK_MACRO, FK_MACROPESFISICA, FK_OPERFISICA, ATIVO, DESDOBRAMENTOIPI, FK_SERIENOTA) "
            "VALUES (901, 901, 901, 'MS', 'MS', 1, 1, '1', 'S')",
            "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, "
            "TIPOLINK) VALUES (901, 901, 1, 1)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (102, 'CLIENTE TRES', '1', 'A')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', '1', 'RUA UM', 'SP')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1002, 101, 1, '1', '1', '1', 'RUA DOIS', 'SP')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1003, 102, 1, '1', '1', '1', 'RUA TRES', 'SP')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
        });
        // The tax calculation is installed before invoicing, and commission is then set to per
        // item, so each test starts on the per-item seller path unless it calls Comissao(true).
        InstalaCalculoImpostos();
        InstalaFaturamento();
        Comissao(false);
    }

    void Comissao(bool porNota)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '%1'").arg(porNota ? 1 : 0)});
        // Rereads the general configuration after the UPDATE, so the flag takes effect within the
        // same test.
        GetConfigGeral()->Load();
    }

    // A contract approved for billing (status 8), one monthly item due on the 10th from 01/2024.
    qint64 Aprovado(int cliente, const QString& numero)
    {
        // Uses NovoContrato's defaults: start 01/01/2024, due day 10, adjustment period 11 and
        // index IGPM.
        const qint64 chave = NovoContrato(cliente, numero);
        Status(chave, TContrato::StatusAprovadoCobranca);
        return chave;
    }

    qint64 Item(qint64 contrato)
    {
        // MIN picks the first item created, which is the only item of a default contract. With no
        // items, the empty text converts to 0.
        return Texto(QStringLiteral("SELECT MIN(PK_CONTRATOITEM) FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(contrato))
            .toLongLong();
    }

    TNotasGeradas Fatura(const QDate& data, bool simulacao = false, const QVector<qint64>& selecionados = {})
    {
        TContratoManutencaoGerarNotaFiscalHandle handle;
        handle.Empresa = 1;
        handle.Simulacao = simulacao;
        handle.SetDataProcessamento(data);
        // Each selected key is marked. Executa's second argument is true only for an empty list.
        // The tests expect an empty list to bill every due contract and a non-empty one to bill
        // only the marked keys.
        for (qint64 chave : selecionados)
            handle.MarcaContrato(chave, true);
        handle.Executa(TFiltroFaturamento{}, selecionados.isEmpty());
        return handle.NotasGeradas();
    }

    // What every billing table holds, to compare before and after a run.
    QString Estado()
    {
        // Returns a single line through RDB$DATABASE. It holds the row counts of the note tables,
        // the charge count with the sum of charged values as "count/sum", the list of next charge
        // dates, and the number of billed expenses. Any write a run makes to these tables shows up
        // as a different string.
        return Texto(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PEDIDONOTA), (SELECT COUNT(*) FROM ITEMPEDIDONOTA), "
            "(SELECT COUNT(*) FROM CONTRATOITEMNOTALINK), (SELECT COUNT(*) FROM PEDIDONOTACONDPAGTO), "
            "(SELECT COUNT(*) FROM PEDIDONOTAVENDEDOR), (SELECT COUNT(*) FROM ITEMPEDIDONOTAVENDEDOR), "
            "(SELECT COUNT(*) || '/' || COALESCE(SUM(VALORCOBRADO), 0) FROM CONTRATOITEMCOBRANCA), "
            "(SELECT LIST(DATAPROXIMACOBRANCA) FROM CONTRATOITEM), "
            "(SELECT COUNT(*) FROM DESPESASEXTRASCLIENTE WHERE COBRADO = '1') FROM RDB$DATABASE"));
    }
};

} // namespace contratostest
