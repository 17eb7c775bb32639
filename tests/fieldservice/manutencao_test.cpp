// Maintenance service orders and technical calls: the attendance over its
// situations, its checks, the closing the save drives, the machine's
// situation, and the call that opens the order.
#include "campo_fixture.h"

#include "chamadotecnico.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "manosmanutencao.h"

#include <optional>

namespace campotest {
namespace {

// The fixture adds active technician 3 and interruption reason 5, the ids the tests later assign.
// It also adds machine E1 with situation "M".
class ManutencaoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        m_db.Execute({
            "INSERT INTO MANTECNICO (PK_TECNICO, NOME, ATIVO) VALUES (3, 'CARLOS', '1')",
            "INSERT INTO MANOSATENDINTERRUPMOT (PK_OSATENDINTERRUPMOT, DESCRICAO) VALUES (5, 'FALTA DE PECA')",
        });
        Equipamento(QStringLiteral("E1"), QStringLiteral("M"));
    }

    // An order opened by a call on 01/12/2026, still without attendance.
    void Ordem(qint64 os)
    {
        // The order's opening date, 2026-12-01 08:00, is the reference for every "before opening"
        // check below. Its client 100 and contract 50 match the fixture's other rows.
        m_db.Execute({QStringLiteral("INSERT INTO MANOS (PK_OS, FK_EMPRESAS, TIPOOS, OSINTERNAEXTERNA, FK_EQUIPAMENTO, "
                                     "FK_CLIFOR, FK_CONTRATOSERVICO, SOLICITANTE, LOCALSERVICO, DESCRICAODEFEITO, "
                                     "DATAABERTURA, HORAABERTURA, CHAMADOTECNICO, FK_QUESTIONARIO) VALUES (%1, 1, 'C', "
                                     "'E', 'E1', 100, 50, 'MARIA', 'OBRA CENTRO', 'NAO LIGA', '2026-12-01', '08:00', "
                                     "'1', 1)")
                          .arg(os)});
    }

    // Opens the order in edit with the technician notified.
    void EditaNotificada(TManOSManutencao& m, qint64 os, const QDate& notificacao = QDate(2026, 12, 2))
    {
        // Edita must come before the assignments so that the order's dataset is in edit state. The
        // default notification date, 2026-12-02, is one day after the opening, so it passes the
        // "notified before opening" check.
        m.Abre(os);
        m.Edita();
        m.OS()->FieldByName(QStringLiteral("FK_TECNICO"))->SetAsLargeInt(3);
        m.OS()->FieldByName(QStringLiteral("DATANOTIFICAOTEC"))->SetAsDate(notificacao);
        m.OS()->FieldByName(QStringLiteral("HORANOTIFICAOTEC"))->SetAsString(QStringLiteral("09:00"));
    }

    QString Ocorrencias(qint64 os)
    {
        // The rows come ordered by the log key, so they appear in the order they were written.
        return Texto(QStringLiteral("SELECT FK_SITUACAO, DESCRICAO, DTOCORRENCIA, HROCORRENCIA FROM "
                                    "MANOSATENDOCORRENCIA WHERE FK_OS = %1 ORDER BY PK_OSATENDOCORRENCIA")
                         .arg(os));
    }

    QString Situacao(const char* equipamento = "E1")
    {
        // The machine key is text, so it is quoted inside the SQL.
        return Texto(QStringLiteral("SELECT FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = '%1'")
                         .arg(QLatin1String(equipamento)));
    }
};

TEST_F(ManutencaoTest, EachSituationEnablesItsButtonsAndFields)
{
    // Each situation code is mapped to strings of letters so that a whole row of expectations fits
    // on one line.
    struct Caso {
        int Codigo;
        bool Fechada;
        const char* Texto;
        const char* Botoes;   // A I C F X: atender, interromper, continuar, finalizar, cancelar
        const char* Campos;   // I N R F: start, notification, interruption, end
        bool Interrupcao;
    };
    // Code 5 is unknown: its text is empty and nothing is enabled. In situation 2, a closed order
    // only allows cancel, yet it keeps the start and notification fields.
    const Caso casos[] = {
        {0, false, "SEM ATENDIMENTO", "A", "N", false},
        {1, false, "PENDENTE", "A", "N", false},
        {2, false, "EM MANUTENÇÃO", "IF", "IN", false},
        {3, false, "INTERROMPIDO", "C", "R", true},
        {4, false, "FINALIZADO", "X", "F", false},
        {2, true, "EM MANUTENÇÃO", "X", "IN", false},
        {5, false, "", "", "", false},
    };
    for (const Caso& c : casos) {
        // AplicaSituacao is static and works from the code and the closed flag alone, with no
        // database access.
        const TEstadoAtendimento e = TManOSManutencao::AplicaSituacao(c.Codigo, c.Fechada);
        QString botoes, campos;
        if (e.Atender) botoes += 'A';
        if (e.Interromper) botoes += 'I';
        if (e.Continuar) botoes += 'C';
        if (e.Finalizar) botoes += 'F';
        if (e.Cancelar) botoes += 'X';
        if (e.CamposInicio) campos += 'I';
        if (e.CamposNotificacao) campos += 'N';
        if (e.CamposInterrupcao) campos += 'R';
        if (e.CamposFim) campos += 'F';
        SCOPED_TRACE(c.Codigo);
        EXPECT_EQ(e.Texto, QString::fromUtf8(c.Texto));
        EXPECT_EQ(botoes, QLatin1String(c.Botoes));
        EXPECT_EQ(campos, QLatin1String(c.Campos));
        EXPECT_EQ(e.PaginaInterrupcao, c.Interrupcao);
    }
}

TEST_F(ManutencaoTest, AttendanceWalksItsSituationsAndLogsEachEvent)
{
    Ordem(10);
    TManOSManutencao m;
    EditaNotificada(m, 10);
    EXPECT_EQ(m.Situacao(), TManOSManutencao::Pendente);
    // A start date already on the row is kept and logged, not the click time.
    m.Atend()->Edit();
    m.Atend()->FieldByName(QStringLiteral("DATAINIATEND"))->SetAsDate(QDate(2026, 12, 3));
    m.Atend()->FieldByName(QStringLiteral("HORAINIATEND"))->SetAsString(QStringLiteral("10:15"));
    // An initial reading of 120 is set so that the attendance carries a measurement from its
    // start.
    m.Atend()->FieldByName(QStringLiteral("QTDEMEDICAOINI"))->SetAsBCD(TKxDecimal::FromInt(120));
    m.Atender();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::EmManutencao);
    EXPECT_EQ(m.Atend()->FieldByName(QStringLiteral("DATAINIATEND"))->AsDate(), QDate(2026, 12, 3));
    EXPECT_EQ(Ocorrencias(10), QStringLiteral("2 EM MANUTENÇÃO 2026-12-03 10:15"));
    // A second Atender while already under maintenance is refused with an exception, and
    // MensagemDe captures its message.
    EXPECT_EQ(MensagemDe([&] { m.Atender(); }), QStringLiteral("-Ação não permitida na situação atual do atendimento !"));

    // The interruption date and hour are plain text on the object in dd/MM/yyyy form. They are
    // logged as 2026-12-04 11:30, not as the current time.
    m.InterrupcaoData = QStringLiteral("04/12/2026");
    m.InterrupcaoHora = QStringLiteral("11:30");
    m.Interromper();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::Interrompido);
    EXPECT_TRUE(m.Estado().PaginaInterrupcao);
    // A reason is set and posted on the attendance before Continuar. Continuar then clears both
    // the reason and the interruption text.
    m.Atend()->Edit();
    m.Atend()->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"))->SetAsLargeInt(5);
    m.Atend()->Post();
    m.Continuar();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::EmManutencao);
    EXPECT_TRUE(m.Atend()->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"))->IsNull());
    EXPECT_TRUE(m.InterrupcaoData.isEmpty());

    m.Atend()->Edit();
    m.Atend()->FieldByName(QStringLiteral("DATAFIMATEND"))->SetAsDate(QDate(2026, 12, 5));
    m.Atend()->FieldByName(QStringLiteral("HORAFIMATEND"))->SetAsString(QStringLiteral("17:40"));
    m.Finalizar();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::Finalizado);
    // The log is expected to hold four entries: start, interruption, continue and finish. The
    // continue entry is matched only by its prefix because its time is the moment of the click.
    const QStringList log = Ocorrencias(10).split(QLatin1Char('|'));
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1], QStringLiteral("3 INTERRUPCAO 2026-12-04 11:30"));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("2 CONTINUAR ")));
    EXPECT_EQ(log[3], QStringLiteral("4 ATENDIMENTO FINALIZADO 2026-12-05 17:40"));
    // FINALIZADO appears once, so Finalizar wrote exactly one finishing entry.
    EXPECT_EQ(log.filter(QStringLiteral("FINALIZADO")).size(), 1);

    // "Cancelar" of a finished attendance with an end date reopens it.
    m.CancelaFechamento();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::EmManutencao);
    EXPECT_TRUE(m.Atend()->FieldByName(QStringLiteral("DATAFIMATEND"))->IsNull());
    // The cancel entry is dated with the server date, not with the end date that was cleared.
    EXPECT_TRUE(Ocorrencias(10).split(QLatin1Char('|')).last().startsWith(
        QStringLiteral("2 FECHAMENTO CANCELADO ") + manutencao::DataServidor().toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST_F(ManutencaoTest, CancelOfAFinishWithoutEndDateWritesNothing)
{
    // Order 11 has an attendance in situation 4 (finished) but null closing fields.
    m_db.Execute({"INSERT INTO MANOS (PK_OS, FK_EMPRESAS, DATAABERTURA, HORAABERTURA, DESCRICAODEFEITO, "
                  "DATAFECHAMENTO, HORAFECHAMENTO) VALUES (11, 1, '2026-12-01', '08:00', 'X', NULL, NULL)",
                  "INSERT INTO MANOSATEND (PK_OSATEND, FK_OS, FK_OSATENDSITUACAO, DATAINIATEND, HORAINIATEND) VALUES "
                  "(1, 11, 4, '2026-12-02', '08:00')"});
    TManOSManutencao m;
    m.Abre(11);
    // Finished without an end date: edit is refused as for any finished one.
    EXPECT_EQ(MensagemDe([&] { m.Edita(); }),
              QStringLiteral("-Alteração em OS não permitida!\r\nFechamento já foi realizado !"));
    // The dataset is put in edit directly because Edita refuses this order.
    m.OS()->Edit();
    // On this order, CancelaFechamento returns the situation to 2, writes no log entry and leaves
    // the closing date null.
    m.CancelaFechamento();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::EmManutencao);
    EXPECT_EQ(Ocorrencias(11), QString());
    EXPECT_TRUE(m.OS()->FieldByName(QStringLiteral("DATAFECHAMENTO"))->IsNull());
}

TEST_F(ManutencaoTest, ChecksBeforeTheSaveStopAtTheirField)
{
    // Muda breaks exactly one thing on top of a base that passes every check. A null Mensagem
    // marks a case that must pass.
    struct Caso {
        const char* Nome;
        int Situacao;
        std::function<void(TManOSManutencao&)> Muda;
        const char* Mensagem;   // nullptr: passes
        const char* Pagina;
        const char* Campo;
    };
    // Both factories capture the field name pointer and the QVariant by copy, so the returned
    // lambdas outlive these calls.
    auto os = [](const char* campo, const QVariant& v) {
        return [=](TManOSManutencao& m) { m.OS()->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
    };
    auto at = [](const char* campo, const QVariant& v) {
        return [=](TManOSManutencao& m) { m.Atend()->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
    };
    // A default QVariant sets the field to null.
    const QVariant nulo;
    // The situation decides which checks run. Situation 1 checks nothing. Situation 2 checks the
    // technician, notification and start. Situation 4 adds the end, the report and the readings.
    // Situation 3 checks the interruption. A null notification date gives the same message as an
    // early one. Masked blanks such as "  :  " count as missing. A final reading of zero skips the
    // comparison with the initial reading of 100.
    const Caso casos[] = {
        {"pending checks nothing", 1, os("FK_TECNICO", nulo), nullptr, "", ""},
        {"technician", 2, os("FK_TECNICO", nulo), "Obrigatório informar o campo \"Técnico\"", "Notificação ao Técnico",
         "FK_TECNICO"},
        {"notified before opening", 2, os("DATANOTIFICAOTEC", QDate(2026, 11, 30)),
         "Data Notificação ao Técnico inferior a Data Abertura !", "Notificação ao Técnico", "DATANOTIFICAOTEC"},
        {"no notification date", 2, os("DATANOTIFICAOTEC", nulo),
         "Data Notificação ao Técnico inferior a Data Abertura !", "Notificação ao Técnico", "DATANOTIFICAOTEC"},
        {"notification hour", 2, os("HORANOTIFICAOTEC", QStringLiteral("  :  ")),
         "Obrigatório informar o campo \"Hora Notificação ao Técnico\"", "Notificação ao Técnico", "HORANOTIFICAOTEC"},
        {"start date", 2, at("DATAINIATEND", nulo), "Obrigatório informar o campo \"Data Inicial Atendimento\"", "Dados",
         "DATAINIATEND"},
        {"start before opening", 2, at("DATAINIATEND", QDate(2026, 11, 1)),
         "Data Inicial Atendimento inferior a Data Abertura !", "Dados", "DATAINIATEND"},
        {"start hour", 2, at("HORAINIATEND", QString()), "Obrigatório informar o campo \"Hora Inicial Atendimento\"",
         "Dados", "HORAINIATEND"},
        {"end date", 4, at("DATAFIMATEND", nulo), "Obrigatório informar o campo \"Data Final Atendimento\"", "Dados",
         "DATAFIMATEND"},
        {"end before start", 4, at("DATAFIMATEND", QDate(2026, 12, 2)),
         "Data Final Atendimento inferior a Data Inicial Atendimento !", "Dados", "DATAFIMATEND"},
        {"report", 4, os("RELATORIOTECNICO", nulo), "Obrigatório informar o campo \"Histório\" !", "Dados",
         "RELATORIOTECNICO"},
        {"end hour", 4, at("HORAFIMATEND", QString()), "Obrigatório informar o campo \"Hora Final Atendimento\"",
         "Dados", "HORAFIMATEND"},
        {"final reading below initial", 4, at("QTDEMEDICAOFIM", 50),
         "Qtde. Medição Final não pode ser menor que Medição Inicial !", "Dados", "QTDEMEDICAOFIM"},
        {"final reading of zero passes", 4, at("QTDEMEDICAOFIM", 0), nullptr, "", ""},
        {"interruption date", 3, [](TManOSManutencao& m) { m.InterrupcaoData = QStringLiteral("  /  /    "); },
         "Obrigatório informar o campo \"Data Interrupção Atendimento\"", "Interrupção", "DATAINTERRUPCAO"},
        {"interruption before opening", 3,
         [](TManOSManutencao& m) { m.InterrupcaoData = QStringLiteral("30/11/2026"); },
         "Data Interrupção inferior a Data Abertura !", "Interrupção", "DATAINTERRUPCAO"},
        {"interruption hour", 3, [](TManOSManutencao& m) { m.InterrupcaoHora = QStringLiteral("  :  "); },
         "Obrigatório informar o campo \"Hora Interrupção Atendimento\"", "Interrupção", "HORAINTERRUPCAO"},
        {"interruption reason", 3, at("FK_OSATENDINTERRUPMOT", 0),
         "Obrigatório informar o campo \"Motivo Interrupção Atendimento\"", "Interrupção", "FK_OSATENDINTERRUPMOT"},
    };
    // All cases share order 12. Each case uses a fresh object and ends with Cancela, so no edit
    // reaches the database.
    Ordem(12);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TManOSManutencao m;
        EditaNotificada(m, 12);
        // The base record is valid in every situation. The start is 12-03 08:00 with reading 100,
        // the end is 12-04 18:00 with reading 150, and the interruption is 03/12/2026 12:00 with
        // reason 5.
        m.OS()->FieldByName(QStringLiteral("RELATORIOTECNICO"))->SetAsString(QStringLiteral("TROCA DO FILTRO"));
        m.Atend()->Edit();
        m.Atend()->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(c.Situacao);
        m.Atend()->FieldByName(QStringLiteral("DATAINIATEND"))->SetAsDate(QDate(2026, 12, 3));
        m.Atend()->FieldByName(QStringLiteral("HORAINIATEND"))->SetAsString(QStringLiteral("08:00"));
        m.Atend()->FieldByName(QStringLiteral("QTDEMEDICAOINI"))->SetAsBCD(TKxDecimal::FromInt(100));
        m.Atend()->FieldByName(QStringLiteral("DATAFIMATEND"))->SetAsDate(QDate(2026, 12, 4));
        m.Atend()->FieldByName(QStringLiteral("HORAFIMATEND"))->SetAsString(QStringLiteral("18:00"));
        m.Atend()->FieldByName(QStringLiteral("QTDEMEDICAOFIM"))->SetAsBCD(TKxDecimal::FromInt(150));
        m.Atend()->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"))->SetAsLargeInt(5);
        m.InterrupcaoData = QStringLiteral("03/12/2026");
        m.InterrupcaoHora = QStringLiteral("12:00");
        c.Muda(m);
        // ValidaAtendimento returns an empty optional when the record passes. Otherwise it holds
        // the message, the page to show and the field to focus.
        const auto recusa = m.ValidaAtendimento();
        if (!c.Mensagem) {
            EXPECT_FALSE(recusa.has_value()) << recusa->Mensagem.toStdString();
            m.Cancela();
            continue;
        }
        ASSERT_TRUE(recusa.has_value());
        EXPECT_EQ(recusa->Mensagem, QString::fromUtf8(c.Mensagem));
        EXPECT_EQ(recusa->Pagina, QString::fromUtf8(c.Pagina));
        EXPECT_EQ(recusa->Campo, QLatin1String(c.Campo));
        m.Cancela();
    }
}

TEST_F(ManutencaoTest, SavingAFinishedAttendanceClosesTheOrderWithTheRowsEnd)
{
    Ordem(20);
    {
        TManOSManutencao m;
        EditaNotificada(m, 20);
        // Saving in situation 2 stores the attendance without closing the order.
        m.Atender();
        m.Grava();
        // Still under repair: the machine stays under maintenance.
        EXPECT_EQ(Situacao(), QStringLiteral("M"));
        EXPECT_EQ(Texto("SELECT FK_OSATENDSITUACAO FROM MANOSATEND WHERE FK_OS = 20"), QStringLiteral("2"));
    }
    TManOSManutencao m;
    m.Abre(20);
    m.Edita();
    m.OS()->FieldByName(QStringLiteral("RELATORIOTECNICO"))->SetAsString(QStringLiteral("TROCA DO FILTRO"));
    m.Finalizar();
    // The end date edited after the click is the one the order closes with.
    const QDate fim = manutencao::DataServidor().addDays(1);
    m.Atend()->Edit();
    m.Atend()->FieldByName(QStringLiteral("DATAFIMATEND"))->SetAsDate(fim);
    m.Atend()->FieldByName(QStringLiteral("HORAFIMATEND"))->SetAsString(QStringLiteral("23:10"));

    // A failure after the attendance is written leaves everything as before.
    EXPECT_EQ(MensagemDe([&] { m.Grava([] { throw EKxError(QStringLiteral("falha injetada")); }); }),
              QStringLiteral("falha injetada"));
    EXPECT_EQ(Texto("SELECT DATAFECHAMENTO FROM MANOS WHERE PK_OS = 20"), QString());
    EXPECT_EQ(Texto("SELECT FK_OSATENDSITUACAO, DATAFIMATEND FROM MANOSATEND WHERE FK_OS = 20"), QStringLiteral("2 "));
    EXPECT_EQ(Situacao(), QStringLiteral("M"));

    // The retried save closes the order with the attendance's end date and hour (tomorrow at
    // 23:10), sets situation 4 and moves the machine to "D".
    m.Grava();
    const QString dia = fim.toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(Texto("SELECT DATAFECHAMENTO, HORAFECHAMENTO FROM MANOS WHERE PK_OS = 20"), dia + QStringLiteral(" 23:10"));
    EXPECT_EQ(Texto("SELECT FK_OSATENDSITUACAO, DATAFIMATEND, HORAFIMATEND FROM MANOSATEND WHERE FK_OS = 20"),
              QStringLiteral("4 ") + dia + QStringLiteral(" 23:10"));
    EXPECT_EQ(Situacao(), QStringLiteral("D"));

    // A freshly opened object is used, so the refusals come from the stored closing date and not
    // from in-memory state.
    TManOSManutencao depois;
    depois.Abre(20);
    EXPECT_EQ(MensagemDe([&] { depois.Edita(); }),
              QStringLiteral("-Alteração em OS não permitida!\r\nFechamento já foi realizado !"));
    EXPECT_EQ(MensagemDe([&] { depois.Exclui(); }),
              QStringLiteral("-Exclusão não permitida!\r\nO Fechamento desta Ordem de Serviço já foi realizado !"));
}

TEST_F(ManutencaoTest, NewOrderNeedsItsReasonAndDeletesWithItsAttendance)
{
    TManOSManutencao m;
    // A new order starts in the pending situation with CHAMADOTECNICO "0", so it is not marked as
    // a call.
    m.Novo();
    EXPECT_EQ(m.Situacao(), TManOSManutencao::Pendente);
    EXPECT_EQ(m.OS()->FieldByName(QStringLiteral("CHAMADOTECNICO"))->AsString(), QStringLiteral("0"));
    EXPECT_EQ(MensagemDe([&] { m.Grava(); }), QStringLiteral("-Obrigatório informar o campo \"Motivo do Chamado\""));
    // After a refusal, PaginaRecusa names the tab to show. The ampersand is kept as part of the
    // caption.
    EXPECT_EQ(m.PaginaRecusa(), QStringLiteral("&Chamado"));
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"DESCRICAODEFEITO", QStringLiteral("VAZAMENTO")},
             {"FK_CLIFOR", 100},
             {"FK_EQUIPAMENTO", QStringLiteral("E1")},
             {"SOLICITANTE", QStringLiteral("MARIA")},
             {"LOCALSERVICO", QStringLiteral("OBRA")},
             {"FK_TECNICO", 3}})
        m.OS()->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    m.Grava();
    // Chave returns the key generated by the save. The test also finds an attendance row in
    // situation 1 stored with the order.
    const qint64 os = m.Chave();
    ASSERT_GT(os, 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_OSATENDSITUACAO FROM MANOSATEND WHERE FK_OS = %1").arg(os)),
              QStringLiteral("1"));
    m.Abre(os);
    // Exclui removes the attendance together with the order, as both counts of zero show.
    m.Exclui();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOSATEND WHERE FK_OS = %1").arg(os)), QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS WHERE PK_OS = %1").arg(os)), QStringLiteral("0"));
}

TEST_F(ManutencaoTest, PhonesShowTheirAreaCode)
{
    // The first two digits are wrapped in parentheses as the area code, and an empty input stays
    // empty.
    EXPECT_EQ(manutencao::FormataFone(QStringLiteral("1112345678")), QStringLiteral("(11)12345678"));
    EXPECT_EQ(manutencao::FormataFone(QString()), QString());
}

class ChamadoTest : public ManutencaoTest {
protected:
    void SetUp() override
    {
        ManutencaoTest::SetUp();
        // Every machine is set to "L" so that the call's change to "M" can be seen. Machine E1
        // gets an exit under contract 50 dated 2026-11-01, which is where the call finds its
        // contract and place.
        m_db.Execute({"UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'L'",
                      "UPDATE ALLCONTATOCLIFOR SET FONE = '1112345678', FAX = '1187654321', RAMAL = '22'",
                      "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, "
                      "DATASAIDA) VALUES (1, 1, 50, '2026-11-01')",
                      "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, "
                      "FK_EQUIPAMENTO, FK_PRODUTO, SITUACAO) VALUES (1, 1, 'E1', 'GER', 'S')"});
    }

    // The order of calls matters. The machine must be set before ContratoDoEquipamento fills the
    // contract, client and place from the exit, and before MostraContato fills the contact.
    void Preenche(TManChamadoTecnico& c)
    {
        c.Novo();
        c.OS()->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
        c.ContratoDoEquipamento();
        c.MostraContato();
        c.OS()->FieldByName(QStringLiteral("SOLICITANTE"))->SetAsString(QStringLiteral("MARIA"));
        c.OS()->FieldByName(QStringLiteral("DESCRICAODEFEITO"))->SetAsString(QStringLiteral("NAO LIGA"));
    }
};

TEST_F(ChamadoTest, CallTakesContractAndPlaceFromTheExitAndPutsTheMachineInMaintenance)
{
    TManChamadoTecnico c;
    // PreparaQuestionario runs before the form is filled. The saved order carries questionnaire 1.
    c.PreparaQuestionario();
    Preenche(c);
    EXPECT_EQ(c.OS()->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsLargeInt(), 50);
    EXPECT_EQ(c.OS()->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt(), 100);
    EXPECT_EQ(c.OS()->FieldByName(QStringLiteral("LOCALSERVICO"))->AsString().trimmed(), QStringLiteral("OBRA CENTRO"));
    const TContatoChamado contato = c.MostraContato();
    EXPECT_EQ(contato.Telefone, QStringLiteral("(11)12345678"));
    EXPECT_EQ(contato.Fax, QStringLiteral("(11)87654321"));
    EXPECT_EQ(c.OS()->FieldByName(QStringLiteral("CONTATO"))->AsString().trimmed(), QStringLiteral("JOSE"));
    // Grava returns true when the call was stored.
    ASSERT_TRUE(c.Grava());
    EXPECT_EQ(Situacao(), QStringLiteral("M"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CHAMADOTECNICO, TIPOOS, OSINTERNAEXTERNA, FK_QUESTIONARIO FROM MANOS "
                                   "WHERE PK_OS = %1")
                        .arg(c.Chave())),
              QStringLiteral("1 C E 1"));
    // The call opens on the maintenance screen and is worked there.
    TManOSManutencao m;
    // The notification uses the server date so that it is not earlier than the call's opening
    // date.
    EditaNotificada(m, c.Chave(), manutencao::DataServidor());
    m.Atender();
    m.InterrupcaoData = manutencao::DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
    m.InterrupcaoHora = QStringLiteral("10:00");
    m.Interromper();
    m.Atend()->Edit();
    m.Atend()->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"))->SetAsLargeInt(5);
    m.Atend()->Post();
    m.Grava();
    m.Edita();
    // Clearing the in-memory interruption date makes validation of the saved, interrupted
    // attendance point at DATAINTERRUPCAO. This shows that in situation 3 the check reads these
    // strings.
    m.InterrupcaoData.clear();
    EXPECT_EQ(m.ValidaAtendimento()->Campo, QStringLiteral("DATAINTERRUPCAO"));
    m.Continuar();
    m.OS()->FieldByName(QStringLiteral("RELATORIOTECNICO"))->SetAsString(QStringLiteral("CABO TROCADO"));
    m.Finalizar();
    m.Grava();
    EXPECT_FALSE(Texto(QStringLiteral("SELECT DATAFECHAMENTO FROM MANOS WHERE PK_OS = %1").arg(c.Chave())).isEmpty());
    EXPECT_EQ(Situacao(), QStringLiteral("D"));
}

TEST_F(ChamadoTest, AnOpenCallIsAskedAboutAndNoStoresNothing)
{
    {
        TManChamadoTecnico c;
        Preenche(c);
        ASSERT_TRUE(c.Grava());
    }
    TManChamadoTecnico c;
    Preenche(c);
    QString pergunta;
    // A second call for the same machine while the first is open triggers the question. Answering
    // false stops the save, Grava returns false and only the first order remains.
    EXPECT_FALSE(c.Grava([&](const QString& p) {
        pergunta = p;
        return false;
    }));
    EXPECT_TRUE(pergunta.endsWith(QStringLiteral("Deseja continuar a gravação ?")));
    // Only the start and end of the question are matched because the middle holds the open call's
    // number.
    EXPECT_TRUE(pergunta.startsWith(QStringLiteral("O chamdo nº ")));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MANOS"), QStringLiteral("1"));
}

TEST_F(ChamadoTest, ClosedCallRefusesEditAndDeleteAndReasonIsRequired)
{
    TManChamadoTecnico c;
    Preenche(c);
    c.OS()->FieldByName(QStringLiteral("DESCRICAODEFEITO"))->Clear();
    EXPECT_EQ(MensagemDe([&] { c.Grava(); }), QStringLiteral("-Obrigatório informar o campo \"Motivo do Chamado\""));
    c.OS()->FieldByName(QStringLiteral("DESCRICAODEFEITO"))->SetAsString(QStringLiteral("NAO LIGA"));
    ASSERT_TRUE(c.Grava());
    const qint64 os = c.Chave();
    // The closing date is written straight to the table, so the refusals below depend on that date
    // alone.
    m_db.Execute({QStringLiteral("UPDATE MANOS SET DATAFECHAMENTO = '2026-12-10' WHERE PK_OS = %1").arg(os)});
    c.Abre(os);
    EXPECT_EQ(MensagemDe([&] { c.Edita(); }),
              QStringLiteral("-Alteração em OS não permitida!\r\nFechamento já foi realizado !"));
    EXPECT_EQ(MensagemDe([&] { c.Exclui(); }),
              QStringLiteral("-Exclusão não permitida!\r\nO Fechamento desta Ordem de Serviço já foi realizado !"));
}

TEST_F(ChamadoTest, SearchesListOrdersWithAClientOfTheCompany)
{
    Ordem(30);
    // Order 30 has client 100, flag "0" and an attendance in situation 2. Order 31 has no client
    // and flag "1". The maintenance search lists only 30. The call search lists nothing until 30's
    // flag becomes "1", and even then it omits 31.
    m_db.Execute({"INSERT INTO MANOS (PK_OS, FK_EMPRESAS, DESCRICAODEFEITO, CHAMADOTECNICO) VALUES (31, 1, 'X', '1')",
                  "UPDATE MANOS SET CHAMADOTECNICO = '0' WHERE PK_OS = 30",
                  "INSERT INTO MANOSATEND (PK_OSATEND, FK_OS, FK_OSATENDSITUACAO, DATAINIATEND, HORAINIATEND) VALUES "
                  "(1, 30, 2, '2026-12-02', '08:00')"});
    const QVariantMap empresa{{QStringLiteral("PK_EMPRESAS"), 1}};
    // Each result row is reduced to its first column plus the chosen column, and the rows are
    // joined with "|". The company key is bound from the map.
    auto chaves = [&](const QString& sql, int coluna) {
        QStringList l;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, empresa))
            l << kxsql::Text(linha.value(0)) + QLatin1Char(' ') + kxsql::Text(linha.value(coluna)).trimmed();
        return l.join(QLatin1Char('|'));
    };
    EXPECT_EQ(chaves(TManOSManutencao::SqlPesquisa(), 4), QStringLiteral("30 EM MANUTENÇÃO"));
    EXPECT_EQ(chaves(TManChamadoTecnico::SqlPesquisa(), 2), QString());
    m_db.Execute({"UPDATE MANOS SET CHAMADOTECNICO = '1'"});
    EXPECT_EQ(chaves(TManChamadoTecnico::SqlPesquisa(), 2), QStringLiteral("30 E1"));
}

TEST_F(ChamadoTest, NewOrderTakesTheClientsDataAndTheExitsContract)
{
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, ENDERECO, COMPLEMENTO, BAIRRO, FK_UF) "
                  "VALUES (301, 100, '1', 'RUA A', 'SALA 2', 'CENTRO', 'SP')",
                  "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, ENDERECO, COMPLEMENTO, BAIRRO, FK_UF) "
                  "VALUES (302, 100, '0', 'RUA B', '', 'VILA', 'SP')"});
    {
        TManOSManutencao m;
        m.Novo();
        m.OS()->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(100);
        // ClienteAlterado builds the place from the default address (301), joining address,
        // complement, district and state with spaces. It also fills in the contact and contract
        // 50.
        m.ClienteAlterado();
        EXPECT_EQ(m.OS()->FieldByName(QStringLiteral("LOCALSERVICO"))->AsString().trimmed(),
                  QStringLiteral("RUA A SALA 2 CENTRO SP"));
        EXPECT_EQ(m.OS()->FieldByName(QStringLiteral("CONTATO"))->AsString().trimmed(), QStringLiteral("JOSE"));
        EXPECT_EQ(m.OS()->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsLargeInt(), 50);
        m.Cancela();
    }
    TManOSManutencao m;
    m.Novo();
    m.OS()->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E1"));
    // BuscaContratoSaida finds contract 50 from the machine's exit rather than from the client.
    m.BuscaContratoSaida();
    EXPECT_EQ(m.OS()->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsLargeInt(), 50);
    m.Cancela();
    // Another address of the client chosen on the call.
    TManChamadoTecnico c;
    c.Novo();
    c.OS()->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(100);
    c.PreencheLocalServico(302);
    // Address 302 has an empty complement, which leaves two spaces between "RUA B" and "VILA".
    EXPECT_EQ(c.OS()->FieldByName(QStringLiteral("LOCALSERVICO"))->AsString().trimmed(), QStringLiteral("RUA B  VILA SP"));
}

TEST_F(ChamadoTest, LatestContractOfTheClient)
{
    // Contract 51 is valid until 2027-06-30, later than contract 50's 2026-12-31, so
    // ClienteAlterado picks 51.
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET DATAFINALVALIDADE = '2026-12-31'",
                  "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS, "
                  "DATAFINALVALIDADE) VALUES (51, 100, 'CTR000790', 1, '2027-06-30')"});
    TManChamadoTecnico c;
    c.Novo();
    c.OS()->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(100);
    c.ClienteAlterado();
    EXPECT_EQ(c.OS()->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->AsLargeInt(), 51);
}

} // namespace
} // namespace campotest
