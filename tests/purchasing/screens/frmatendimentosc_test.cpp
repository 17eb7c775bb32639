// The wizard that serves purchase requests with one purchase order,
// offscreen: the quantity typed beyond what is pending, the pages that do not
// move on without supplier and operation or without the item's fiscal data,
// and the order saved only when the order screen answers that it was saved.
#include "atendimentoschandle.h"
#include "frmatendimentosc.h"

#include "calculoimpostositem.h"
#include "compras.h"
#include "itempedido.h"
#include "pedidoentrada.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDateEdit>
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

// Supplier 100 with a commercial address; default buyer 3; operation 1;
// formula M1 of physical operation 1; product P1 of fiscal class 9. Request 1
// (released) asks 6 P1 on schedule row 111, due in two days.
class FrmAtendimentoScTest : public ::testing::Test {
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
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', QTDDIASVALIDADEPEDCOMPRA = 5, FK_INDICE = 1",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 2, CURRENT_DATE, 5)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM, DESCRICAO, DESCRICAORED) VALUES (11, 1, 1, 'P1', 'UN', 6, 1, 'PARAFUSO', 'PARAFUSO')",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (111, 11, 6, 0, 0, CURRENT_DATE + 2)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
        m_abre = TFrmAtendimentoSC::AbrePedido();
    }

    void TearDown() override
    {
        TFrmAtendimentoSC::AbrePedido() = m_abre;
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

    static void Poe(TKxDataSet* dados, const char* campo, const QVariant& valor)
    {
        if (dados->State() == dsBrowse)
            dados->Edit();
        TKxField* f = dados->FieldByName(QString::fromLatin1(campo));
        if (valor.typeId() == QMetaType::Int)
            f->SetAsInteger(valor.toInt());
        else
            f->SetAsString(valor.toString());
        dados->Post();
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
    std::function<int(TPedidoEntrada*)> m_abre;
};

TEST_F(FrmAtendimentoScTest, PagesWaitForTheirDataAndTheOrderIsSavedOnlyWhenTheOrderScreenSaved)
{
    TKxScriptedMessageSink caixas({});
    QList<int> respostas = {-2, -1};
    int aberturas = 0;
    TFrmAtendimentoSC::AbrePedido() = [&](TPedidoEntrada* pedido) {
        ++aberturas;
        EXPECT_EQ(pedido->GetItems()->RecordCount(), 1);
        return respostas.takeFirst();
    };
    auto tela = std::make_unique<TFrmAtendimentoSC>();
    tela->CreateForm();
    tela->show();
    tela->dtEmissaoFinal->setDate(m_db.Connection()->DATE().addDays(30));
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsInfo);
    TKxDataSet* linhas = tela->Handle()->Programacoes();
    ASSERT_EQ(linhas->RecordCount(), 1);

    // Beyond the pending quantity: warned, kept as typed.
    Digita(tela->quantAtender, "7");
    ASSERT_EQ(caixas.Asked().size(), 1);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Quantidade informada excede a quantidade Pendente!"));
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("QUANTATENDER"))->AsBCD().Rescaled(0).ToString(), "7");
    Digita(tela->quantAtender, "0");
    tela->dbgProgrDblClick();
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("QUANTATENDER"))->AsBCD().Rescaled(0).ToString(), "6");

    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsInfoPedido);
    TKxDataSet* cabecalho = tela->Handle()->Cabecalho();
    // Without supplier, then without operation, the page stays and says why.
    const struct {
        const char* campo;
        const char* mensagem;
    } cabecalhos[] = {{"fk_cliFor", "Informe o Fornecedor do pedido."}, {"fk_operNota", "Informe a Finalidade do Pedido."}};
    for (const auto& c : cabecalhos) {
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsInfoPedido) << c.campo;
        EXPECT_EQ(caixas.Last().Text, QString::fromUtf8(c.mensagem)) << c.campo;
        Poe(cabecalho, c.campo, c.campo == QLatin1String("fk_cliFor") ? 100 : 1);
    }
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsItens);

    // The item's fiscal data, one piece at a time.
    TKxDataSet* itens = tela->Handle()->Itens();
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(itens->FieldByName(QStringLiteral("Fk_ClasFiscal"))->AsInteger(), 9);
    Poe(itens, "fk_operNota", 0);
    itens->Edit();
    itens->FieldByName(QStringLiteral("vlrUnitarioIndice"))->SetAsBCD(TKxDecimal::FromInt(2));
    itens->Post();
    for (const char* campo : {"fk_operNota", "fk_macro"}) {
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsItens) << campo;
        EXPECT_TRUE(caixas.Last().Text.startsWith(QStringLiteral("Informe a Finalidade, a Fórmula Fiscal"))) << campo;
        Poe(itens, campo, campo == QLatin1String("fk_operNota") ? QVariant(1) : QVariant(QStringLiteral("M1")));
    }
    tela->FK_MacroChange();
    EXPECT_EQ(itens->FieldByName(QStringLiteral("fk_operFisica"))->AsString(), "1");
    EXPECT_EQ(caixas.Asked().size(), 5) << "every refusal says why";

    // Cancelled on the order screen: nothing written.
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsProcesso);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "0");
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA"), "0.0000");

    // Saved there: the order and the quantity in process.
    tela->btnBack->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsItens);
    tela->btnNext->click();
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOENTRADA"), "1");
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA"), "6.0000");
    EXPECT_FALSE(tela->btnBack->isEnabled());
    EXPECT_EQ(caixas.Asked().size(), 5) << (caixas.Asked().isEmpty() ? "" : caixas.Last().Text.toStdString());
    tela->close();
}

} // namespace
