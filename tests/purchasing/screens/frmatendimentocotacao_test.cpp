// The wizard that turns a supplier's winning bids into a purchase order,
// offscreen: the pages that wait for supplier and purpose, their grids showing
// the rows loaded, the quantity typed
// beyond what is pending, the fiscal proposal of the order line, and the
// order saved only when the order screen answers that it was saved.
#include "atendimentocotacaohandle.h"
#include "gradetestes.h"
#include "frmatendimentocotacao.h"

#include "calculoimpostositem.h"
#include "compras.h"
#include "itempedido.h"
#include "pedidoentrada.h"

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

#include <QLineEdit>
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

// Supplier 100 with an address in RJ; operation 1 (the company's purpose of
// incoming orders); formula M1 of physical operation 1 allowed for it;
// product P1 of fiscal class 9. Quotation 30 of company 1: item 301 of 6 P1
// won by supplier 100 at 2,00, due today.
class FrmAtendimentoCotacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', 1)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA, SENTIDO) VALUES (1, 'COMPRA', '1', 'E')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('M1', 'COMPRA', 1)",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (9, '73181500')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_CLASFISCAL) "
            "VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 'P', '1', 'UN', 'UN', 9)",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', QTDDIASVALIDADEPEDCOMPRA = 5, FK_INDICE = 1, "
            "FK_OPERNOTAENTRADA = 1",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO, NUMERO, FK_COMPRADOR) "
            "VALUES (30, 1, 1, CURRENT_DATE, 'C-30', 3)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, DESCRICAO, DESCRICAORED) VALUES (301, 30, 'P1', 'UN', 6, 1, 'PARAFUSO', 'PARAF')",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (3011, 301, 6, 0, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (3001, 301, 100, 6, 2, '1')",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (30011, 3001, 6, 0, 0, CURRENT_DATE)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
        m_abre = TFrmAtendimentoCotacao::AbrePedido();
    }

    void TearDown() override
    {
        TFrmAtendimentoCotacao::AbrePedido() = m_abre;
        TCalculoImpostosItem::InstalaFabrica(m_fabrica);
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    static void Digita(QLineEdit* edit, const char* texto)
    {
        edit->setText(QString::fromLatin1(texto));
        emit edit->editingFinished();
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
    std::function<int(TPedidoEntrada*)> m_abre;
};

TEST_F(FrmAtendimentoCotacaoTest, ACancelledReviewLeavesTheQuotationAndASavedOneOrders)
{
    TKxScriptedMessageSink caixas({});
    QList<int> respostas = {-2, -1};
    int aberturas = 0;
    TFrmAtendimentoCotacao::AbrePedido() = [&](TPedidoEntrada* pedido) {
        ++aberturas;
        EXPECT_EQ(pedido->GetItems()->RecordCount(), 1);
        return respostas.takeFirst();
    };
    auto tela = std::make_unique<TFrmAtendimentoCotacao>();
    tela->CreateForm();
    tela->show();
    TKxDataSet* cabecalho = tela->Handle()->Cabecalho();
    EXPECT_EQ(cabecalho->FieldByName(QStringLiteral("fk_operNota"))->AsInteger(), 1) << "the company's purpose";
    // Without a supplier the first page stays, and says why.
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
    ASSERT_EQ(caixas.Asked().size(), 1);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Informe o Fornecedor para selecionar as cotações."));
    cabecalho->Edit();
    cabecalho->FieldByName(QStringLiteral("fk_cliFor"))->SetAsInteger(100);
    cabecalho->Post();
    tela->edtCotacao->setText(QStringLiteral("30"));
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsProdutos);
    TKxDataSet* linhas = tela->Handle()->Pendencias();
    ASSERT_EQ(linhas->RecordCount(), 1);
    EXPECT_TRUE(MostraAsLinhas(tela->dbgPendencias, 1));

    // Beyond the pending quantity: warned, kept as typed; back to what is pending.
    Digita(tela->quantAtender, "7");
    ASSERT_EQ(caixas.Asked().size(), 2);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Quantidade informada excede a quantidade Pendente!"));
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("quantAtender"))->AsBCD().Rescaled(0).ToString(), "7");
    tela->btnAtenderTodos->click();
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("quantAtender"))->AsBCD().Rescaled(0).ToString(), "6");

    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsItens);
    TKxDataSet* itens = tela->Handle()->Itens();
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_TRUE(MostraAsLinhas(tela->dbgItens, 1));
    EXPECT_EQ(itens->FieldByName(QStringLiteral("Fk_ClasFiscal"))->AsInteger(), 9);
    itens->Edit();
    itens->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(1);
    itens->FieldByName(QStringLiteral("fk_macro"))->SetAsString(QStringLiteral("M1"));
    itens->FieldByName(QStringLiteral("fk_operFisica"))->SetAsString(QString());
    itens->Post();
    tela->FK_MacroExit();
    EXPECT_EQ(itens->FieldByName(QStringLiteral("fk_operFisica"))->AsString(), "1");

    // Cancelled on the order screen: nothing written.
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsProcesso);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "0");
    EXPECT_EQ(Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG"), "0");
    EXPECT_EQ(Texto("SELECT FK_COTACAOSTATUS FROM COTACAO"), "1");

    // Saved there: the order and the quantity in transit.
    tela->btnBack->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsItens);
    tela->btnNext->click();
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOENTRADA"), "1");
    EXPECT_EQ(Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG"), "6");
    EXPECT_FALSE(tela->btnBack->isEnabled());
    EXPECT_EQ(caixas.Asked().size(), 2) << (caixas.Asked().isEmpty() ? "" : caixas.Last().Text.toStdString());
    tela->close();
}

} // namespace
