// The incoming note's tools offscreen: a freight bill linked to the notes it
// carried through the link wizard while it is received (its value spread
// over their goods, all or nothing with the receipt), and the consultation
// of the purchase orders behind a note.
#include "../notaentrada_fixture.h"

#include "frmconhecimentotranspnotalink.h"
#include "frmnotaentrada.h"
#include "frmnotaentradaconsultapedidoorigem.h"

#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "lookupform.h"
#include "notaentradadao.h"
#include "pedidoentrada.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Supplier notes 901 (3 P1 and 1 P2) and 902 (3 P1), and the freight bill
// 900 of 100,00 spread by quantity.
class FreteWizardTest : public NotaEntradaTest {
protected:
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, CONHECIMENTOTRANSPORTE) "
                      "VALUES (33, 'FRETE', '1', '1')",
                      "UPDATE FATPREFERENCIA SET TIPORATEIOCONHECIMENTOTRANSP = '1'"});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        Compra(901, "30");
        m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 3 WHERE PK_ITEMPEDIDONOTA = 9011"});
        InsereItem(9012, 901, false, "P2", "1", "10", {{QStringLiteral("FK_OPERFISICA"), 13}});
        Compra(902, "30");
        m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 3 WHERE PK_ITEMPEDIDONOTA = 9021"});
        Compra(900, "100", {}, {{QStringLiteral("FK_OPERNOTA"), 33}});
        Insere(QStringLiteral("PEDIDONOTANATUREZAEXTRA"), {{QStringLiteral("PK_PEDIDONOTANATUREZAEXTRA"), 900},
                                                           {QStringLiteral("FK_PEDIDONOTA"), 900},
                                                           {QStringLiteral("FK_MACRO"), QStringLiteral("M1")},
                                                           {QStringLiteral("FK_CFOP"), QStringLiteral("C1")},
                                                           {QStringLiteral("VLRCONTABIL"), D("100")}});
        TNotaEntradaHandle::Hooks.VinculaConhecimento = &TFrmConhecimentoTranspNotaLink::Vincula;
    }
    void TearDown() override
    {
        TNotaEntradaHandle::Hooks.VinculaConhecimento = nullptr;
        KxSetModalRunner(nullptr);
        NotaEntradaTest::TearDown();
    }

    // The wizard walked by `passos` once it is on the notes page.
    void Roteiro(std::function<void(TFrmConhecimentoTranspNotaLink*)> passos)
    {
        KxSetModalRunner([this, passos](QDialog* dialogo) {
            auto* tela = qobject_cast<TFrmConhecimentoTranspNotaLink*>(dialogo);
            EXPECT_NE(tela, nullptr);
            if (!tela)
                return 0;
            ++m_aberturas;
            tela->show();
            tela->btnNext->click();
            EXPECT_EQ(tela->Pages->currentWidget(), tela->tsNotas);
            passos(tela);
            return 0;
        });
    }

    QString Recebe()
    {
        auto conhecimento = Carrega(900);
        return MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(conhecimento.get()); });
    }

    QString Links()
    {
        QStringList notas;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FK_PEDIDONOTAORIGEM FROM CONHECIMENTOTRANSPNOTALINK "
                                                             "WHERE FK_PEDIDONOTACONHECIMENTO = 900 ORDER BY 1")))
            notas << linha[0].toString();
        return notas.join(QLatin1Char(' '));
    }

    QString CustosFrete()
    {
        QStringList custos;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(), QStringLiteral("SELECT FK_PRODUTO, QTDE, PRECOUNIT FROM FATPRECOMEDIO WHERE TIPO = "
                                                   "'CT' ORDER BY PK_PRECOMEDIO")))
            custos << linha[0].toString().trimmed() + QLatin1Char(':') +
                          linha[1].value<TKxDecimal>().Rescaled(0).ToString() + QLatin1Char('x') +
                          linha[2].value<TKxDecimal>().Rescaled(4).ToString();
        return custos.join(QLatin1Char(' '));
    }

    int m_aberturas = 0;
};

TEST_F(FreteWizardTest, LinksTypedInTheWizardAreWrittenAndTheFreightSpreadOverTheirGoods)
{
    QStringList mostrados;
    Roteiro([&mostrados](TFrmConhecimentoTranspNotaLink* tela) {
        EXPECT_FALSE(tela->lkup->isEnabled()) << "the search waits for a link being typed";
        for (int nota : {901, 902}) {
            tela->btnInserir->click();
            EXPECT_TRUE(tela->lkup->isEnabled());
            tela->EscolheNota(nota);
            mostrados << tela->edtNota->text();
            tela->btnGravar->click();
            EXPECT_FALSE(tela->lkup->isEnabled());
        }
        // The last link is still being typed when the wizard finishes.
        tela->btnInserir->click();
        tela->EscolheNota(902);
        tela->btnFinish->click();
    });
    EXPECT_EQ(Recebe(), QStringLiteral("<no exception>"));
    EXPECT_EQ(m_aberturas, 1);
    EXPECT_EQ(mostrados, QStringList({"000901", "000902"})) << "the note is shown by its number";
    EXPECT_EQ(Status(900), 2);
    EXPECT_EQ(Links(), QStringLiteral("901 902 902"));
    // Each carried note counted once, however many links name it.
    EXPECT_EQ(CustosFrete(), QStringLiteral("P1:3x14.2833 P2:1x14.2900 P1:3x14.2867"));
    EXPECT_EQ(Decimal(QStringLiteral("SELECT SUM(PRECOTOTAL) FROM FATPRECOMEDIO WHERE TIPO = 'CT'")).Rescaled(2),
              Dec("100.00"));

    // The search the wizard offers lists the incoming notes by number.
    auto busca = TNotaEntradaDAO::SqlNotasParaConhecimento().CriaQuery();
    busca->Open();
    QStringList notas;
    for (busca->First(); !busca->Eof(); busca->Next())
        notas << busca->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('=') +
                     busca->FieldByName(QStringLiteral("Número"))->AsString().trimmed();
    notas.sort();
    EXPECT_EQ(notas, QStringList({"900=000900", "901=000901", "902=000902"}));
}

// Without a carried note the receipt is refused and nothing the wizard held
// is written.
TEST_F(FreteWizardTest, ReceiptRefusedWithoutLinks)
{
    const QString recusa = QString::fromUtf8("-Não é possivel continuar.\r\nNão foram informadas Notas referentes ao "
                                             "Conhecimento de Transporte.");
    struct TCaso {
        const char* nome;
        std::function<void(TFrmConhecimentoTranspNotaLink*)> passos;
    };
    const TCaso casos[] = {
        {"finished without a link", [](TFrmConhecimentoTranspNotaLink* tela) { tela->btnFinish->click(); }},
        {"finished with a link naming no note",
         [](TFrmConhecimentoTranspNotaLink* tela) {
             tela->btnInserir->click();
             tela->btnGravar->click();
             tela->btnFinish->click();
         }},
        {"a link typed, then cancelled",
         [this](TFrmConhecimentoTranspNotaLink* tela) {
             m_sink->Answer(IDYES);
             tela->btnInserir->click();
             tela->EscolheNota(901);
             tela->btnGravar->click();
             tela->btnCancFinish->click();
         }},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Roteiro(caso.passos);
        EXPECT_EQ(Recebe(), recusa);
        EXPECT_EQ(Status(900), 1);
        EXPECT_EQ(Links(), QString());
        EXPECT_EQ(CustosFrete(), QString());
    }
}

// A failure while the freight is spread undoes the links and the receipt.
TEST_F(FreteWizardTest, AFailingSpreadUndoesTheLinksWithTheReceipt)
{
    m_db.Execute({"CREATE TRIGGER TG_TESTE_FRETE FOR FATPRECOMEDIO BEFORE INSERT AS BEGIN "
                  "IF (NEW.TIPO = 'CT') THEN EXCEPTION KX_ERRO 'custo recusado'; END"});
    Roteiro([](TFrmConhecimentoTranspNotaLink* tela) {
        tela->btnInserir->click();
        tela->EscolheNota(901);
        tela->btnFinish->click();
    });
    const QString mensagem = Recebe();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("custo recusado"))) << mensagem.toStdString();
    EXPECT_EQ(Status(900), 1);
    EXPECT_EQ(Links(), QString());
    EXPECT_EQ(CustosFrete(), QString());
}

// --- the purchase orders behind a note ----------------------------------

// The note screen offers the consultation on a stored note it is not editing.
TEST(FrmNotaEntradaConsultaPedidoOrigemAcao, OfferedOnAStoredNoteOutOfEditing)
{
    struct TCaso {
        const char* nome;
        bool ativa;
        bool editando;
        int status;
        bool habilitada;
    };
    const TCaso casos[] = {{"typed", true, false, 1, true},   {"received", true, false, 4, true},
                           {"cancelled", true, false, 5, true}, {"being edited", true, true, 1, false},
                           {"no note", false, false, 0, false}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TEstadoNotaEntrada estado;
        estado.Ativa = caso.ativa;
        estado.Editando = caso.editando;
        estado.Status = caso.status;
        const TRegraAcao regra = TfrmNotaEntrada::Regras(estado).value(QStringLiteral("ActConsultaPedidoOrigem"));
        EXPECT_TRUE(regra.Visivel);
        EXPECT_EQ(regra.Habilitada, caso.habilitada);
    }
}

// Note 950 received items of orders 71 and 72 (two items of 71); note 951
// of none.
class ConsultaPedidoOrigemTest : public NotaEntradaTest {
protected:
    void TearDown() override
    {
        TFrmNotaEntradaConsultaPedidoOrigem::AbrePedido = nullptr;
        NotaEntradaTest::TearDown();
    }
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        for (int pedido : {71, 72}) {
            m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, "
                                         "DATAGERACAO, TOTALGERAL) VALUES (%1, 1, 300, 'PC%1', '2026-03-01', %1.5)")
                              .arg(pedido),
                          QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (%1)").arg(pedido),
                          QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) "
                                         "VALUES (%1, 3)")
                              .arg(pedido)});
            for (int item : {pedido * 10 + 1, pedido * 10 + 2})
                m_db.Execute({QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, "
                                             "FK_PRODUTO, QUANTIDADE) VALUES (%1, %2, 'P1', 2)")
                                  .arg(item)
                                  .arg(pedido)});
        }
        Compra(950);
        Compra(951);
        InsereItem(9502, 950, false, "P2", "1", "10", {{QStringLiteral("FK_OPERFISICA"), 13}});
        int link = 1;
        for (auto [nota, pedido] : {std::pair{9501, 711}, std::pair{9502, 712}, std::pair{9501, 721}})
            Insere(QStringLiteral("ITEMPEDIDONOTALINK"), {{QStringLiteral("PK_ITEMPEDIDONOTALINK"), link++},
                                                          {QStringLiteral("FK_ITEMNOTA"), nota},
                                                          {QStringLiteral("FK_ITEMPEDIDO"), pedido}});
    }
};

TEST_F(ConsultaPedidoOrigemTest, ListsTheNoteOrdersOnceAndOpensTheOneDoubleClicked)
{
    QStringList abertos;
    TFrmNotaEntradaConsultaPedidoOrigem::AbrePedido = [&abertos](TPedidoEntrada* pedido) {
        abertos << pedido->PKValue().toString() + QLatin1Char('/') +
                       pedido->GetFieldAsString(TPedidoNota::numero).trimmed();
    };

    auto nota = Carrega(950);
    TFrmNotaEntradaConsultaPedidoOrigem tela(nota.get());
    tela.CreateForm();
    tela.show();
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Consulta Pedido Origem"));
    ASSERT_NE(tela.qPedidosNota(), nullptr);
    QStringList pedidos;
    TKxDataSet* lista = tela.qPedidosNota();
    for (lista->First(); !lista->Eof(); lista->Next())
        pedidos << lista->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char(':') +
                       lista->FieldByName(QStringLiteral("Número"))->AsString().trimmed();
    pedidos.sort();
    EXPECT_EQ(pedidos, QStringList({"71:PC71", "72:PC72"}));

    lista->Locate(QStringLiteral("ID"), 72);
    tela.dbgPedidosDblClick();
    EXPECT_EQ(abertos, QStringList({"72/PC72"}));
}

TEST_F(ConsultaPedidoOrigemTest, ANoteWithoutOrdersListsNothingAndADoubleClickDoesNothing)
{
    int abertos = 0;
    TFrmNotaEntradaConsultaPedidoOrigem::AbrePedido = [&abertos](TPedidoEntrada*) { ++abertos; };
    auto nota = Carrega(951);
    TFrmNotaEntradaConsultaPedidoOrigem tela(nota.get());
    tela.CreateForm();
    tela.show();
    ASSERT_NE(tela.qPedidosNota(), nullptr);
    EXPECT_TRUE(tela.qPedidosNota()->IsEmpty());
    tela.dbgPedidosDblClick();
    EXPECT_EQ(abertos, 0);
}

} // namespace
