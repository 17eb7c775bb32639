// The batch release of purchase orders on screen, offscreen: rows coloured
// only while the limit kind is in use, and a selection holding an order
// outside the limit releases nothing.
#include "frmliberarpedidoentrada.h"
#include "pedidocompraliberacaohandle.h"

#include "calculoimpostositem.h"
#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "compras.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100; user 10; orders 50 (90,00) and 51 (150,00) of company 1
// waiting for release.
class FrmLiberarPedidoEntradaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (100, 'ALFA', 'ALFA', '1', 'J', 'A')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA ALFA', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', FK_INDICE = 1",
        });
        for (const auto& [chave, total] : {std::pair<int, int>{50, 90}, {51, 150}})
            m_db.Execute({
                QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, "
                               "FK_CONDPAGTO, NUMERO, TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, "
                               "DESDOBRAMENTOSUBSTRIB, FK_ENDCOMERCIAL) VALUES (%1, 1, 100, 1, 1, '0000%1', '1', "
                               "CURRENT_DATE, %2, '1', '1', 1001)")
                    .arg(chave)
                    .arg(total),
                QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (%1, '1')").arg(chave),
                QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, "
                               "FK_COMPRADOR) VALUES (%1, 1, CURRENT_DATE + 30, 3)")
                    .arg(chave),
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(chave * 10),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, "
                           "FK_MACRO, FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO, "
                           "DESCRICAORED, FK_OPERFISICA, STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
                           "VALUES (%1, %2, 'P1', 1, 'M1', 'UN', 1, 10, 10, 1, 'PARAFUSO', 'PARAF', 1, 'C', '0', %1)")
                .arg(chave * 10)
                .arg(chave),
            QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (%1, 0)").arg(chave * 10),
            QStringLiteral("INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(chave * 10),
            });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 10;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
    }

    void TearDown() override
    {
        FreeCheckAcess();
        TCalculoImpostosItem::InstalaFabrica(m_fabrica);
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql))
            linhas << kxsql::Text(linha[0]).trimmed();
        return linhas.join(QLatin1Char('|'));
    }

    std::unique_ptr<TfrmLiberarPedidoEntrada> AbrePedidos()
    {
        auto tela = std::make_unique<TfrmLiberarPedidoEntrada>();
        tela->CreateForm();
        tela->show();
        tela->btnNext->click();
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos);
        return tela;
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(FrmLiberarPedidoEntradaTest, WithoutLimitsInUseNothingIsColouredAndEverythingIsReleased)
{
    auto tela = AbrePedidos();
    EXPECT_FALSE(tela->pnlAlcada->isVisibleTo(tela.get()));
    ASSERT_EQ(tela->Handle()->QryPedidos()->RecordCount(), 2);
    EXPECT_FALSE(tela->CorDaLinha(1).isValid());
    tela->MarcaTodos(true);
    TKxScriptedMessageSink caixas({IDYES});
    tela->btnLiberar->click();
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA ORDER BY PK_PEDIDONOTA"), "3|3");
    EXPECT_EQ(tela->Handle()->QryPedidos()->RecordCount(), 0);
}

TEST_F(FrmLiberarPedidoEntradaTest, ASelectionHoldingAnOrderOutsideTheLimitReleasesNothing)
{
    m_db.Execute({"INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                  "VALUES (15, 'NIVEL', 'NIVEL', 0, 100, 15)",
                  "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (15, 15, 10)",
                  "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (15, 15)"});
    FreeCheckAlcada();
    auto tela = AbrePedidos();
    EXPECT_TRUE(tela->pnlAlcada->isVisibleTo(tela.get()));
    TKxDataSet* pedidos = tela->Handle()->QryPedidos();
    pedidos->First();  // the current row keeps the grid's colours
    EXPECT_EQ(tela->CorDaLinha(1), QColor(255, 0, 0)) << "51 is beyond the limit, nothing asked";
    tela->MarcaTodos(true);
    TKxScriptedMessageSink caixas({IDYES});
    tela->btnLiberar->click();
    EXPECT_EQ(caixas.Texts(), QStringList({QStringLiteral("Documento fora de alçada, não pode ser Liberado!")}));
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA ORDER BY PK_PEDIDONOTA"), "1|1");

    // Only the order within the limit.
    tela->MarcaTodos(false);
    pedidos->First();
    tela->gridPedidos->SetRowSelected(true);
    caixas.Clear();
    caixas.Answer(IDYES);
    tela->btnLiberar->click();
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA ORDER BY PK_PEDIDONOTA"), "3|1")
        << caixas.Texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
