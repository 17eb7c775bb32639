// Cancelling an outgoing note: an issued note gives back its stock, titles,
// billed quantities, commissions and income tax in one transaction (reversed
// instead when its period is closed); refusals and failures change nothing.
#include "emissao_fixture.h"

#include "kxsql.h"

namespace {

class CancelamentoTest : public EmissaoTest {
protected:
    // A commission line of the salesman, tied to the note's first item or to
    // the note itself, with its payable title (origin 90) pending.
    void Comissao(int pk, int nota, bool porNota)
    {
        // The commission's value of 3 matches its pending payable title, which points back to the
        // commission through FK_ORIGEMDOCID.
        Insere(QStringLiteral("COMISSAO"), {{QStringLiteral("PK_COMISSAO"), pk},
                                             {QStringLiteral("FK_VENDEDOR"), 200},
                                             {QStringLiteral("VALORCOMISSAO"), D("3")}});
        // The commission is tied either to the note itself or to item nota * 100 + 1, the note's
        // first item, such as 101 for note 1.
        if (porNota)
            Insere(QStringLiteral("COMISSAONOTALINK"), {{QStringLiteral("PK_COMISSAONOTALINK"), pk},
                                                         {QStringLiteral("FK_COMISSAO"), pk},
                                                         {QStringLiteral("FK_PEDIDONOTA"), nota}});
        else
            Insere(QStringLiteral("COMISSAOITEMNOTALINK"), {{QStringLiteral("PK_COMISSAOITEMNOTALINK"), pk},
                                                             {QStringLiteral("FK_COMISSAO"), pk},
                                                             {QStringLiteral("FK_ITEMPEDIDONOTA"), nota * 100 + 1}});
        Insere(QStringLiteral("FINCPAG"), {{QStringLiteral("PK_CPAG"), pk},
                                            {QStringLiteral("FK_EMPRESAS"), 1},
                                            {QStringLiteral("FK_ORIGEMDOC"), 90},
                                            {QStringLiteral("FK_ORIGEMDOCID"), pk},
                                            {QStringLiteral("FK_SITUACAO"), 1},
                                            {QStringLiteral("VALORPARCELA"), D("3")}});
    }

    // The line of Retrato() that starts with the table's name.
    QString Linha(const QString& retrato, const char* tabela)
    {
        // Splits Retrato() into lines and returns the first one that starts with the table's name
        // followed by '|'.
        for (const QString& linha : retrato.split(QLatin1Char('\n')))
            if (linha.startsWith(QString::fromLatin1(tabela) + QLatin1Char('|')))
                return linha;
        // Empty when no line matches, so two snapshots that both lack a table compare equal.
        return QString();
    }

    void Cancela(TNotaSaida* nota, const QString& motivo = QStringLiteral("CLIENTE DESISTIU"))
    {
        // The hook stays installed after the call, since Hooks belongs to the class. Each Cancela
        // replaces it, and tests that call CancelaNota directly set their own.
        TNotaSaidaFacade::Hooks.ObterMotivo = [motivo](QString& texto) {
            texto = motivo;
            return true;
        };
        TNotaSaidaFacade::CancelaNota(nota);
    }
};

// The snapshot is taken before issuing, so every table the issue touched must come back to it
// after cancelling. Titles and commission payables are kept but moved to situation 3.
TEST_F(CancelamentoTest, CancellingAnIssuedNoteGivesBackWhatItsBillingPosted)
{
    NotaPronta(1, 1, 3);
    const QString antes = Retrato();
    auto nota = Carrega(1);
    Emite(nota.get(), QDate::currentDate());
    Comissao(71, 1, false);
    Comissao(72, 1, true);  // per-note commissions survived the cancelling before
    // Income tax the note accumulated and retained, its own and an earlier note's.
    m_db.Execute({"INSERT INTO IMPOSTORENDAACUM (FK_PEDIDONOTA, FK_EMPRESA, CNPJ, VLRIR, DTEMISSAO, STATUS, "
                  "FK_PEDIDONOTARETIDA) VALUES (1, 1, '12345678', 4, CURRENT_DATE, 'R', 1)",
                  "INSERT INTO IMPOSTORENDAACUM (FK_PEDIDONOTA, FK_EMPRESA, CNPJ, VLRIR, DTEMISSAO, STATUS, "
                  "FK_PEDIDONOTARETIDA) VALUES (99, 1, '12345678', 4, CURRENT_DATE, 'R', 1)"});
    // After cancelling, note 1's own income-tax row is removed and note 99's row, retained on note
    // 1, stays with status 'A', so "99:A" is the only row left.
    const QString emitida = Retrato();
    // Makes sure issuing changed the stock, so the equality after cancelling shows a real reversal
    // and not a step that did nothing.
    ASSERT_NE(Linha(emitida, "FATMOVESTOQUE"), Linha(antes, "FATMOVESTOQUE"));

    Cancela(nota.get());

    const QString depois = Retrato();
    // Each listed table returns to its line from before the issue.
    for (const char* tabela : {"FATMOVESTOQUE", "ITEMNOTAMOVESTOQUELINK", "FATPRECOMEDIO", "ITEMPEDIDO",
                               "FATCOMISSAO", "COMISSAO"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(Linha(depois, tabela), Linha(antes, tabela));
    }
    EXPECT_EQ(Texto("SELECT LIST(FK_PEDIDONOTA || ':' || STATUS, ',') FROM IMPOSTORENDAACUM"), QStringLiteral("99:A"));
    EXPECT_EQ(Texto("SELECT LIST(FK_SITUACAO, ',') FROM FINCREC WHERE FK_ORIGEMDOC = 215"), QStringLiteral("3,3,3"));
    EXPECT_EQ(Texto("SELECT LIST(FK_SITUACAO, ',') FROM FINCPAG WHERE FK_ORIGEMDOC = 90"), QStringLiteral("3,3"));
    // Expects status 4, the reason from the hook, the issued number 000041 and today's cancelling
    // date.
    EXPECT_EQ(Texto("SELECT S.FK_NOTASAIDASTATUS || ':' || P.MOTIVOCANCELAMENTO || ':' || P.NUMERO || ':' || "
                    "S.DATACANCELAMENTO FROM NOTASAIDA S JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = S.PK_PEDIDONOTA "
                    "WHERE S.PK_PEDIDONOTA = 1"),
              QStringLiteral("4:CLIENTE DESISTIU:000041:") + QDate::currentDate().toString(Qt::ISODate));
    // The number stays used: cancelling never frees it for another note.
    EXPECT_EQ(Texto("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1"), QStringLiteral("42"));
    // The note now has status 4, which cancelling refuses.
    EXPECT_EQ(MensagemDe([&] { Cancela(nota.get()); }),
              QString::fromUtf8("-Status da nota não permite cancelamento!"));
}

// The note is issued on 10/03/2026 and a closing on 31/03/2026 covers that day, so cancelling must
// keep the posted rows and add reversals.
TEST_F(CancelamentoTest, ClosedPeriodIsReversedNotDeleted)
{
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    Emite(nota.get(), QDate(2026, 3, 10));
    m_db.Execute({"INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, '2026-03-31')"});
    const QString emitida = Retrato();

    Cancela(nota.get());

    // The issue's movements stay and reversal movements are added; the next check finds two of
    // them dated today.
    EXPECT_EQ(Texto("SELECT COUNT(*) || '/' || CAST(SUM(QUANTENTRADA) - SUM(QUANTSAIDA) AS INTEGER) FROM FATMOVESTOQUE"),
              QStringLiteral("6/200"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE CAST(DATA AS DATE) = CURRENT_DATE"), QStringLiteral("2"));
    // Titles are settled by three write-off documents instead of being cancelled.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), QStringLiteral("3"));
    // The status becomes 4, but this path writes no cancelling date.
    EXPECT_EQ(Texto("SELECT S.FK_NOTASAIDASTATUS || ':' || COALESCE(S.DATACANCELAMENTO, 'sem data') FROM NOTASAIDA S "
                    "WHERE S.PK_PEDIDONOTA = 1"),
              QStringLiteral("4:sem data"));
    // Billed quantities still go back to zero.
    EXPECT_EQ(Texto("SELECT CAST(SUM(QUANTFATURADA) AS INTEGER) FROM ITEMPEDIDO"), QStringLiteral("0"));
    EXPECT_EQ(Linha(Retrato(), "FATCOMISSAO"), Linha(emitida, "FATCOMISSAO")) << "not touched in a closed period";
}

// Five statuses on fresh notes 11 to 15. Statuses 1 and 9 cancel to 10 with nothing to reverse,
// while 4, 10 and 6 are refused and the database stays unchanged.
TEST_F(CancelamentoTest, StatusDecidesWhatIsUndone)
{
    struct Caso {
        const char* Nome;
        int Status;
        const char* Resultado;  // the status after, or the refusal
    };
    const QVector<Caso> casos = {
        {"typed", 1, "10"},
        {"from the billing wizard, never issued", 9, "10"},
        {"cancelled after billing", 4, "-Status da nota não permite cancelamento!"},
        {"cancelled before billing", 10, "-Status da nota não permite cancelamento!"},
        {"totally returned", 6, "-Status da nota não permite cancelamento!"},
    };
    int chave = 10;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        NotaPronta(++chave, caso.Status, 1);
        auto nota = Carrega(chave);
        const QString antes = Retrato();
        // MensagemDe yields the exception's message, or "<no exception>", which is the text the
        // accepted cases expect.
        const QString erro = MensagemDe([&] { Cancela(nota.get()); });
        const QString status =
            Texto(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = %1").arg(chave));
        // A result that starts with '-' is a refusal message; any other result is the status
        // expected afterwards.
        if (QByteArray(caso.Resultado).startsWith('-')) {
            EXPECT_EQ(erro, QString::fromUtf8(caso.Resultado));
            EXPECT_EQ(Retrato(), antes);
        } else {
            EXPECT_EQ(erro, QStringLiteral("<no exception>"));
            EXPECT_EQ(status, QString::fromLatin1(caso.Resultado));
            // Never billed: no stock, title or commission reversal.
            const QString depois = Retrato();
            for (const char* tabela : {"FATMOVESTOQUE", "FINCREC", "FINCRECDOCBAIXA", "FATCOMISSAO", "ITEMPEDIDO"})
                EXPECT_EQ(Linha(depois, tabela), Linha(antes, tabela)) << tabela;
        }
    }
}

// The note is issued and given both kinds of commission, then each step makes one write of the
// cancelling fail. The whole cancelling must roll back, leaving both the database and the loaded
// note as issued. Once every step is undone, the note still cancels.
TEST_F(CancelamentoTest, RefusalsAndFailuresChangeNothing)
{
    // Created once; every step's trigger raises it.
    m_db.Execute({"CREATE EXCEPTION E_FALHA_TESTE 'falha injetada'"});
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    Emite(nota.get(), QDate::currentDate());
    Comissao(71, 1, false);
    Comissao(72, 1, true);
    const QString antes = Retrato();
    struct Passo {
        const char* Nome;
        QStringList Preparo;  // undone after the step
        QStringList Desfaz;
        const char* Erro;
    };
    // Builds trigger T_FALHA_TESTE, which raises E_FALHA_TESTE on the given table and event. Every
    // step drops it by that same name, so only one exists at a time.
    const auto gatilho = [](const char* tabela, const char* evento) {
        return QStringLiteral("CREATE TRIGGER T_FALHA_TESTE FOR %1 ACTIVE %2 POSITION 0 AS BEGIN "
                              "EXCEPTION E_FALHA_TESTE; END")
            .arg(QString::fromLatin1(tabela), QString::fromLatin1(evento));
    };
    const QStringList solta{QStringLiteral("DROP TRIGGER T_FALHA_TESTE")};
    const QVector<Passo> passos = {
        {"stock movements deleted", {gatilho("FATMOVESTOQUE", "BEFORE DELETE")}, solta, "falha injetada"},
        {"titles cancelled", {gatilho("FINCREC", "BEFORE UPDATE")}, solta, "falha injetada"},
        {"billed quantities", {gatilho("ITEMPEDIDO", "BEFORE UPDATE")}, solta, "falha injetada"},
        {"commission payables", {gatilho("FINCPAG", "BEFORE UPDATE")}, solta, "falha injetada"},
        {"commissions deleted", {gatilho("COMISSAO", "BEFORE DELETE")}, solta, "falha injetada"},
        {"forecasts deleted", {gatilho("FATCOMISSAO", "BEFORE DELETE")}, solta, "falha injetada"},
        {"status", {gatilho("NOTASAIDA", "BEFORE UPDATE")}, solta, "falha injetada"},
        {"reason saved", {gatilho("PEDIDONOTA", "BEFORE UPDATE")}, solta, "falha injetada"},
        {"a title already received",
         {"UPDATE FINCREC SET FK_SITUACAO = 2 WHERE PK_CREC = (SELECT MIN(PK_CREC) FROM FINCREC)"},
         {"UPDATE FINCREC SET FK_SITUACAO = 1"},
         "-Processo não permitido! Existe(m) título(s) que não estão pendentes/em aberto!"},
        {"a commission already paid",
         {"UPDATE FINCPAG SET FK_SITUACAO = 2 WHERE PK_CPAG = 72"},
         {"UPDATE FINCPAG SET FK_SITUACAO = 1"},
         "-Cancelamento não permitido ! Título não encontra-se como pendente !"},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.Nome);
        // Preparo installs the failure, or the state that must be refused; Desfaz removes it at
        // the end of the step.
        m_db.Execute(passo.Preparo);
        const QString antesDoPasso = Retrato();
        const QString erro = MensagemDe([&] { Cancela(nota.get()); });
        EXPECT_TRUE(erro.contains(QString::fromUtf8(passo.Erro))) << erro.toStdString();
        // Whatever the cancelling wrote before the failing write is gone, whichever step fails.
        EXPECT_EQ(Retrato(), antesDoPasso);
        // The loaded note also keeps status 2 in memory, so the next step cancels the same issued
        // note.
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 2);
        m_db.Execute(passo.Desfaz);
    }
    // With every step undone, the database is back to the issued snapshot.
    EXPECT_EQ(Retrato(), antes);
    // A last cancelling, with nothing in the way, goes through to status 4.
    Cancela(nota.get());
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("4"));
}

TEST_F(CancelamentoTest, NoReasonNoCancelling)
{
    NotaPronta(1);
    auto nota = Carrega(1);
    const QString antes = Retrato();
    // The reason hook answers false, so the only effect is the one message and the database is
    // unchanged.
    TNotaSaidaFacade::Hooks.ObterMotivo = [](QString&) { return false; };
    TNotaSaidaFacade::CancelaNota(nota.get());
    EXPECT_EQ(m_dialogo->Texts(), QStringList{QString::fromUtf8("Cancelamento não será processado!")});
    EXPECT_EQ(Retrato(), antes);
}

// The NF-e path stops before anything reaches the authority when a title was
// received, the user says No, the justification is short, or the cancelling
// protocol is already stored (a retry after the local part was saved).
TEST_F(CancelamentoTest, NFeCancellingStopsBeforeSendingWhenItMust)
{
    NotaPronta(1, 1, 1);
    auto nota = Carrega(1);
    Emite(nota.get(), QDate::currentDate());
    // An NFE row for note 1 with a receipt protocol, for the NF-e cancelling to act on.
    m_db.Execute({"INSERT INTO NFE (PK_PEDIDONOTA, ID_NFE, NUMPROTOCOLOREC) "
                  "VALUES (1, '33260312345678000199550010000000411000000410', '133260000000001')"});
    const QString antes = Retrato();
    QString justificativa;
    // Returns whatever justificativa holds when called; each case sets it just before the call.
    TNotaSaidaFacade::Hooks.PedeTexto = [&](const QString&, const QString&, QString& texto) {
        texto = justificativa;
        return true;
    };
    struct Caso {
        const char* Nome;
        QStringList Preparo;
        QStringList Desfaz;
        int Resposta;  // to "Deseja Cancelar a nota?"; 0: not asked
        const char* Justificativa;
        const char* Erro;
        const char* Mensagem;
    };
    // In order: a received title stops the cancelling with an exception before any question;
    // answering No ends it quietly after the question; "CLIENTE DESIST" has 14 characters, one
    // short of 15; a stored cancelling protocol ends it without an exception.
    const QVector<Caso> casos = {
        {"a title received", {"UPDATE FINCREC SET FK_SITUACAO = 2 WHERE PK_CREC = (SELECT MIN(PK_CREC) FROM FINCREC)"},
         {"UPDATE FINCREC SET FK_SITUACAO = 1"}, 0, "CLIENTE DESISTIU DA COMPRA",
         "-Nota não pode ser cancelada pois existem titulos com situação diferente de Pendente/Aberto.", ""},
        {"answered No", {}, {}, IDNO, "CLIENTE DESISTIU DA COMPRA", "<no exception>", "Deseja Cancelar a nota?"},
        {"14 characters", {}, {}, IDYES, "CLIENTE DESIST", "",
         "Justificativa não pode ser menor que 15 caracteres."},
        {"protocol already stored", {"UPDATE NFE SET PROTOCOLOCANCELAMENTO = '135260000000002'"},
         {"UPDATE NFE SET PROTOCOLOCANCELAMENTO = NULL"}, IDYES, "CLIENTE DESISTIU DA COMPRA", "<no exception>", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute(caso.Preparo);
        const QString antesDoCaso = Retrato();
        m_dialogo->Clear();
        // A scripted answer is queued only when the case expects the question; 0 queues none.
        if (caso.Resposta)
            m_dialogo->Answer(caso.Resposta);
        justificativa = QString::fromLatin1(caso.Justificativa);
        EXPECT_EQ(MensagemDe([&] { TNotaSaidaHandle::CancelaNFe(nota.get()); }), QString::fromUtf8(caso.Erro));
        // An empty Mensagem skips the dialog check.
        if (*caso.Mensagem) {
            EXPECT_TRUE(m_dialogo->Texts().contains(QString::fromUtf8(caso.Mensagem))) << caso.Nome;
        }
        EXPECT_EQ(Retrato(), antesDoCaso);
        // XML_CANCELAMENTO stays NULL in every case, so no cancelling answer was ever stored.
        EXPECT_EQ(Texto("SELECT COALESCE(XML_CANCELAMENTO, 'nada') FROM NFE"), QStringLiteral("nada"));
        m_db.Execute(caso.Desfaz);
    }
    EXPECT_EQ(Retrato(), antes);
}

// ExtraiProtocolo reads the answer's protocol number. ExtraiMotivo joins the first and second
// reasons found with " , ", leaving the second part empty when the answer has only one. Input that
// is not XML gives empty text for both.
TEST(CancelamentoNFeTextos, ProtocolAndReasonAreReadFromTheAnswer)
{
    struct Caso {
        const char* Resposta;
        const char* Protocolo;
        const char* Motivo;
    };
    const QVector<Caso> casos = {
        {"<retEnvEvento><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo><retEvento><infEvento>"
         "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><nProt>135260000000001</nProt>"
         "</infEvento></retEvento></retEnvEvento>",
         "135260000000001", "Lote de Evento Processado , Evento registrado e vinculado a NF-e"},
        {"<retConsSitNFe><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo></retConsSitNFe>", "",
         "Cancelamento de NF-e homologado , "},
        {"não é XML", "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Resposta);
        EXPECT_EQ(TNotaSaidaHandle::ExtraiProtocolo(QString::fromUtf8(caso.Resposta)), QString::fromLatin1(caso.Protocolo));
        EXPECT_EQ(TNotaSaidaHandle::ExtraiMotivo(QString::fromUtf8(caso.Resposta)), QString::fromUtf8(caso.Motivo));
    }
    // PosicaoTexto counts from 1: "b" is at 2 in "abc", and 0 means not found.
    EXPECT_EQ(TNotaSaidaHandle::PosicaoTexto(QStringLiteral("b"), QStringLiteral("abc")), 2);
    EXPECT_EQ(TNotaSaidaHandle::PosicaoTexto(QStringLiteral("x"), QStringLiteral("abc")), 0);
}

} // namespace
