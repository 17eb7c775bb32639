// Service orders: their checks by kind, the closed-order refusals, the staged
// deletion, the orders other processes create, the open technical call, the
// default questionnaire, the business rules, and the print on the form.
#include "campo_fixture.h"

#include "classmanos.h"
#include "classregranegocio.h"
#include "dmman.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace campotest {
namespace {

using TOS = TEntidadeCustom::Ptr<TClassManOS>;

// Fixture that adds a helper for writing service orders straight into MANOS, bypassing the
// entity's checks, so that later steps find stored orders in a known state.
class OrdemServicoTest : public CampoTest {
protected:
    // Inserts order `os` for company 1 and machine E1 as an external corrective order. A null
    // `fechamento` leaves the order open. `chamado` goes into CHAMADOTECNICO as given, so "1"
    // marks an order opened as a technical call.
    void Ordem(qint64 os, const char* fechamento = nullptr, const char* chamado = "0")
    {
        // The closing date is quoted only when one is given. Otherwise the literal NULL is spliced
        // in, so the column is really null and not the text 'NULL'.
        m_db.Execute({QStringLiteral("INSERT INTO MANOS (PK_OS, FK_EMPRESAS, TIPOOS, OSINTERNAEXTERNA, FK_EQUIPAMENTO, "
                                     "DATAABERTURA, HORAABERTURA, DATAFECHAMENTO, CHAMADOTECNICO) VALUES (%1, 1, 'C', "
                                     "'E', 'E1', '2026-12-01', '08:00', %2, '%3')")
                          .arg(os)
                          .arg(fechamento ? QStringLiteral("'%1'").arg(QLatin1String(fechamento)) : QStringLiteral("NULL"))
                          .arg(QLatin1String(chamado))});
    }
};

TEST_F(OrdemServicoTest, ChecksFollowTheKindOfOrder)
{
    // One row per check scenario. Grupo goes to GrupoOS, the two flags go to the entity,
    // QuestionarioExigido drives the setting, Muda spoils the complete record, and Esperado is the
    // exact error list in the order the entity reports it.
    struct Caso {
        const char* Nome;
        QString Grupo;
        bool GeradaPelaEntrada;
        bool OrigemChamado;
        bool QuestionarioExigido;
        std::function<void(TKxDataSet*)> Muda;
        QStringList Esperado;
    };
    // Builds a Muda that clears each named field. The list is captured by value because the
    // returned lambda outlives this call.
    auto limpa = [](std::vector<const char*> campos) {
        return [campos](TKxDataSet* q) {
            for (const char* c : campos)
                q->FieldByName(QString::fromLatin1(c))->Clear();
        };
    };
    // Expected error text is the message followed by the field name written twice. For example,
    // erro("X", "FK_CLIFOR") gives "X [FK_CLIFOR,FK_CLIFOR,Error]". The message is read as UTF-8
    // because of its accents.
    auto erro = [](const char* mensagem, const char* campo) {
        return QString::fromUtf8(mensagem) + QStringLiteral(" [%1,%1,Error]").arg(QLatin1String(campo));
    };
    const QString semQuestionario = erro(
        "Obrigatório informar o campo \"Questionário da O.S.\", para os serviços de \"Entrada/Saída/Troca\" de "
        "Equipamento\" !",
        "FK_QUESTIONARIO");
    // The cases show what each kind of order waives. An internal group waives client and place. An
    // order made by a return waives requester, technician and place. An order opened as a call
    // waives technician and questionnaire even when the questionnaire is required. An empty hour
    // is reported under the date's label but on field HORAABERTURA.
    const Caso casos[] = {
        {"complete external order", QStringLiteral("EXTERNA"), false, false, false, [](TKxDataSet*) {}, {}},
        {"internal order without client nor service place", QStringLiteral("INTERNA"), false, false, false,
         limpa({"FK_CLIFOR", "LOCALSERVICO"}), {}},
        {"external order without client nor service place", QStringLiteral("EXTERNA"), false, false, false,
         limpa({"FK_CLIFOR", "LOCALSERVICO"}),
         {erro("Obrigatório informar o campo \"Cliente\"", "FK_CLIFOR"),
          erro("Obrigatório informar o campo \"Local de Serviço\"", "LOCALSERVICO")}},
        {"created by a return: no requester, technician nor place", QStringLiteral("EXTERNA"), true, false, false,
         limpa({"SOLICITANTE", "FK_TECNICO", "LOCALSERVICO"}), {}},
        {"opened as a call: no technician, no questionnaire", QStringLiteral("EXTERNA"), false, true, true,
         limpa({"FK_TECNICO", "FK_QUESTIONARIO"}), {}},
        {"a plain order asks requester and technician", QStringLiteral("EXTERNA"), false, false, false,
         limpa({"SOLICITANTE", "FK_TECNICO"}),
         {erro("Obrigatório informar o campo \"Solicitante\"", "SOLICITANTE"),
          erro("Obrigatório informar o campo \"Técnico\"", "FK_TECNICO")}},
        {"questionnaire for exits, returns and exchanges", QStringLiteral("EXTERNA"), false, false, true,
         limpa({"FK_QUESTIONARIO"}), {semQuestionario}},
        {"hour 00:00", QStringLiteral("EXTERNA"), false, false, false,
         [](TKxDataSet* q) { q->FieldByName(QStringLiteral("HORAABERTURA"))->SetAsString(QStringLiteral("00:00")); },
         {erro("Hora de Abertura Inválida !", "HORAABERTURA")}},
        {"empty hour has the date's words", QStringLiteral("EXTERNA"), false, false, false, limpa({"HORAABERTURA"}),
         {erro("Obrigatório informar o campo \"Data de Abertura\"", "HORAABERTURA")}},
        {"group, kind, date and machine", QStringLiteral("EXTERNA"), false, false, false,
         limpa({"OSINTERNAEXTERNA", "TIPOOS", "DATAABERTURA", "FK_EQUIPAMENTO"}),
         {erro("Obrigatório informar o campo \"Grupo da O.S.\"", "OSINTERNAEXTERNA"),
          erro("Obrigatório informar o campo \"Tipo Ordem de Serviço\"", "TIPOOS"),
          erro("Obrigatório informar o campo \"Data de Abertura\"", "DATAABERTURA"),
          erro("Obrigatório informar o campo \"Equipamento\"", "FK_EQUIPAMENTO")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The questionnaire setting is applied per case, before the dataset opens, so each case
        // sees its own requirement.
        Configura("TIPOOSENTRADASAIDATROCAEQUIP", caso.QuestionarioExigido);
        // A fresh dataset is made for each case, so no case's changes carry into the next.
        std::unique_ptr<TKxDataSet> q(DmMan()->Cria(TdmMan::TConsulta::qManOS, nullptr));
        // Opens on key -1 so that Insert starts a new record instead of editing a stored one.
        q->SetParamByName(QStringLiteral("PK_OS"), -1);
        q->Open();
        q->Insert();
        // Insert fills the defaults on its own: a positive key, company 1, an opening date, and an
        // opening hour five characters long, as in "HH:MM".
        EXPECT_GT(q->FieldByName(QStringLiteral("PK_OS"))->AsLargeInt(), 0);
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
        EXPECT_FALSE(q->FieldByName(QStringLiteral("DATAABERTURA"))->IsNull());
        EXPECT_EQ(q->FieldByName(QStringLiteral("HORAABERTURA"))->AsString().size(), 5);
        // The default hour is replaced with a fixed one. The hour case shows that 00:00 is
        // refused, so a default at midnight must not decide the baseline.
        q->FieldByName(QStringLiteral("HORAABERTURA"))->SetAsString(QStringLiteral("08:30"));
        q->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->SetAsString(QStringLiteral("E"));
        q->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(QStringLiteral("C"));
        q->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(100);
        q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
        q->FieldByName(QStringLiteral("SOLICITANTE"))->SetAsString(QStringLiteral("MARIA"));
        q->FieldByName(QStringLiteral("FK_TECNICO"))->SetAsInteger(3);
        q->FieldByName(QStringLiteral("LOCALSERVICO"))->SetAsString(QStringLiteral("OBRA"));
        q->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsInteger(1);
        // The spoiling runs after the record is made complete, so each case differs from a valid
        // record only by its own changes.
        caso.Muda(q.get());
        TOS os = TEntidadeCustom::Create<TClassManOS>();
        os->GrupoOS = caso.Grupo;
        os->GeradaPelaEntrada = caso.GeradaPelaEntrada;
        os->OrigemChamado = caso.OrigemChamado;
        // The checks read their values from this dataset. Grupo and the flags must be set before
        // ValidateRecord runs.
        os->SetValidQry(q.get());
        // ValidateRecord is true exactly when no error is expected. Errors must then match the
        // expected list item for item, in order.
        EXPECT_EQ(os->ValidateRecord(), caso.Esperado.isEmpty());
        EXPECT_EQ(os->Errors(), caso.Esperado);
    }
}

TEST_F(OrdemServicoTest, ClosedOrderIsNeitherChangedNorDeleted)
{
    Equipamento(QStringLiteral("E1"));
    // Order 1 is open and order 2 is closed. The first is later deleted, and the second is refused
    // every change.
    Ordem(1);
    Ordem(2, "2026-12-03");
    // The entity is pointed at the closed order 2 so that ValidaAlteracao sees its closing date.
    std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM MANOS WHERE PK_OS = 2")));
    q->Open();
    TOS os = TEntidadeCustom::Create<TClassManOS>();
    os->SetValidQry(q.get());
    // MensagemDe returns the text of the error the call throws. Messages start with "-" and break
    // lines with \r\n.
    EXPECT_EQ(MensagemDe([&] { os->ValidaAlteracao(); }),
              "-Alteração em OS não permitida!\r\nFechamento já foi realizado !");
    EXPECT_EQ(MensagemDe([&] { os->ValidaExclusao(2); }),
              "-Exclusão não permitida!\r\nO Fechamento desta Ordem de Serviço já foi realizado !");
    // ExcluiOS wraps the inner refusal under a general deletion header, prefixed with ">> ". The
    // same wrapping applies to a key that does not exist (99).
    EXPECT_EQ(MensagemDe([&] { os->ExcluiOS(2); }),
              "-Erro na exclusão da Ordem de Serviço !\r\n>> -Exclusão não permitida ! Ordem de Serviço \"2\"\r\n "
              "com fechamento realizado !");
    EXPECT_EQ(MensagemDe([&] { os->ExcluiOS(99); }),
              "-Erro na exclusão da Ordem de Serviço !\r\n>> -Ordem de Serviço não encontrada para exclusão !");
    // Refused deletions stage nothing, so a later AplicaAlteracoes cannot delete a closed or
    // unknown order.
    EXPECT_TRUE(os->Pendentes().isEmpty());

    // The open one: staged, written by the save, gone with a rolled-back one.
    EXPECT_TRUE(os->ExcluiOS(1));
    const QString ordens = QStringLiteral("SELECT PK_OS FROM MANOS ORDER BY 1");
    // The deletion is only staged, so the table still holds both orders.
    EXPECT_EQ(Texto(ordens), "1|2");
    {
        // This transaction is never committed. It is rolled back when it goes out of scope, and
        // the staged deletion goes with it.
        TKxTransacao transacao;
        os->AplicaAlteracoes();
    }
    // Order 1 is back after the rollback. The staged deletion is still pending, because the next
    // AplicaAlteracoes deletes it again.
    EXPECT_EQ(Texto(ordens), "1|2");
    {
        TKxTransacao transacao;
        os->AplicaAlteracoes();
        // Only a committed transaction makes the deletion stay, leaving the closed order 2 alone.
        transacao.Commit();
    }
    EXPECT_EQ(Texto(ordens), "2");
}

TEST_F(OrdemServicoTest, OrdersOfOtherProcessesCallsAndTheDefaultQuestionnaire)
{
    Equipamento(QStringLiteral("E1"));
    TOS os = TEntidadeCustom::Create<TClassManOS>();
    // Carries every value of an order made by another process. The technician is left unset, which
    // shows as an empty column below.
    TNovaOS dados;
    dados.Tipo = QStringLiteral("C");
    dados.Empresa = 1;
    dados.Cliente = 100;
    dados.Contrato = 50;
    dados.Equipamento = QStringLiteral("E1");
    dados.DataAbertura = QDate(2026, 12, 5);
    dados.HoraAbertura = QStringLiteral("09:15");
    dados.QtdeControle = TKxDecimal::FromInt(1320);
    dados.Grupo = QStringLiteral("I");
    dados.Defeito = QStringLiteral("RETORNOU COM VAZAMENTO");
    qint64 chave = 0;
    {
        TKxTransacao transacao;
        // GeraOS writes inside the caller's transaction instead of opening its own.
        chave = os->GeraOS(dados);
        // Written inside the caller's transaction: it goes with a rollback.
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "0");
    // Outside any transaction the row stays, and the new key comes back positive.
    chave = os->GeraOS(dados);
    EXPECT_GT(chave, 0);
    // Texto joins columns with single spaces. The unset technician therefore leaves two spaces
    // between 100 and E1, and the reading is cast to an integer to read as 1320.
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPOOS, FK_CLIFOR, FK_TECNICO, FK_EQUIPAMENTO, HORAABERTURA, "
                                   "CAST(QTDECONTROLE AS INTEGER), OSINTERNAEXTERNA, DESCRICAODEFEITO FROM MANOS")),
              "C 100  E1 09:15 1320 I RETORNOU COM VAZAMENTO");

    // Only an open order opened as a call counts.
    m_db.Execute({"DELETE FROM MANOS"});
    // Order 5 is open but not a call, and order 6 is a call but closed. Neither counts, so the
    // lookup gives 0.
    Ordem(5, nullptr, "0");
    Ordem(6, "2026-12-02", "1");
    EXPECT_EQ(os->OSChamadoAberta(QStringLiteral("E1")), 0);
    Ordem(7, nullptr, "1");
    // The lookup returns the key of the open call order for the machine.
    EXPECT_EQ(os->OSChamadoAberta(QStringLiteral("E1")), 7);

    const QString questionario = QStringLiteral(
        "SELECT PK_QUESTIONARIO, FK_EMPRESAS, FK_REGRANEGOCIO, DESCRICAO FROM ALLQUESTIONARIO");
    // With no questionnaire stored, the rule maps to 0.
    EXPECT_EQ(TClassRegraNegocio::QuestionarioDaRegra(1), 0);
    os->CadastraQuestionario(1, 1, QStringLiteral("Ordem de Serviço"));
    // A second registration with the same numbers neither adds a row nor renames the first, as the
    // single row below shows.
    os->CadastraQuestionario(1, 1, QStringLiteral("Outro nome"));
    EXPECT_EQ(Texto(questionario), "1 1 1 Ordem de Serviço");
    EXPECT_EQ(TClassRegraNegocio::QuestionarioDaRegra(1), 1);
    // Registration gives a questionnaire to rule 1 only. Rule 4 still maps to 0.
    EXPECT_EQ(TClassRegraNegocio::QuestionarioDaRegra(4), 0);
}

TEST_F(OrdemServicoTest, BusinessRuleChecks)
{
    // The base data holds active rules 1, 3 and 4.
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_REGRANEGOCIO FROM ALLREGRANEGOCIO WHERE ATIVO = '1' ORDER BY 1")),
              "1|3|4");
    TEntidadeCustom::Ptr<TClassRegraNegocio> regra = TEntidadeCustom::Create<TClassRegraNegocio>();
    regra->Insert();
    // A key of 0 counts as missing, just like the empty description. Both errors come back, key
    // first.
    regra->DataSet()->FieldByName(QStringLiteral("PK_REGRANEGOCIO"))->SetAsInteger(0);
    EXPECT_FALSE(regra->ValidateRecord());
    EXPECT_EQ(regra->Errors(),
              (QStringList{"Obrigatório informar o campo \"Código da Regra Negócio\" [PK_REGRANEGOCIO,PK_REGRANEGOCIO,Error]",
                           "Obrigatório informar o campo \"Descrição da Regra Negócio\" [DESCRICAO,DESCRICAO,Error]"}));
}

TEST_F(OrdemServicoTest, PrintMatchesTheForm)
{
    Equipamento(QStringLiteral("E1"));
    m_db.Execute({
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM, USARPOSICAOIMPRESSAO, LINHAPOSICAOIMPRESSAO, COLUNAPOSICAOIMPRESSAO) VALUES (1, "
        "'E1', 'FOLEO', 250, 1450, 1, '1', 20, 10)",
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM, USARPOSICAOIMPRESSAO, LINHAPOSICAOIMPRESSAO, COLUNAPOSICAOIMPRESSAO) VALUES (2, "
        "'E1', 'FAR', 500, 1700.5, 2, '1', 20, 30)",
        // Not at a fixed position: not printed.
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM, USARPOSICAOIMPRESSAO, LINHAPOSICAOIMPRESSAO, COLUNAPOSICAOIMPRESSAO) VALUES (3, "
        "'E1', 'CORR', 1000, 2200, 3, '0', 21, 10)",
    });
    // The printed number is CTS followed by the stored number's digits without leading zeros.
    // Letters and spaces are dropped: CTR000789 gives CTS789, and CT 0012 gives CTS12.
    EXPECT_EQ(TClassManOS::NumeroContratoImpresso(QStringLiteral("CTR000789")), "CTS789");
    EXPECT_EQ(TClassManOS::NumeroContratoImpresso(QStringLiteral("CT 0012 ")), "CTS12");

    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("os.prn"));
    // A print left by an earlier run is removed, so a stale file cannot pass the comparison.
    QFile::remove(arquivo);
    TKxPrinterText impressora;
    // The text printer writes to this file instead of a device.
    impressora.FileName = arquivo;
    TOS os = TEntidadeCustom::Create<TClassManOS>();
    os->ImprimeOS(impressora, QStringLiteral("123"), QStringLiteral("100"), QStringLiteral("CONSTRUTORA ALFA"),
                  QStringLiteral("NAO LIGA"), QStringLiteral("CARLOS"), QStringLiteral("E1"),
                  QStringLiteral("GERADOR 150 KVA"), 50, QDate(2026, 12, 5));
    QFile impresso(arquivo);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    // The golden print is the one expected for contract 50, whose printed number is CTS789.
    QFile golden(QStringLiteral(KOVA_FIELDSERVICE_TEST_DATA "/ordem_servico_cts789.prn"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray esperado = golden.readAll();
    const QByteArray obtido = impresso.readAll();
    // The form is always 72 lines, each ended by CRLF.
    EXPECT_EQ(obtido.count("\r\n"), 72);
    // The print must match the golden file byte for byte. On a mismatch the print itself is shown.
    EXPECT_EQ(obtido, esperado) << obtido.toStdString();
}

} // namespace
} // namespace campotest
