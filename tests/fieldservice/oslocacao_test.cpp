// Rental service orders: the closing against the hour meter, the checklist
// and the next changes it moves, the pricing and the product tree of the
// items, the requisition and the note of an order, the preventive release and
// the print selection.
#include "campo_fixture.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "liberacaoospreventiva.h"
#include "manoslocacao.h"
#include "manrelosdao.h"
#include "itemnotasaida.h"
#include "notasaida.h"

#include <memory>

namespace campotest {
namespace {

// Machine E1 (hour meter at 1000, rented) with two preventive items: oil
// filter every 500 (next at 1200) and air filter every 250 (next at 1100).
// Parts have a stock place in company 1; table 1 prices FOLEO 30 and FAR 20,
// table 2 (the client's) FOLEO 45, table 3 (the company's) FAR 25.
class OSLocacaoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        // E1 is made with situation L, which the later checks read back as the machine's
        // situation.
        Equipamento(QStringLiteral("E1"), QStringLiteral("L"));
        // FOLEO has two stock places. Place 6 is not the default and place 5 is, so items must
        // land on 5. The contract points at table 1, client 100 at table 2, and the preference at
        // table 3, which gives each pricing case its own table.
        m_db.Execute({
            "UPDATE MANEQUIPAMENTO SET CONTROLAHORIMETRO = '1', HORIMETROATUAL = 1000",
            "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
            "QTDEPROXIMATROCA, PERCMINPROXIMATROCA, ORDEM) VALUES (11, 'E1', 'FOLEO', 500, 1200, 0, 1)",
            "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
            "QTDEPROXIMATROCA, PERCMINPROXIMATROCA, ORDEM) VALUES (12, 'E1', 'FAR', 250, 1100, 0, 2)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE FATPRODUTO SET FK_UNIDADEESTOQUE = 'UN'",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (5, 'ALMOXARIFADO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (6, 'OFICINA', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ESTOQUEDEFAULT) VALUES (1, "
            "'FOLEO', 6, '0')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ESTOQUEDEFAULT) VALUES (2, "
            "'FOLEO', 5, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ESTOQUEDEFAULT) VALUES (3, "
            "'FAR', 5, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ESTOQUEDEFAULT) VALUES (4, "
            "'CORR', 5, '1')",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'REAL', 'LOCACAO') "
            "MATCHING (PK_TABPRECO)",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (2, 'REAL', 'CLIENTE') "
            "MATCHING (PK_TABPRECO)",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (3, 'REAL', 'EMPRESA') "
            "MATCHING (PK_TABPRECO)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 1, 'FOLEO', 30)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (2, 1, 'FAR', 20)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (3, 2, 'FOLEO', 45)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (4, 3, 'FAR', 25)",
            "UPDATE FATCONTRATOSERVICO SET FK_TABPRECO = 1",
            "UPDATE ALLCLIFOR SET FK_TABPRECO = 2 WHERE PK_CLIFOR = 100",
            "UPDATE OR INSERT INTO FATPREFERENCIA (PK_PREFERENCIA, FK_TABPRECO) VALUES (1, 3) MATCHING "
            "(PK_PREFERENCIA)",
        });
    }

    // A new external corrective order of E1 under contract 50, not stored.
    void NovaOrdem(TManOSLocacao& os, const char* tipo = "C", const char* grupo = "E")
    {
        // Novo starts a new order in memory. Nothing reaches MANOS until Grava.
        os.Novo();
        TKxDataSet* q = os.OS();
        q->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(QString::fromLatin1(tipo));
        q->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->SetAsString(QString::fromLatin1(grupo));
        q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
        q->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(100);
        q->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsInteger(50);
        q->FieldByName(QStringLiteral("DESCRICAODEFEITO"))->SetAsString(QStringLiteral("TROCA DE FILTROS"));
        q->FieldByName(QStringLiteral("SOLICITANTE"))->SetAsString(QStringLiteral("JOSE"));
        q->FieldByName(QStringLiteral("FK_TECNICO"))->SetAsInteger(3);
        q->FieldByName(QStringLiteral("LOCALSERVICO"))->SetAsString(QStringLiteral("OBRA CENTRO"));
    }

    // Setting a closing date makes Grava check the typed reading against the machine's meter and
    // then write it.
    void Fecha(TManOSLocacao& os, int leitura)
    {
        TKxDataSet* q = os.OS();
        q->FieldByName(QStringLiteral("DATAFECHAMENTO"))->SetAsDate(QDate(2026, 12, 10));
        q->FieldByName(QStringLiteral("HORAFECHAMENTO"))->SetAsString(QStringLiteral("17:30"));
        q->FieldByName(QStringLiteral("QTDECONTROLE"))->SetAsInteger(leitura);
    }

    // The calls must run in this order. ProdutoDoItem fills price, stock place and unit from the
    // product, and QuantidadeDoItem works on the quantity just typed. GravaItem keeps the item
    // with the order, and the table only gets it with Grava.
    void Item(TManOSLocacao& os, const char* produto, int quantidade, const char* faturar = "1")
    {
        os.NovoItem();
        os.Itens()->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QString::fromLatin1(produto));
        os.ProdutoDoItem();
        os.Itens()->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsInteger(quantidade);
        os.QuantidadeDoItem();
        os.Itens()->FieldByName(QStringLiteral("FATURAR"))->SetAsString(QString::fromLatin1(faturar));
        os.GravaItem();
    }

    // Returns the reading and the situation, for example "1000.0000 L".
    QString Maquina() { return Texto(QStringLiteral("SELECT HORIMETROATUAL, FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO")); }
    QString ProximasTrocas()
    {
        return Texto(QStringLiteral("SELECT FK_PRODUTO, QTDEPROXIMATROCA FROM MANEQUIPAMENTOITEMPREV ORDER BY "
                                    "PK_EQUIPAMENTOITEMPREV"));
    }
};

TEST_F(OSLocacaoTest, ClosingChecksAndWritesTheHourMeterWithTheOrder)
{
    struct Caso {
        const char* Nome;
        bool Fecha;
        int Leitura;
        QString Erro;
        QString MaquinaDepois;
    };
    // A reading equal to the meter passes, and a reading of 0 counts as none. Open orders skip the
    // check, so a missing reading is fine there.
    const Caso casos[] = {
        {"open order never checks the meter", false, 0, {}, "1000.0000 L"},
        {"equal reading passes and is written", true, 1000, {}, "1000.0000 L"},
        {"higher reading is written", true, 1300, {}, "1300.0000 L"},
        {"lower reading refuses the save", true, 900, "-Horimetro atual maior que o informado, Verifique.",
         "1000.0000 L"},
        {"no reading refuses the save", true, 0, "-Informe o horimetro.", "1000.0000 L"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts with no orders and the meter at 1000, since an earlier case writes
        // 1300.
        m_db.Execute({"DELETE FROM MANOS", "UPDATE MANEQUIPAMENTO SET HORIMETROATUAL = 1000"});
        TManOSLocacao os;
        NovaOrdem(os);
        if (caso.Fecha)
            Fecha(os, caso.Leitura);
        if (caso.Erro.isEmpty()) {
            os.Grava();
            EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "1");
        } else {
            EXPECT_EQ(MensagemDe([&] { os.Grava(); }), caso.Erro);
            // CampoRecusa names the field the refusal belongs to, which is the reading in both
            // refused cases.
            EXPECT_EQ(os.CampoRecusa(), "QTDECONTROLE");
            // A refused save stores nothing.
            EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "0");
        }
        // A corrective order leaves the situation L even when it writes a higher reading.
        EXPECT_EQ(Maquina(), caso.MaquinaDepois);
    }
}

TEST_F(OSLocacaoTest, FailedSaveLeavesTheMachineAsItWas)
{
    TManOSLocacao os;
    NovaOrdem(os, "P", "I");
    // Loads the checklist from the machine's preventive items in their ORDEM order, so the first
    // row is FOLEO.
    os.CarregaPreventiva();
    os.Preventiva()->First();
    os.Preventiva()->Edit();
    // "T" marks the item as changed, which moves its next change on save. FOLEO goes from 1300 +
    // 500 to 1800.
    os.Preventiva()->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("T"));
    os.Preventiva()->Post();
    Fecha(os, 1300);
    // Grava runs the callback after writing the order. Its throw undoes everything written with
    // it: the reading, the situation, the next changes, the order and its checklist rows.
    EXPECT_EQ(MensagemDe([&] { os.Grava([] { throw EKxError(QStringLiteral("-falha depois da ordem")); }); }),
              "-falha depois da ordem");
    EXPECT_EQ(Maquina(), "1000.0000 L");
    EXPECT_EQ(ProximasTrocas(), "FOLEO 1200.0000|FAR 1100.0000");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOSITEMPREV")), "0");
    // The edits stay in hand: the same save goes through once the fault is gone.
    os.Grava();
    // A closed internal preventive order writes the reading and sets situation D. Compare the
    // external order below, which keeps L.
    EXPECT_EQ(Maquina(), "1300.0000 D");
    EXPECT_EQ(ProximasTrocas(), "FOLEO 1800.0000|FAR 1100.0000");
}

TEST_F(OSLocacaoTest, ChecklistMovesOnlyChangedItemsFromTheTypedReading)
{
    TManOSLocacao os;
    NovaOrdem(os, "P", "I");
    os.CarregaPreventiva();
    // A second load adds no rows. The two machine items stay two.
    os.CarregaPreventiva();
    EXPECT_EQ(os.Preventiva()->RecordCount(), 2);
    // FOLEO gets V and FAR gets T, so only FAR counts as changed once the order closes.
    const char* situacoes[] = {"V", "T"};
    int i = 0;
    for (os.Preventiva()->First(); !os.Preventiva()->Eof(); os.Preventiva()->Next()) {
        os.Preventiva()->Edit();
        os.Preventiva()->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QString::fromLatin1(situacoes[i++]));
        os.Preventiva()->Post();
    }
    os.Grava();
    // Not closed yet: nothing of the machine moves.
    EXPECT_EQ(ProximasTrocas(), "FOLEO 1200.0000|FAR 1100.0000");
    EXPECT_EQ(Maquina(), "1000.0000 L");
    const qint64 chave = os.Chave();
    TManOSLocacao outra;
    // Abre loads the stored checklist, and loading again still adds no duplicates.
    outra.Abre(chave);
    EXPECT_EQ(outra.Preventiva()->RecordCount(), 2);
    outra.CarregaPreventiva();
    EXPECT_EQ(outra.Preventiva()->RecordCount(), 2);
    // Edita must come before changing a stored order.
    outra.Edita();
    Fecha(outra, 1150);
    outra.Grava();
    // FAR: 1150 typed + 250, not its old 1100 + 250; FOLEO only verified.
    EXPECT_EQ(ProximasTrocas(), "FOLEO 1200.0000|FAR 1400.0000");
    EXPECT_EQ(Maquina(), "1150.0000 D");
    // Once closed, the order refuses editing and deletion with the same texts TClassManOS uses.
    EXPECT_EQ(MensagemDe([&] { outra.Edita(); }), "-Alteração em OS não permitida!\r\nFechamento já foi realizado !");
    EXPECT_EQ(MensagemDe([&] { outra.Exclui(); }),
              "-Exclusão não permitida!\r\nO Fechamento desta Ordem de Serviço já foi realizado !");
}

TEST_F(OSLocacaoTest, ExternalPreventiveOrderKeepsTheMachineRented)
{
    TManOSLocacao os;
    NovaOrdem(os, "P", "E");
    Fecha(os, 1100);
    os.Grava();
    // The reading is written, but an external preventive order keeps the machine rented (L).
    EXPECT_EQ(Maquina(), "1100.0000 L");
}

TEST_F(OSLocacaoTest, ItemsArePricedByTheTableOfTheKindOfOrder)
{
    struct Caso {
        const char* Nome;
        const char* Tipo;
        bool Contrato;
        const char* Produto;
        QString Preco;
    };
    // An order of type C uses the contract's table (1), and type A uses the client's (2). A
    // product missing from the contract's table is priced 0 and does not fall back to another
    // table. With no contract, the company's preference table (3) is used.
    const Caso casos[] = {
        {"contract's table", "C", true, "FOLEO", "30.0000"},
        {"AVULSA takes the client's table", "A", true, "FOLEO", "45.0000"},
        {"zero contract price is kept", "C", true, "CORR", "0.0000"},
        {"no contract: the company's table", "C", false, "FAR", "25.0000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TManOSLocacao os;
        NovaOrdem(os, caso.Tipo);
        // Clearing the contract sends pricing to the preference table.
        if (!caso.Contrato)
            os.OS()->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->Clear();
        os.NovoItem();
        TKxDataSet* it = os.Itens();
        it->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QString::fromLatin1(caso.Produto));
        os.ProdutoDoItem();
        it->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsInteger(3);
        os.QuantidadeDoItem();
        EXPECT_EQ(it->FieldByName(QStringLiteral("PRUNITARIOREAL"))->AsBCD().ToString(), caso.Preco);
        // The default stock place (5) is chosen over FOLEO's other place (6).
        EXPECT_EQ(it->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->AsInteger(), 5);
        EXPECT_EQ(it->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->AsString(), "UN");
        // A zero price is refused by both GravaItem and Grava until one is typed. "12,5" is typed
        // with a decimal comma, and PrecoDoItem recomputes the item: 3 x 12.5 = 37.5.
        if (caso.Preco == QLatin1String("0.0000")) {
            EXPECT_EQ(MensagemDe([&] { os.GravaItem(); }), "-Obrigatório informar o campo \"Preço Unitário\" !");
            EXPECT_EQ(MensagemDe([&] { os.Grava(); }), "-Obrigatório informar o campo \"Preço Unitário\" !");
            it->FieldByName(QStringLiteral("PRUNITARIOREAL"))->SetAsString(QStringLiteral("12,5"));
            os.PrecoDoItem();
        }
        os.GravaItem();
        os.Grava();
    }
    // Each case stored its own order with one item. The totals are quantity times price: 3 x 30 =
    // 90, 3 x 45 = 135 and 3 x 25 = 75.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, TOTALITEM, FATURAR FROM MANOSITEM "
                                   "ORDER BY PK_OSITEM")),
              "FOLEO 3.0000 30.0000 90.0000 0|FOLEO 3.0000 45.0000 135.0000 0|CORR 3.0000 12.5000 37.5000 0|"
              "FAR 3.0000 25.0000 75.0000 0");
}

TEST_F(OSLocacaoTest, ItemStepsRefuseWhatCannotBeStored)
{
    TManOSLocacao os;
    NovaOrdem(os);
    os.NovoItem();
    TKxDataSet* it = os.Itens();
    // An item with no product is refused before anything else is checked.
    EXPECT_EQ(MensagemDe([&] { os.GravaItem(); }), "-Obrigatório informar o campo \"Código do Produto\" !");
    // GER has no stock-place row in this fixture, so the product step refuses it and names
    // FK_PRODUTO.
    it->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("GER"));
    EXPECT_EQ(MensagemDe([&] { os.ProdutoDoItem(); }), "-Local de estoque não cadastrado para este produto !!!");
    EXPECT_EQ(os.CampoRecusa(), "FK_PRODUTO");
    it->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("FAR"));
    os.ProdutoDoItem();
    // The quantity step refuses an empty quantity and names QUANTIDADE.
    EXPECT_EQ(MensagemDe([&] { os.QuantidadeDoItem(); }), "-Obrigatório informar o campo \"Quantidade\" !");
    EXPECT_EQ(os.CampoRecusa(), "QUANTIDADE");
}

TEST_F(OSLocacaoTest, ProductTreeAddsEachProductOnce)
{
    // KIT: 2 x SUB and 1 x FAR; SUB: 3 x FOLEO and 1 x CORR. FAR is already an item.
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE) VALUES ('KIT', "
        "'KIT REVISAO', 'KIT', '1', 'UN')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE) VALUES ('SUB', "
        "'CONJUNTO', 'SUB', '1', 'UN')",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ESTOQUEDEFAULT) VALUES (9, "
        "'SUB', 5, '1')",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) VALUES (1, "
        "'KIT', 'SUB', 1, 2)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) VALUES (2, "
        "'KIT', 'FAR', 2, 1)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) VALUES (3, "
        "'SUB', 'FOLEO', 1, 3)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) VALUES (4, "
        "'SUB', 'CORR', 2, 1)",
        // A tree that leads back to its root must not run forever.
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) VALUES (5, "
        "'CORR', 'KIT', 1, 1)",
    });
    // The tree is flattened depth first by ORDEM, with quantities multiplied down the path. SUB is
    // 2, FOLEO is 2 x 3 = 6, CORR is 2 x 1 = 2, and FAR is 1. The CORR to KIT edge is not followed
    // back around.
    QStringList arvore;
    for (const auto& linha : TManOSLocacao::ExplodeArvore(QStringLiteral("KIT")))
        arvore << QStringLiteral("%1 %2 %3").arg(linha.Seq).arg(linha.Produto, linha.Quantidade.ToString());
    EXPECT_EQ(arvore.join(QLatin1Char('|')), "1 SUB 2.0000|2 FOLEO 6.0000|3 CORR 2.0000|4 FAR 1.0000");

    TManOSLocacao os;
    NovaOrdem(os);
    Item(os, "FAR", 4);
    // FAR has no tree, so nothing is added and the call returns false.
    EXPECT_FALSE(os.IncluiItensArvore(QStringLiteral("FAR")));
    EXPECT_TRUE(os.IncluiItensArvore(QStringLiteral("KIT")));
    QStringList itens;
    for (os.Itens()->First(); !os.Itens()->Eof(); os.Itens()->Next())
        itens << os.Itens()->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString() + QLatin1Char(' ') +
                     os.Itens()->FieldByName(QStringLiteral("QUANTIDADE"))->AsBCD().ToString();
    // FAR is already an item, so it keeps its 4 and is not added again. The other products follow
    // in tree order.
    EXPECT_EQ(itens.join(QLatin1Char('|')), "FAR 4.0000|SUB 2.0000|FOLEO 6.0000|CORR 2.0000");
}

// Adds cost centre 7, purposes 2 and 3, and a session NomeCooperador to the rental fixture before
// requisitions are made.
class OSRequisicaoTest : public OSLocacaoTest {
protected:
    void SetUp() override
    {
        OSLocacaoTest::SetUp();
        m_db.Execute({
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (7, '07', "
            "'MANUTENCAO', 1, '1')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (2, 'CONSUMO')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (3, 'REVENDA')",
        });
        RunTimeSession()->GetERPInfo()->NomeCooperador = QStringLiteral("COORDENADOR");
    }

    // Lists each requisition item with its order, cost centre, purpose, status, product and
    // quantity. It also gives the count of its delivery-schedule rows and its per-item cost
    // centres as "centre:quantity".
    QString Requisicoes()
    {
        return Texto(QStringLiteral("SELECT R.FK_OS, R.FK_CENTROCUSTO, R.FK_RMFINALIDADE, R.FK_RMSTATUS, I.FK_PRODUTO, "
                                    "I.QUANTIDADE, (SELECT COUNT(*) FROM RMITEMPROGENTREGA E WHERE E.FK_RMITEM = "
                                    "I.PK_RMITEM), (SELECT LIST(C.FK_CENTROCUSTO || ':' || C.QUANTIDADE) FROM "
                                    "RMITEMCUSTO C WHERE C.FK_RMITEM = I.PK_RMITEM) FROM RM R JOIN RMITEM I ON "
                                    "(I.FK_RM = R.PK_RM) ORDER BY I.PK_RMITEM"));
    }
};

TEST_F(OSRequisicaoTest, RequisitionsTakeOnlyItemsNotRequisitioned)
{
    // With the setting off, the cost centre goes on the requisition header.
    Configura("CENTRODECUSTOPORITEMRM", false);
    TManOSLocacao os;
    NovaOrdem(os);
    Item(os, "FOLEO", 2);
    // An order not yet stored cannot be requisitioned.
    EXPECT_EQ(MensagemDe([&] { os.GeraRequisicaoMaterial(7); }),
              "-Grave a Ordem de Serviço antes de gerar a Requisição.");
    os.Grava();
    // A cost centre of 0 counts as none and is refused.
    EXPECT_EQ(MensagemDe([&] { os.GeraRequisicaoMaterial(0); }),
              "-Para gerar Requisição de Material é obrigatório informar o Centro de Custo.");
    EXPECT_TRUE(os.GeraRequisicaoMaterial(7));
    // Every item is already requisitioned, so a second call makes nothing and returns false.
    EXPECT_FALSE(os.GeraRequisicaoMaterial(7));
    // With no purpose given, purpose 2 is used. The header has centre 7 and status 1, the item has
    // one delivery-schedule row, and the cost list stays empty.
    EXPECT_EQ(Requisicoes(), QStringLiteral("%1 7 2 1 FOLEO 2.000000 1 ").arg(os.Chave()));

    os.Edita();
    Item(os, "FAR", 1);
    os.Grava();
    // Only FAR, the item added since the first requisition, goes into the new one, under the
    // purpose passed (3).
    EXPECT_TRUE(os.GeraRequisicaoMaterial(7, 3));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM RM")), "2");
    EXPECT_EQ(Texto(QStringLiteral("SELECT I.FK_PRODUTO, R.FK_RMFINALIDADE FROM RM R JOIN RMITEM I ON (I.FK_RM = "
                                   "R.PK_RM) WHERE R.PK_RM = (SELECT MAX(PK_RM) FROM RM)")),
              "FAR 3");

    // A cancelled requisition gives its items back.
    m_db.Execute({"UPDATE RM SET FK_RMSTATUS = 7 WHERE PK_RM = (SELECT MIN(PK_RM) FROM RM)"});
    // Status 7 on the first requisition frees FOLEO again, so a third requisition takes it.
    EXPECT_TRUE(os.GeraRequisicaoMaterial(7));
    EXPECT_EQ(Texto(QStringLiteral("SELECT I.FK_PRODUTO FROM RM R JOIN RMITEM I ON (I.FK_RM = R.PK_RM) WHERE R.PK_RM = "
                                   "(SELECT MAX(PK_RM) FROM RM)")),
              "FOLEO");
    // Each requisitioned item gets one link, including the FOLEO of the requisition with status 7.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM LINKRMITEMOSITEM")), "3");
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(TManOSLocacao::SqlRequisicoesDaOS()));
    lista->SetParamByName(QStringLiteral("PK_OS"), os.Chave());
    lista->Open();
    // The order's requisition list shows all three, the one with status 7 included.
    EXPECT_EQ(lista->RecordCount(), 3);
}

TEST_F(OSRequisicaoTest, CostCentreGoesToTheItemsWhenKeptPerItem)
{
    Configura("CENTRODECUSTOPORITEMRM", true);
    TManOSLocacao os;
    NovaOrdem(os);
    Item(os, "FOLEO", 2);
    os.Grava();
    EXPECT_TRUE(os.GeraRequisicaoMaterial(7));
    // Per item, the header's cost centre stays empty. The item instead gets a cost row of centre 7
    // for its whole quantity.
    EXPECT_EQ(Requisicoes(), QStringLiteral("%1  2 1 FOLEO 2.000000 1 7:2.000000").arg(os.Chave()));
}

TEST_F(OSRequisicaoTest, ServedRequisitionFillsItsOrderOnce)
{
    TManOSLocacao os;
    NovaOrdem(os);
    Item(os, "FOLEO", 2);
    os.Grava();
    const qint64 chave = os.Chave();
    // Requisition 40 is linked to the order. 'foleo' is lower case, and the order already holds
    // FOLEO. FAR was served in full, while CORR has nothing served.
    m_db.Execute({
        QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_OS, FK_CENTROCUSTO, FK_RMFINALIDADE, "
                       "SOLICITANTE) VALUES (40, 1, 4, %1, 7, 2, 'ALMOXARIFE')")
            .arg(chave),
        "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, QUANTATENDIDA, "
        "FK_RMITEMSTATUS) VALUES (41, 40, 'foleo', 'UN', 2, 2, 3)",
        "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, QUANTATENDIDA, "
        "FK_RMITEMSTATUS) VALUES (42, 40, 'FAR', 'UN', 3, 3, 3)",
        "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, QUANTATENDIDA, "
        "FK_RMITEMSTATUS) VALUES (43, 40, 'CORR', 'UN', 1, 0, 1)",
    });
    {
        // Inside the serving's own transaction, twice.
        TKxTransacao tx(m_db.Connection());
        // Run twice in one transaction, the second call adds nothing.
        TManOSLocacao::GeraItensOS(40);
        TManOSLocacao::GeraItensOS(40);
        tx.Commit();
    }
    // FOLEO matched the existing item despite its case and is not added again. FAR is added,
    // priced by the contract's table (20) at stock place 5. CORR, with nothing served, is left
    // out.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, FK_LOCALESTOQUE FROM MANOSITEM "
                                   "ORDER BY PK_OSITEM")),
              "FOLEO 2.0000 30.0000 5|FAR 3.0000 20.0000 5");
    EXPECT_EQ(Texto(QStringLiteral("SELECT L.FK_RMITEM FROM LINKRMITEMOSITEM L JOIN MANOSITEM I ON (I.PK_OSITEM = "
                                   "L.FK_OSITEM) WHERE I.FK_PRODUTO = 'FAR'")),
              "42");
    // Only the added FAR item gets a link, and the already present FOLEO gets none.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM LINKRMITEMOSITEM")), "1");
}

TEST_F(OSRequisicaoTest, NoPurposeNoRequisition)
{
    m_db.Execute({"DELETE FROM RMFINALIDADE"});
    // With no purpose stored, asking for the requisition's purpose throws instead of returning a
    // default.
    EXPECT_EQ(MensagemDe([] { TManOSLocacao::FinalidadeRequisicao(); }), "-Não existe uma finalidade cadastrada.");
}

TEST_F(OSLocacaoTest, NoteOnlyForAClosedOrderWithoutAStandingNote)
{
    // The remittance complement serves as the company's service complement.
    m_db.Execute(kRemessa);
    // The complement link type is set to 5 so the remittance complement is the one the service
    // note finds.
    m_db.Execute({"UPDATE PEDIDONOTACOMPLEMENTOLINK SET TIPOLINK = 5", "UPDATE FATPRODUTO SET FK_UNIDADEESTOQUE = 'UN'"});
    TManOSLocacao os;
    NovaOrdem(os);
    Item(os, "FOLEO", 2, "1");
    // FAR is marked not billable, so only FOLEO should reach the note.
    Item(os, "FAR", 1, "0");
    os.Grava();
    // A note is refused while the order is open.
    EXPECT_EQ(MensagemDe([&] { os.GeraNotaServico(); }), "-Para Gerar Nota feche a O.S.");
    os.Edita();
    Fecha(os, 1100);
    os.Grava();
    std::unique_ptr<TNotaSaida> nota = os.GeraNotaServico();
    ASSERT_TRUE(nota);
    // The note holds one item, FOLEO, the only billable one.
    EXPECT_EQ(nota->GetItems()->RecordCount(), 1);
    EXPECT_FALSE(os.LigaNota(nota.get()));

    // A note with status 1 is linked to the order.
    m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (900, 100)"),
                  QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (900, 1)"),
                  QStringLiteral("INSERT INTO OSNOTALINK (PK_OSNOTALINK, FK_OS, FK_PEDIDONOTA) VALUES (1, %1, 900)")
                      .arg(os.Chave())});
    EXPECT_EQ(MensagemDe([&] { os.GeraNotaServico(); }),
              "-Já existe nota gerada para esta O.S.; para gerar outra cancele a anterior.");
    // With the linked note at status 4, a new note is allowed again.
    m_db.Execute({"UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 4"});
    EXPECT_NE(os.GeraNotaServico(), nullptr);
}

TEST_F(OSLocacaoTest, DeletingAnOpenOrderTakesItsRows)
{
    TManOSLocacao os;
    NovaOrdem(os);
    os.CarregaPreventiva();
    Item(os, "FOLEO", 2);
    os.Grava();
    // Deleting the stored open order removes its items and checklist rows with it. The three
    // counts are joined into one text, "000".
    os.Exclui();
    EXPECT_EQ(Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM MANOS) || (SELECT COUNT(*) FROM MANOSITEM) || "
                                   "(SELECT COUNT(*) FROM MANOSITEMPREV) FROM RDB$DATABASE")),
              "000");
}

// ---------------------------------------------------------------------------
// Preventive release

class LiberacaoTest : public OSLocacaoTest {
protected:
    // E1 left on contract 50 on 01/11/2026 at 1000; the contract item of GER
    // grows it by `fator` a day.
    void Saida(const char* fator, const char* leitura = "1000")
    {
        // The next changes are reset to 0 with a 10% threshold, so each item's next change is the
        // exit reading plus its interval. The contract item for GER carries the daily factor.
        m_db.Execute({
            "UPDATE MANEQUIPAMENTOITEMPREV SET QTDEPROXIMATROCA = 0, PERCMINPROXIMATROCA = 10",
            QStringLiteral("INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, "
                           "FK_PRODUTO, FATOR) VALUES (70, 50, 'GER', %1)")
                .arg(QLatin1String(fator)),
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA) VALUES "
            "(1, 1, 50, '2026-11-01')",
            QStringLiteral("INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, "
                           "FK_EQUIPAMENTO, QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO) VALUES (1, 1, 'E1', %1, 'GER', "
                           "'S')")
                .arg(QLatin1String(leitura)),
        });
    }

    // Lists each due item as product, threshold (QtdeParaTroca), estimated reading, and the next
    // change that would follow.
    static QString Itens(const TLiberacaoOSPreventiva& lib)
    {
        QStringList linhas;
        for (const auto& i : lib.Itens)
            linhas << QStringLiteral("%1 %2 %3 %4").arg(i.Produto, i.QtdeParaTroca.ToString(),
                                                         i.QtdeControleUsado.ToString(), i.QtdeProximaTroca.ToString());
        return linhas.join(QLatin1Char('|'));
    }
};

TEST_F(LiberacaoTest, EstimateGrowsByTheFactorUnlessAnOpenOrderReadMore)
{
    const QDate hoje(2026, 12, 1);
    // The estimate is the exit reading plus the factor times the days since the exit: 1000 + 8 x
    // 30 = 1240.
    EXPECT_EQ(TLiberacaoOSPreventiva::EstimaContador(50, QStringLiteral("E1"), TKxDecimal::FromInt(1000),
                                                     TKxDecimal::FromInt(8), hoje, QDate(2026, 11, 1))
                  .ToString(),
              "1240");
    m_db.Execute({"INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, QTDECONTROLE) VALUES (1, 50, 'E1', "
                  "1300)",
                  "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, QTDECONTROLE, DATAFATURAMENTO) "
                  "VALUES (2, 50, 'E1', 5000, '2026-11-20')"});
    // Open order 1 read 1300, more than the estimate, so its reading wins. Order 2's 5000 is
    // ignored because that order has a billing date.
    EXPECT_EQ(TLiberacaoOSPreventiva::EstimaContador(50, QStringLiteral("E1"), TKxDecimal::FromInt(1000),
                                                     TKxDecimal::FromInt(8), hoje, QDate(2026, 11, 1))
                  .ToString(),
              "1300.0000");
}

TEST_F(LiberacaoTest, ItemIsDueFromTheThresholdOn)
{
    // FOLEO: next change 1000 + 500 = 1500, threshold 1350; FAR: 1250, threshold 1125.
    struct Caso {
        const char* Nome;
        const char* Fator;
        QDate Hoje;
        QString Esperado;
    };
    // The days since the exit are 20, 30 and 35. That gives estimates of 1000 + 3.5 x 20 = 1070,
    // which is below both thresholds, 1000 + 8 x 30 = 1240, which reaches FAR's 1125, and 1000 +
    // 10 x 35 = 1350, which reaches both. Each next change is the estimate plus the interval.
    const Caso casos[] = {
        {"below both thresholds", "3.5", QDate(2026, 11, 21), ""},
        {"air filter due at 1240", "8", QDate(2026, 12, 1), "FAR 1125.0000 1240.0000 1490.0000"},
        {"both due at 1350", "10", QDate(2026, 12, 6),
         "FOLEO 1350.0000 1350.0000 1850.0000|FAR 1125.0000 1350.0000 1600.0000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts from a single exit made by Saida.
        m_db.Execute({"DELETE FROM MANSAIDAEQUIPAMENTOITEM", "DELETE FROM MANSAIDAEQUIPAMENTO",
                      "DELETE FROM FATCONTRATOSERVICOITEM"});
        Saida(caso.Fator);
        TLiberacaoOSPreventiva lib;
        lib.Processa(caso.Hoje);
        EXPECT_EQ(Itens(lib), caso.Esperado);
        // The machine is listed only when at least one of its items is due.
        EXPECT_EQ(lib.Equipamentos.size(), caso.Esperado.isEmpty() ? 0 : 1);
    }
}

TEST_F(LiberacaoTest, NoEstimateNoItemAndNoPreventiveItemsIsTold)
{
    // A zero factor and a zero exit reading give no estimate. No item is due, and no warning is
    // raised.
    Saida("0", "0");
    TLiberacaoOSPreventiva lib;
    QStringList avisos;
    lib.Aviso = [&](const QString& m) { avisos << m; };
    lib.Processa(QDate(2026, 12, 1));
    EXPECT_TRUE(lib.Itens.isEmpty());
    m_db.Execute({"DELETE FROM MANEQUIPAMENTOITEMPREV"});
    // With no preventive items, the machine raises the only warning, sent through Aviso.
    lib.Processa(QDate(2026, 12, 1));
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Não será gerado O.S. para o equipamento (E1) pois não foi "
                                                 "\rinformado no cadastro de equipamento itens de preventiva")});
}

TEST_F(LiberacaoTest, ReleaseMakesOneOrderPerMachineWithItsItems)
{
    // E1 reaches 1350, so FOLEO and FAR are due. E2 left at 0 on the same contract 15 days before,
    // so its estimate is 10 x 15 = 150, which reaches CORR's threshold of 100.
    Saida("10");
    Equipamento(QStringLiteral("E2"), QStringLiteral("L"));
    m_db.Execute({
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, PERCMINPROXIMATROCA, ORDEM) VALUES (21, 'E2', 'CORR', 100, 0, 0, 1)",
        "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, DATASAIDA) VALUES "
        "(2, 1, 50, '2026-11-21')",
        "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO) VALUES (2, 2, 'E2', 0, 'GER', 'S')",
    });
    TLiberacaoOSPreventiva lib;
    lib.Processa(QDate(2026, 12, 6));
    ASSERT_EQ(lib.Equipamentos.size(), 2);
    // Releasing with no machine selected is refused.
    EXPECT_EQ(MensagemDe([&] { lib.Libera(); }), "-Nenhum Contrato selecionado para liberação !!!");

    // A failure on the second order takes the first one back too.
    lib.Equipamentos[0].Seleciona = true;
    lib.Equipamentos[1].Seleciona = true;
    int ordens = 0;
    // DepoisOrdem runs after each order is written. Throwing on the second one tests that the
    // whole release is undone.
    lib.DepoisOrdem = [&](qint64) {
        if (++ordens == 2)
            throw EKxError(QStringLiteral("-falha na segunda ordem"));
    };
    const QString trocasAntes = ProximasTrocas();
    EXPECT_EQ(MensagemDe([&] { lib.Libera(); }), "-falha na segunda ordem");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOSITEMPREV")), "0");
    EXPECT_EQ(ProximasTrocas(), trocasAntes);
    // The failed release leaves the selection in place, so it can be retried.
    EXPECT_EQ(lib.Equipamentos.size(), 2);

    lib.DepoisOrdem = nullptr;
    // The release returns the created keys and clears the machines and items.
    const QVector<qint64> criadas = lib.Libera();
    ASSERT_EQ(criadas.size(), 2);
    EXPECT_TRUE(lib.Equipamentos.isEmpty());
    EXPECT_TRUE(lib.Itens.isEmpty());
    // Each due item's change reading is its threshold. The place comes from the contract, and the
    // orders are external preventive ones.
    EXPECT_EQ(Texto(QStringLiteral("SELECT O.FK_EQUIPAMENTO, O.TIPOOS, O.OSINTERNAEXTERNA, O.DESCRICAODEFEITO, "
                                   "O.LOCALSERVICO, P.FK_PRODUTO, P.QTDECONTROLETROCA FROM MANOS O JOIN MANOSITEMPREV "
                                   "P ON (P.FK_OS = O.PK_OS) ORDER BY O.PK_OS, P.PK_OSITEMPREV")),
              QStringLiteral("E1 P E MANUTENÇÃO PREVENTIVA OBRA CENTRO FOLEO 1350.0000|E1 P E MANUTENÇÃO PREVENTIVA "
                             "OBRA CENTRO FAR 1125.0000|E2 P E MANUTENÇÃO PREVENTIVA OBRA CENTRO CORR 100.0000"));
    // The next changes move to the estimate plus the interval: 1350 + 500, 1350 + 250 and 150 +
    // 100.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, QTDEPROXIMATROCA FROM MANEQUIPAMENTOITEMPREV ORDER BY "
                                   "PK_EQUIPAMENTOITEMPREV")),
              "FOLEO 1850.0000|FAR 1600.0000|CORR 250.0000");
}

// ---------------------------------------------------------------------------
// Print selection

TEST_F(OSLocacaoTest, SelectionFiltersByCompanyPeriodSituationGroupAndType)
{
    Equipamento(QStringLiteral("E2"));
    // Order 6 falls after the period, and order 5 belongs to company 2. The others differ in
    // closing, group and type, so each case below isolates one filter.
    m_db.Execute({
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (1, 1, 100, 'E1', 'P', 'I', '2026-12-01', NULL)",
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (2, 1, 100, 'E1', 'P', 'I', '2026-12-31', '2026-12-31')",
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (3, 1, 100, 'E2', 'C', 'I', '2026-12-31', NULL)",
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (4, 1, 100, 'E2', 'P', 'E', '2026-12-31', NULL)",
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (5, 2, 100, 'E2', 'P', 'I', '2026-12-15', NULL)",
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (6, 1, 100, 'E2', 'P', 'I', '2027-01-01', NULL)",
        "INSERT INTO MANOS (PK_OS, FK_EMPRESAS, FK_CLIFOR, FK_EQUIPAMENTO, TIPOOS, OSINTERNAEXTERNA, DATAABERTURA, "
        "DATAFECHAMENTO) VALUES (7, 1, 100, 'E2', 'P', 'I', '2026-12-31', NULL)",
    });
    struct Caso {
        const char* Situacao;
        const char* Grupo;
        const char* Tipo;
        int Empresa;
        QString Esperado;
    };
    const Caso casos[] = {
        {"ABERTA", "INTERNA", "PREVENTIVA", 1, "1|7"},
        {"FECHADA", "TODOS", "TODOS", 1, "2"},
        {"TODOS", "TODOS", "CORRETIVA", 1, "3"},
        {"TODOS", "EXTERNA", "TODOS", 1, "4"},
        {"todos", "todos", "todos", 1, "1|2|3|4|7"},
        {"TODOS", "TODOS", "TODOS", 2, "5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(caso.Situacao), QLatin1String(caso.Grupo),
                                                        QLatin1String(caso.Tipo)).arg(caso.Empresa).toStdString());
        // The filter words shape the SQL. Company and period are left as parameters, bound below.
        const QString sql = TManRelOSDAO::SqlSelecao(QLatin1String(caso.Situacao), QLatin1String(caso.Grupo),
                                                     QLatin1String(caso.Tipo));
        QStringList chaves;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), sql,
                           {{QStringLiteral("PK_EMPRESAS"), caso.Empresa},
                            {QStringLiteral("DATAINICIAL"), QDate(2026, 12, 1)},
                            {QStringLiteral("DATAFINAL"), QDate(2026, 12, 31)}}))
            chaves << kxsql::Text(linha.value(0));
        EXPECT_EQ(chaves.join(QLatin1Char('|')), caso.Esperado);
    }
}

TEST_F(OSLocacaoTest, ServicePlacesAreTheContractsValidOnTheDay)
{
    // A contract must be valid on the day itself. Contract 50 has no end, and 51 ends on the day
    // and is kept. Contract 52 ended the day before and 53 starts the day after, so both are
    // dropped.
    m_db.Execute({
        "UPDATE FATCONTRATOSERVICO SET DATAINICIOVALIDADE = '2026-01-01', DATAFINALVALIDADE = NULL",
        "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, LOCALENTREGA, FK_EMPRESAS, "
        "DATAINICIOVALIDADE, DATAFINALVALIDADE) VALUES (51, 100, 'CTR2', 'OBRA NORTE', 1, '2026-01-01', "
        "'2026-12-10')",
        "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, LOCALENTREGA, FK_EMPRESAS, "
        "DATAINICIOVALIDADE, DATAFINALVALIDADE) VALUES (52, 100, 'CTR3', 'OBRA VENCIDA', 1, '2025-01-01', "
        "'2026-12-09')",
        "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, LOCALENTREGA, FK_EMPRESAS, "
        "DATAINICIOVALIDADE, DATAFINALVALIDADE) VALUES (53, 100, 'CTR4', 'OBRA FUTURA', 1, '2026-12-11', NULL)",
    });
    QStringList locais;
    // Both validity parameters get the same day, and column 3 is the delivery place, trimmed of
    // padding.
    for (const kxsql::TRow& linha :
         kxsql::Select(m_db.Connection(), TManOSLocacao::SqlLocaisServico(),
                       {{QStringLiteral("PDATAINICIOVALIDADE"), QDate(2026, 12, 10)},
                        {QStringLiteral("PDATAFINALVALIDADE"), QDate(2026, 12, 10)},
                        {QStringLiteral("FK_CLIFOR"), 100}}))
        locais << kxsql::Text(linha.value(3)).trimmed();
    EXPECT_EQ(locais.join(QLatin1Char('|')), "OBRA CENTRO|OBRA NORTE");
}

} // namespace
} // namespace campotest
