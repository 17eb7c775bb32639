// The statements of other areas that read the contract tables run on a fresh
// database: the commissions of contracts and their items, the slip run's
// contract type, the note's contract and the charge rows by their item.
#include "contratos_fixture.h"

#include "comissaodao.h"
#include "comissaoporitemnotafiscaldao.h"
#include "comissaopornotafiscaldao.h"
#include "comissoesdao.h"
#include "comissoeshandle.h"
#include "enviarboletohandle.h"
#include "kxdataset.h"
#include "notasaidadao.h"
#include "sqlcomando.h"

namespace contratostest {
namespace {

using ContratoConsultasTest = ContratosTest;

int Linhas(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
    dados->Open();
    return dados->RecordCount();
}

TEST_F(ContratoConsultasTest, OtherAreasStatementsRunOnTheContractTables)
{
    const qint64 contrato = NovoContrato(100, QStringLiteral("C-1"));
    const QString item = Texto("SELECT PK_CONTRATOITEM FROM CONTRATOITEM");
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (300, 'VENDEDOR', '1', 'A')",
        QStringLiteral("INSERT INTO CONTRATOVENDEDOR (PK_CONTRATOVENDEDOR, FK_CONTRATO, FK_VENDEDOR, ESCOPOCOMISSAO, "
                       "PERCCOMISSAO) VALUES (1, %1, 300, '0', 5)")
            .arg(contrato),
        "INSERT INTO CONTRATOVENDEDORPARC (PK_CONTRATOVENDEDORPARC, FK_CONTRATOVENDEDOR, PARCELA) VALUES (1, 1, 1)",
        QStringLiteral("INSERT INTO CONTRATOITEMVENDEDOR (PK_CONTRATOITEMVENDEDOR, FK_CONTRATOITEM, FK_VENDEDOR, "
                       "ESCOPOCOMISSAO, PERCCOMISSAO) VALUES (1, %1, 300, '0', 5)")
            .arg(item),
        "INSERT INTO CONTRATOITEMVENDEDORPARC (PK_CONTRATOITEMVENDEDORPARC, FK_CONTRATOITEMVENDEDOR, PARCELA) "
        "VALUES (1, 1, 1)",
        QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, NUMEROPARCELA, "
                       "DATACOBRANCA, ATIVO) VALUES (1, %1, 1, '2024-02-10', '1')")
            .arg(item),
    });
    EXPECT_EQ(Linhas(TComissaoPorNotaFiscalDAO::SQLVendedoresSelecionados(contrato, true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorNotaFiscalDAO::SQLVendedoresDocumento(contrato, true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorNotaFiscalDAO::SQLParcelasVendedores(contrato, true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorItemNotaFiscalDAO::SQLVendedoresSelecionados(contrato, true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorItemNotaFiscalDAO::SQLItensDisponiveis(contrato, QString(), true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorItemNotaFiscalDAO::SQLItensSelecionados(contrato, true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorItemNotaFiscalDAO::SQLItensVendedorDocumento(contrato, true)), 1);
    EXPECT_EQ(Linhas(TComissaoPorItemNotaFiscalDAO::SQLParcelasItens(contrato, true)), 1);
    EXPECT_EQ(kxsql::Select(m_db.Connection(), TComissoesHandle::SqlContratoItemVendedor(),
                            {{QStringLiteral("CHAVE"), 1}})
                  .size(),
              1);
    EXPECT_EQ(kxsql::Exec(m_db.Connection(), TComissoesHandle::SqlAtualizaPercContrato(),
                          {{QStringLiteral("PERCCOMISSAO"), 6}, {QStringLiteral("CHAVE"), 1}}),
              1);
    for (bool unica : {false, true})
        EXPECT_EQ(Linhas(TComissaoDAO::SqlComissoesContrato(0, 999, D("01/01/2024"), D("31/12/2024"), unica)), 0);
    EXPECT_EQ(Linhas(TComissoesDAO::SqlItensNotasComissao(1, 0, 999, D("01/01/2024"), D("31/12/2024"))), 0);
    EXPECT_EQ(Linhas(TComissoesDAO::SqlParcelaContrato(1, 1, D("10/02/2024"))), 0);
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM FINCREC cRec WHERE 1 = 1") +
                                                   TEnviarBoletoHandle::CondicaoTipoContrato(1))
                  .value(0)
                  .value(0)
                  .toInt(),
              0);
    EXPECT_EQ(TNotaSaidaDAO::GetContratoDaNota(1), 0);
}

} // namespace
} // namespace contratostest
