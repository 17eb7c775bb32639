// The ranking wizards offscreen: the grid and the chart filled from the
// same rows, the product codes without "/" once the chart is shown.
#include "../../receivables/crecconsultas_fixture.h"

#include "curvaabcclientebufferhandle.h"
#include "curvaabcprodvendabufferhandle.h"
#include "frmcurvaabcclientennf.h"
#include "frmcurvaabcprodvendnnf.h"

#include "fraperiodo.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxpiechart.h"

#include <QLineEdit>

namespace curvasabc_telas_test {

using crecconsultas_fixture::CRecTest;

class CurvaABCTelasTest : public CRecTest {};

TEST_F(CurvaABCTelasTest, ClientWizardFillsGridAndChartFromTheRanking)
{
    Titulo({.chave = 1, .cliente = 10, .valor = "600.00"});
    Titulo({.chave = 2, .cliente = 11, .valor = "300.00"});
    TFrmCurvaABCClienteNNF tela;
    tela.CreateForm();
    tela.fraPeriodo->SetDataInicial(QDate(2026, 1, 1));
    tela.fraPeriodo->SetDataFinal(QDate(2026, 1, 31));
    tela.edtQuantidade->setText(QStringLiteral("abc"));
    EXPECT_EQ(tela.QuantidadeMaxima(), 10);
    tela.tsConsultaShow();
    ASSERT_EQ(tela.Buffer()->DataSet()->RecordCount(), 2);
    tela.tsComportamentoShow();
    ASSERT_EQ(tela.Chart->Pontos().size(), 2);
    EXPECT_EQ(tela.Chart->Pontos()[0].Rotulo.trimmed(), QStringLiteral("D'ÁVILA & CIA"));
    EXPECT_DOUBLE_EQ(std::abs(tela.Chart->Pontos()[0].Valor), 600.0);
    EXPECT_DOUBLE_EQ(std::abs(tela.Chart->Pontos()[1].Valor), 300.0);
}

TEST_F(CurvaABCTelasTest, ProductWizardDropsTheSlashOnceTheChartIsShown)
{
    m_db.Execute({
        "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (91, '0', '1') MATCHING (PK_OPERNOTA)",
        "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
        "MATCHING (PK_NOTASAIDASTATUS)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO) VALUES ('A/1', 'CARO', '1')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, DATAGERACAO, "
        "TIPODOCUMENTO) VALUES (1, '1', 10, 1, 91, '2026-01-01', '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (1, '2026-01-01')",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (1, 2)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, FK_UNIDADEFISICA, "
        "VLRUNITARIO, DESCRICAO, TOTALLIQUIDO) VALUES (1, 1, 'A/1', 3, 'UN', 1, 'CARO', 90)",
    });
    TFrmCurvaABCProdVendNNF tela;
    tela.CreateForm();
    tela.fraPeriodo->SetDataInicial(QDate(2026, 1, 1));
    tela.fraPeriodo->SetDataFinal(QDate(2026, 1, 31));
    tela.tsConsultaShow();
    TKxField* codigo = tela.Buffer()->Campo(QStringLiteral("Código"));
    tela.Buffer()->DataSet()->First();
    EXPECT_EQ(codigo->AsString().trimmed(), QStringLiteral("A/1"));
    tela.tsComportamentoShow();
    tela.Buffer()->DataSet()->First();
    EXPECT_EQ(codigo->AsString().trimmed(), QStringLiteral("A1"));
    ASSERT_EQ(tela.Chart->Pontos().size(), 1);
    EXPECT_EQ(tela.Chart->Pontos()[0].Rotulo.trimmed(), QStringLiteral("CARO"));
    EXPECT_DOUBLE_EQ(tela.Chart->Pontos()[0].Valor, 90.0);
}

}  // namespace curvasabc_telas_test
