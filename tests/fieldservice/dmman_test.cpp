// The area's statements hand each screen data sets of its own, with the
// defaults of new rows and the details following their master.
#include "campo_fixture.h"

#include "dmcontrat.h"
#include "dmman.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QObject>

#include <functional>

namespace campotest {
namespace {

using TConsulta = TdmMan::TConsulta;

// Two exits opened through data sets created for two different owners must not share a buffer: an
// edit posted in one stays invisible to the other, and each set writes only its own pending
// changes.
TEST_F(CampoTest, EachScreenGetsDataSetsOfItsOwn)
{
    // Keys 1 and 2 make the ordered SELECTs below read the drivers as "ANA|BIA" before any change.
    m_db.Execute({"INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, MOTORISTA) VALUES (1, 1, 'ANA')",
                  "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, MOTORISTA) VALUES (2, 1, 'BIA')"});
    QObject saida;
    QObject troca;
    // Each call gets a separate owner, as two screens would.
    TKxDataSet* a = DmMan()->Cria(TConsulta::qManSaidaEquipamento, &saida);
    TKxDataSet* b = DmMan()->Cria(TConsulta::qManSaidaEquipamento, &troca);
    // If both calls returned one pointer, every later step would act on a single set and prove
    // nothing, so the test stops here.
    ASSERT_NE(a, b);
    // Each set is bound to its own row before Open, so a holds exit 1 and b holds exit 2.
    a->SetParamByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"), 1);
    b->SetParamByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"), 2);
    a->Open();
    b->Open();
    a->Edit();
    a->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("CAIO"));
    a->Post();
    // The post only reached a's cache, so b still shows the value it read.
    EXPECT_EQ(b->FieldByName(QStringLiteral("MOTORISTA"))->AsString(), "BIA");
    // b has nothing pending, so applying it writes nothing and the table still reads "ANA|BIA".
    b->ApplyChanges();
    EXPECT_EQ(Texto(QStringLiteral("SELECT MOTORISTA FROM MANSAIDAEQUIPAMENTO ORDER BY PK_SAIDAEQUIPAMENTO")), "ANA|BIA");
    // Only a's apply sends "CAIO" to the table.
    a->ApplyChanges();
    EXPECT_EQ(Texto(QStringLiteral("SELECT MOTORISTA FROM MANSAIDAEQUIPAMENTO ORDER BY PK_SAIDAEQUIPAMENTO")), "CAIO|BIA");

    // A new exit: server date, hour "hh:mm" and the session company.
    b->Insert();
    // A new row takes its date from the connection's DATE(), not from the client clock.
    EXPECT_EQ(b->FieldByName(QStringLiteral("DATASAIDA"))->AsDate(), m_db.Connection()->DATE());
    // An "hh:mm" hour such as "08:00" is five characters long.
    EXPECT_EQ(b->FieldByName(QStringLiteral("HORASAIDA"))->AsString().size(), 5);
    EXPECT_EQ(b->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    // The key is filled as soon as the row is inserted, before any apply.
    EXPECT_GT(b->FieldByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"))->AsLargeInt(), 0);
    // Cancelling leaves no pending insert behind.
    b->Cancel();
}

// A detail created with a master shows only that master's rows, ordered by ORDEM, and a row
// appended to it takes the master's key; a question starts with both of its kinds set to "T".
TEST_F(CampoTest, PreventiveItemsFollowTheirMachine)
{
    Equipamento(QStringLiteral("E1"));
    Equipamento(QStringLiteral("E2"));
    // E1 has FOLEO at ORDEM 2 and FAR at ORDEM 1, with FOLEO inserted first; E2's CORR must not
    // show under E1.
    m_db.Execute({"INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, ORDEM) "
                  "VALUES (1, 'E1', 'FOLEO', 2)",
                  "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, ORDEM) "
                  "VALUES (2, 'E1', 'FAR', 1)",
                  "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, ORDEM) "
                  "VALUES (3, 'E2', 'CORR', 1)"});
    QObject tela;
    TKxDataSet* maquina = DmMan()->Cria(TConsulta::qManEquipamento, &tela);
    // The third argument makes the items set follow maquina.
    TKxDataSet* itens = DmMan()->Cria(TConsulta::qEquipamentoItemPrev, &tela, maquina);
    maquina->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), QStringLiteral("E1"));
    maquina->Open();
    // The items are opened after the master, so they read the items of E1.
    itens->Open();
    QStringList produtos;
    for (itens->First(); !itens->Eof(); itens->Next())
        produtos << itens->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString();
    // FAR comes before FOLEO because it follows ORDEM and not the keys 2 and 1, and E2's CORR is
    // absent.
    EXPECT_EQ(produtos, (QStringList{"FAR", "FOLEO"}));
    itens->Append();
    // The appended detail already carries its master's key, E1.
    EXPECT_EQ(itens->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->AsString(), "E1");
    itens->Cancel();

    TKxDataSet* questoes = DmMan()->Cria(TConsulta::qAllPergunta, &tela);
    // Key -1 opens an empty set, so the insert shows only the defaults.
    questoes->SetParamByName(QStringLiteral("PK_PERGUNTA"), -1);
    questoes->Open();
    questoes->Insert();
    EXPECT_EQ(questoes->FieldByName(QStringLiteral("TIPOOBJETO"))->AsString(), "T");
    EXPECT_EQ(questoes->FieldByName(QStringLiteral("TIPORESPOSTA"))->AsString(), "T");
    questoes->Cancel();
}

// Tables with column defaults: a row added and then deleted through the same
// data set is found as it was written, not refused as another user's change.
TEST_F(CampoTest, RowsAddedCanBeDeletedFromTheSameDataSet)
{
    // E1 is the master for the preventive item added at the end.
    Equipamento(QStringLiteral("E1"));
    struct Caso {
        const char* Nome;
        std::function<TKxDataSet*(QObject*)> Cria;
        const char* Parametro;
    };
    // Each case builds the data set of one table through its factory and names the key parameter
    // that the empty open needs.
    const Caso casos[] = {
        {"machine", [](QObject* dono) { return DmMan()->Cria(TConsulta::qManEquipamento, dono); }, "PK_EQUIPAMENTO"},
        {"technician", [](QObject* dono) { return DmMan()->Cria(TConsulta::qManTecnico, dono); }, "PK_TECNICO"},
        {"service order", [](QObject* dono) { return DmMan()->Cria(TConsulta::qManOS, dono); }, "PK_OS"},
        {"contract-cancel reason", [](QObject* dono) { return DMContrat()->CriaFatMotivoContratoServico(dono); },
         "PK_MOTIVOCONTRATOSERVICO"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QObject dono;
        TKxDataSet* q = caso.Cria(&dono);
        // Key -1 opens an empty set, so only the inserted row is pending.
        q->SetParamByName(QString::fromLatin1(caso.Parametro), -1);
        q->Open();
        q->Insert();
        // DESCRICAO is filled only in tables that have it.
        if (TKxField* numero = q->FindField(QStringLiteral("DESCRICAO")))
            numero->SetAsString(QStringLiteral("NOVO"));
        q->Post();
        // The insert is written first, so the delete that follows must find the row as the
        // database stored it, column defaults included.
        q->ApplyChanges(false);
        q->Delete();
        // The second apply has to raise nothing; the helper's text for that is "<no exception>".
        EXPECT_EQ(MensagemDe([&] { q->ApplyChanges(false); }).toStdString(), "<no exception>");
    }
    // The preventive item of a machine, a detail of it.
    QObject tela;
    TKxDataSet* maquina = DmMan()->Cria(TConsulta::qManEquipamento, &tela);
    TKxDataSet* itens = DmMan()->Cria(TConsulta::qEquipamentoItemPrev, &tela, maquina);
    maquina->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), QStringLiteral("E1"));
    maquina->Open();
    itens->Open();
    itens->Append();
    itens->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("FOLEO"));
    itens->Post();
    itens->ApplyChanges(false);
    // The stored row shows that USARPOSICAOIMPRESSAO took its column default of 1 even though the
    // test never set it.
    EXPECT_EQ(Texto(QStringLiteral("SELECT USARPOSICAOIMPRESSAO FROM MANEQUIPAMENTOITEMPREV")), "1");
    itens->Delete();
    // The delete must still match the row that was written, with that default, and raise nothing.
    EXPECT_EQ(MensagemDe([&] { itens->ApplyChanges(false); }).toStdString(), "<no exception>");
}

} // namespace
} // namespace campotest
