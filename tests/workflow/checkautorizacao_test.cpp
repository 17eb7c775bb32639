/*
 * Exercises the authorization gate of TCheckAutorizacao and the workflow's VerificaAlcada against
 * the fixture's database. In these tests a value within the user's limit answers 1, a question
 * answered no answers 3, and a request that is sent answers 2; after a grant the same check
 * answers 1 until BaixaAutorizacoes consumes the grant. The fixture installs the two screen
 * callbacks in the static TCheckAutorizacao::Telas, and the request screen records in oferecidos
 * whom it was offered. Tests switch user with Entra and hand a request from one user to another as
 * XML text through CarregaParametros. They then count or read rows in WFSOLICITACAO, WFTAREFA,
 * WFAUTORIZACAO and their item and addressee tables.
 */
#include "workflow_fixture.h"

#include "runtimesession.h"
#include "workflow.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxexception.h"
#include "kxmessagesink.h"

namespace {

// Screens are installed only when a test calls TelaSolicitacao or TelaAutorizacao, and oferecidos
// keeps the keys the request screen was offered on its last call.
class CheckAutorizacaoTest : public WorkflowTest {
protected:
    // The request screen: asks everyone it is offered, and the requester himself.
    void TelaSolicitacao()
    {
        // The lambda captures this only to fill oferecidos. Ana goes first in escolhidos, so every
        // send also tries to address the requester herself, and the screen still reports success
        // as long as some other addressee got the request.
        TCheckAutorizacao::Telas.Solicitacao = [this](TCheckAutorizacao& checker) {
            TListaNomeChave lista;
            checker.Destinatarios(lista);
            // Cleared so that oferecidos holds only the latest offer, never an accumulation across
            // several checks.
            oferecidos.clear();
            QList<qint64> escolhidos{Ana};
            for (const TNomeChave& item : lista) {
                oferecidos << item.Key;
                escolhidos << item.Key;
            }
            // The double space is deliberate: RequestGrantedUsedAndConsumed checks that
            // WFTAREFA.COMENTARIOS keeps it while the task's one-line parameter text does not.
            return checker.EnviaParaDestinatarios(escolhidos, QStringLiteral("preciso  liberar")) > 0;
        };
    }
    // The grant screen: keeps every document.
    void TelaAutorizacao()
    {
        // Grants every document the checker lists and reports success whatever ConcedeAutorizacao
        // did, so a failed grant surfaces only as an exception.
        TCheckAutorizacao::Telas.Autorizacao = [](TCheckAutorizacao& checker) {
            QList<qint64> mantidos;
            for (const TCheckAutorizacao::TDocumento& doc : checker.Documentos())
                mantidos << doc.IdDoc;
            checker.ConcedeAutorizacao(mantidos, QStringLiteral("liberado"));
            return true;
        };
    }
    // D reads the value with a comma as the decimal separator, so "1000,01" is one thousand and
    // one cent. The document id is narrowed to int for VerificaAlcada.
    int Verifica(const char* valor, qint64 idDoc = 500)
    {
        return RunTimeSession()->GetWorkFlow()->VerificaAlcada(7, TipoPedido, int(idDoc), D(valor), QStringLiteral("PV-500"),
                                                            QStringLiteral("actPedidoSaida"), QStringLiteral("pedido"));
    }
    // Opens, as `usuario`, the newest task addressed to him.
    QString ParametrosDaUltimaTarefa(qint64 usuario)
    {
        // FIRST 1 with ORDER BY PK_TAREFA DESC picks the newest task. DESTINATARIO = 0 keeps only
        // the addressee rows whose FK_DESTINATARIO is matched against the user id.
        return Valor(QStringLiteral("SELECT FIRST 1 T.PARAMETROS FROM WFTAREFA T JOIN WFTAREFADESTINATARIO D "
                                    "ON D.FK_TAREFA = T.PK_TAREFA WHERE D.DESTINATARIO = 0 AND D.FK_DESTINATARIO = :U "
                                    "ORDER BY T.PK_TAREFA DESC"),
                     {{QStringLiteral("U"), usuario}})
            .toString();
    }

    // Keys offered by Destinatarios during the last request, compared by
    // RequestGrantedUsedAndConsumed.
    QList<qint64> oferecidos;
};

// Together with the next test (1000,01 gives 3), this shows the limit itself counts as within:
// 1000 passes with 1.
TEST_F(CheckAutorizacaoTest, VerificaAlcadaAnswersOneWithinTheLimit)
{
    // A sink with no scripted answers: Count() 0 proves VerificaAlcada asked nothing.
    TKxScriptedMessageSink sink;
    EXPECT_EQ(Verifica("1000"), 1);
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(CheckAutorizacaoTest, VerificaAlcadaAnsweredNoIsThreeAndNothingStored)
{
    TelaSolicitacao();
    // The single scripted IDNO answers the question whether to request; the expected result is 3,
    // with no task and no request row written.
    TKxScriptedMessageSink sink({IDNO});
    EXPECT_EQ(Verifica("1000,01"), 3);
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_EQ(Conta("WFTAREFA"), 0);
    EXPECT_EQ(Conta("WFSOLICITACAO"), 0);
}

TEST_F(CheckAutorizacaoTest, WithoutARequestScreenTheRequestCountsAsCancelled)
{
    // Answering yes is not enough: with no request screen installed the result is still 3 and no
    // task row appears.
    TKxScriptedMessageSink sink({IDYES});
    EXPECT_EQ(Verifica("2000"), 3);
    EXPECT_EQ(Conta("WFTAREFA"), 0);
}

TEST_F(CheckAutorizacaoTest, RequestGrantedUsedAndConsumed)
{
    TelaSolicitacao();
    TelaAutorizacao();
    {
        // The sink lives only in this block, so the later checks run with sinks of their own.
        TKxScriptedMessageSink sink({IDYES});
        // 2 means a request was sent and the operation waits for a grant.
        EXPECT_EQ(Verifica("2000"), 2);
    }
    // Only BRUNO's level covers 2.000,00; ANA never addresses herself.
    EXPECT_EQ(oferecidos, (QList<qint64>{Bruno}));
    // One request row, addressed to Bruno, carrying the full value 2000 as the requested amount.
    EXPECT_EQ(Conta("WFSOLICITACAO"), 1);
    EXPECT_EQ(Valor("SELECT ID_DESTINATARIO FROM WFSOLICITACAO").toLongLong(), Bruno);
    EXPECT_EQ(Valor("SELECT VALOR_SOLICITADO FROM WFSOLICITACAOITEM").value<TKxDecimal>(), D("2000"));
    const QString parametros = ParametrosDaUltimaTarefa(Bruno);
    // The parameters stored on the task must be a single line, since they are later read back
    // whole by CarregaParametros.
    EXPECT_FALSE(parametros.contains(QLatin1Char('\n')));
    // The one-line copy loses each pair of spaces; the task's own comments keep them.
    EXPECT_TRUE(parametros.contains(QStringLiteral("precisoliberar")));
    EXPECT_EQ(Valor("SELECT CAST(COMENTARIOS AS VARCHAR(100)) FROM WFTAREFA").toString(),
              QStringLiteral("preciso  liberar"));
    // A value of 0 is covered by any requested amount, so this only asserts that Ana has a pending
    // request for document 500.
    EXPECT_TRUE(CheckAutorizacao()->Solicitado(500, TipoPedido, QStringLiteral("actPedidoSaida"), D("0")));
    // Requested but not yet granted.
    EXPECT_FALSE(CheckAutorizacao()->Autorizado(500, TipoPedido, QStringLiteral("actPedidoSaida"), 0));

    // BRUNO opens the task and grants it.
    Entra(Bruno);
    // The pending request belongs to Ana; seen as Bruno it is not his.
    EXPECT_FALSE(CheckAutorizacao()->Solicitado(500, TipoPedido, QStringLiteral("actPedidoSaida"), D("0")));
    // Loading Bruno's newest task turns the checker to the request side, with Ana as requester.
    CheckAutorizacao()->CarregaParametros(ParametrosDaUltimaTarefa(Bruno));
    ASSERT_TRUE(CheckAutorizacao()->EhSolicitacao());
    EXPECT_EQ(CheckAutorizacao()->IdSolicitante(), Ana);
    // Autorizar goes through the grant screen installed above, which keeps every document.
    EXPECT_TRUE(CheckAutorizacao()->Autorizar());
    // The grant row records the granter, Bruno.
    EXPECT_EQ(Valor("SELECT FK_COOPERADOR FROM WFAUTORIZACAO").toLongLong(), Bruno);
    // Two user addressee rows are written for the grant.
    EXPECT_EQ(Linhas("SELECT ID_DESTINATARIO FROM WFAUTORIZACAODEST WHERE DESTINATARIO = 0 ORDER BY 1").size(), 2);

    // ANA gets the notice, and the operation passes without a question.
    Entra(Ana);
    // Ana's newest task is now the return notice, identified by EhRetorno, with Bruno as granter.
    CheckAutorizacao()->CarregaParametros(ParametrosDaUltimaTarefa(Ana));
    EXPECT_TRUE(CheckAutorizacao()->EhRetorno());
    EXPECT_EQ(CheckAutorizacao()->IdAutorizador(), Bruno);
    {
        TKxScriptedMessageSink sink;
        // The granted document now passes at 2000 without any question.
        EXPECT_EQ(Verifica("2000"), 1);
        EXPECT_EQ(sink.Count(), 0);
    }
    QList<qint64> docs;
    CheckAutorizacao()->DocumentosAutorizados(docs, TipoPedido, QStringLiteral("ACTPEDIDOSAIDA"));
    EXPECT_EQ(docs, (QList<qint64>{500}));

    // Used up: the gate asks again.
    CheckAutorizacao()->BaixaAutorizacoes(QStringLiteral("500,"), QStringLiteral("actPedidoSaida"), TipoPedido);
    EXPECT_FALSE(CheckAutorizacao()->Autorizado(500, TipoPedido, QStringLiteral("actPedidoSaida"), 0));
    CheckAutorizacao()->DocumentosAutorizados(docs, TipoPedido, QStringLiteral("actPedidoSaida"));
    EXPECT_TRUE(docs.isEmpty());
    TKxScriptedMessageSink sink({IDNO});
    // Once consumed, the same value at the same document is questioned again, and answering no
    // gives 3.
    EXPECT_EQ(Verifica("2000"), 3);
}

TEST_F(CheckAutorizacaoTest, RequesterNeverAddressesHimself)
{
    // The last argument is 0 here and 7 in the grant tests.
    CheckAutorizacao()->NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), 0);
    CheckAutorizacao()->AdicionaDocumento(500, QStringLiteral("500"), D("10"), QString());
    TListaNomeChave lista;
    CheckAutorizacao()->Destinatarios(lista);
    QList<qint64> chaves;
    for (const TNomeChave& item : lista)
        chaves << item.Key;
    // No limit kind: everyone who may use the activity, but not ANA.
    EXPECT_EQ(chaves, (QList<qint64>{Bruno, Carla}));
    // Addressing the requester directly is refused with a refusal error rather than written.
    try {
        CheckAutorizacao()->EnviaTarefaSolicitacao(0, Ana, QString());
        FAIL() << "self-addressed request sent";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal()) << e.Message().toStdString();
    }
    // Through the list call the requester is dropped silently: 0 sends and no rows, instead of an
    // exception.
    EXPECT_EQ(CheckAutorizacao()->EnviaParaDestinatarios({Ana}, QString()), 0);
    EXPECT_EQ(Conta("WFTAREFA"), 0);
    EXPECT_EQ(Conta("WFSOLICITACAO"), 0);
}

TEST_F(CheckAutorizacaoTest, GrantRefusedWithoutTheRightOrTheLimit)
{
    // The request is built once as the current user; each granter then reloads the same XML, so
    // both attempts start from identical state.
    CheckAutorizacao()->NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), 7);
    CheckAutorizacao()->AdicionaDocumento(500, QStringLiteral("PV-500"), D("2000"), QString());
    const QString parametros = CheckAutorizacao()->Documento()->GetXMLText();
    struct Caso {
        int granter;
        const char* motivo;
    } casos[] = {{Carla, "Alçada"}, {Diego, "acesso"}};
    for (const Caso& c : casos) {
        Entra(c.granter);
        CheckAutorizacao()->CarregaParametros(parametros);
        try {
            CheckAutorizacao()->ConcedeAutorizacao({500}, QString());
            FAIL() << c.granter << " granted";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.IsRefusal());
            // fromUtf8 because the reason text holds a non-ASCII letter.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.motivo))) << e.Message().toStdString();
        }
    }
    // Neither refused attempt leaves a grant row or a notice task.
    EXPECT_EQ(Conta("WFAUTORIZACAO"), 0);
    EXPECT_EQ(Conta("WFTAREFA"), 0);
}

TEST_F(CheckAutorizacaoTest, GrantKeepingNothingSendsNoNotice)
{
    CheckAutorizacao()->NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), 7);
    CheckAutorizacao()->AdicionaDocumento(500, QStringLiteral("PV-500"), D("2000"), QString());
    const QString parametros = CheckAutorizacao()->Documento()->GetXMLText();
    Entra(Bruno);
    CheckAutorizacao()->CarregaParametros(parametros);
    // Granting an empty selection throws, and nothing is written.
    EXPECT_THROW(CheckAutorizacao()->ConcedeAutorizacao({}, QString()), EKxError);
    EXPECT_EQ(Conta("WFAUTORIZACAO"), 0);
    EXPECT_EQ(Conta("WFTAREFA"), 0);
}

TEST_F(CheckAutorizacaoTest, FailedGrantLeavesTheRequestWhole)
{
    // The grant notice fails while its comments say so.
    m_db.Execute({QStringLiteral("CREATE TRIGGER TST_WFTAREFA_FALHA FOR WFTAREFA BEFORE INSERT AS "
                                 "BEGIN IF (NEW.COMENTARIOS = 'falhe') THEN NEW.LIMITE = 1 / 0; END")});
    // The trigger above makes any WFTAREFA insert whose comment is 'falhe' divide by zero, so the
    // grant's notice insert fails.
    CheckAutorizacao()->NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), 0);
    CheckAutorizacao()->AdicionaDocumento(500, QStringLiteral("PV-500"), D("100"), QString());
    CheckAutorizacao()->AdicionaDocumento(501, QStringLiteral("PV-501"), D("200"), QString());
    const QString parametros = CheckAutorizacao()->Documento()->GetXMLText();
    Entra(Bruno);
    CheckAutorizacao()->CarregaParametros(parametros);

    // The failed notice also removes the grant row. The checker keeps both documents, its granter
    // stays 0 and it is still on the request side, so the grant can be retried.
    EXPECT_THROW(CheckAutorizacao()->ConcedeAutorizacao({500}, QStringLiteral("falhe")), EKxError);
    EXPECT_EQ(Conta("WFAUTORIZACAO"), 0);
    EXPECT_EQ(CheckAutorizacao()->Documentos().size(), 2);
    EXPECT_EQ(CheckAutorizacao()->IdAutorizador(), 0);
    EXPECT_TRUE(CheckAutorizacao()->EhSolicitacao());

    // Trying again with both ticked grants both.
    CheckAutorizacao()->ConcedeAutorizacao({500, 501}, QStringLiteral("ok"));
    // The retry writes one item per ticked document, and the checker's document list is not
    // shortened by granting.
    EXPECT_EQ(Conta("WFAUTORIZACAOITEM"), 2);
    EXPECT_EQ(CheckAutorizacao()->Documentos().size(), 2);
}

// A document taken off a request goes with its whole subtree; one added twice
// stays a single entry. Objects that name a property as their boss see it go.
TEST_F(CheckAutorizacaoTest, DocumentTakenOffTheRequestIsFreed)
{
    // A checker of its own on the test connection, separate from the session's CheckAutorizacao().
    TCheckAutorizacao checker(m_db.Connection());
    checker.NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), 7);
    checker.AdicionaDocumento(500, QStringLiteral("PV-500"), D("100"), QStringLiteral("primeiro"));
    checker.AdicionaDocumento(501, QStringLiteral("PV-501"), D("200"), QString());
    // Adding 500 again, with another value and note, replaces nothing in the count: two documents
    // remain.
    checker.AdicionaDocumento(500, QStringLiteral("PV-500"), D("150"), QStringLiteral("de novo"));
    ASSERT_EQ(checker.Documentos().size(), 2);

    // Each document lives under DOCS as ID_DOC_<id>, with its value in the child VALOR_DOC.
    TGRXMLProp* doc = checker.Documento()->FindProp(QStringLiteral("DOCS.ID_DOC_500"));
    ASSERT_NE(doc, nullptr);
    TGRXMLProp* valor = doc->FindProp(QStringLiteral("VALOR_DOC"));
    ASSERT_NE(valor, nullptr);
    // The probes take the props as their boss before the removal; their Boss() turning null is
    // what shows the prop and its child are gone.
    TGRObject sondaDoc(doc);
    TGRObject sondaValor(valor);
    checker.RemoveDocumento(500);
    EXPECT_EQ(sondaDoc.Boss(), nullptr);
    EXPECT_EQ(sondaValor.Boss(), nullptr);
    ASSERT_EQ(checker.Documentos().size(), 1);
    EXPECT_EQ(checker.Documentos().first().IdDoc, 501);

    // A key that is not in the request changes nothing.
    checker.RemoveDocumento(999);
    // Removing an unknown id neither throws nor touches the remaining entry.
    EXPECT_EQ(checker.Documentos().size(), 1);
}

TEST_F(CheckAutorizacaoTest, GravaAutorizacaoKeepsPositions)
{
    // Documents and values are matched by position. In "12,0,x,15" only 12 and 15 get items, yet
    // 15 takes the fourth value 4.25, not the second, because the skipped entries still count as
    // positions.
    CheckAutorizacao()->GravaAutorizacao(QStringLiteral("201,0,"), QStringLiteral("11"), QStringLiteral("12,0,x,15"),
                                         QStringLiteral("actPedidoSaida"), TipoPedido, QStringLiteral("1.5,2,3,4.25"));
    // Values are listed with a dot as the decimal point and compared through D with a comma.
    const QVector<kxsql::TRow> itens = Linhas("SELECT ID_DOC, VALOR_AUTORIZADO, STATUS FROM WFAUTORIZACAOITEM ORDER BY 1");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0][0].toLongLong(), 12);
    EXPECT_EQ(itens[0][1].value<TKxDecimal>(), D("1,5"));
    EXPECT_EQ(itens[1][0].toLongLong(), 15);
    EXPECT_EQ(itens[1][1].value<TKxDecimal>(), D("4,25"));
    // A newly written item gets STATUS "1".
    EXPECT_EQ(itens[0][2].toString(), QStringLiteral("1"));
    // The granter is always an addressee too.
    const QVector<kxsql::TRow> dest = Linhas("SELECT DESTINATARIO, ID_DESTINATARIO FROM WFAUTORIZACAODEST ORDER BY 1, 2");
    // Three addressee rows: two user rows (DESTINATARIO 0, sorting first) for Ana and Bruno, and
    // one row of kind 1.
    ASSERT_EQ(dest.size(), 3);
    EXPECT_EQ(dest[0][1].toLongLong(), Ana);
    EXPECT_EQ(dest[1][1].toLongLong(), Bruno);
    EXPECT_EQ(dest[2][0].toInt(), 1);

    // Fewer values than documents: later items carry no value.
    CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QStringLiteral("20,21"), QStringLiteral("actPedidoSaida"),
                                         TipoPedido, QStringLiteral("7"));
    // "7" covers only document 20; document 21 gets NULL, not zero.
    EXPECT_TRUE(Valor("SELECT VALOR_AUTORIZADO FROM WFAUTORIZACAOITEM WHERE ID_DOC = 21").isNull());

    // Nothing to grant, nothing written; an unknown activity is refused.
    const int antes = Conta("WFAUTORIZACAO");
    // With no documents nothing is written, not even an empty grant header.
    CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QString(), QStringLiteral("actPedidoSaida"), TipoPedido,
                                         QString());
    EXPECT_EQ(Conta("WFAUTORIZACAO"), antes);
    // An activity name the program does not know makes the call throw.
    EXPECT_THROW(CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QStringLiteral("1"),
                                                      QStringLiteral("actNada"), TipoPedido, QString()),
                 EKxError);

    TListaNomeChave usuarios, celulas;
    // For document 12 the grant written above yields two user addressees and one cell, VENDAS.
    CheckAutorizacao()->GetDestinatarios(usuarios, celulas, QStringLiteral("actPedidoSaida"), TipoPedido,
                                         QStringLiteral("12,"));
    EXPECT_EQ(usuarios.size(), 2);
    ASSERT_EQ(celulas.size(), 1);
    EXPECT_EQ(celulas[0].Nome, QStringLiteral("VENDAS"));
}

// Values are parsed with a dot as the decimal point and keep 14 integer and 4 decimal digits
// exactly. Text that is not one plain number, such as "abc" or "1.000.000", is stored as 0 rather
// than refused.
TEST_F(CheckAutorizacaoTest, ListedValuesKeepEveryDigitOfTheMoney)
{
    // Document, value as listed, value stored.
    const struct {
        int doc;
        const char* lista;
        const char* gravado;
    } casos[] = {{31, "12345678901234.5678", "12345678901234,5678"},
                 {32, "0.0001", "0,0001"},
                 {33, "-7.25", "-7,25"},
                 {34, "abc", "0"},
                 {35, "1.000.000", "0"}};
    // Both lists end with a trailing comma, the same form used by the other list arguments.
    QString docs, vals;
    for (const auto& c : casos) {
        docs += QString::number(c.doc) + QLatin1Char(',');
        vals += QString::fromLatin1(c.lista) + QLatin1Char(',');
    }
    const QString ativ = QStringLiteral("actPedidoSaida");
    CheckAutorizacao()->GravaAutorizacao(QString(), QString(), docs, ativ, TipoPedido, vals);
    // The request path must parse values the same way as the grant path; the loop checks both
    // tables per document.
    CheckAutorizacao()->GravaSolicitacao(0, Bruno, docs, vals, 300, TipoPedido);
    for (const auto& c : casos) {
        const QVariantMap doc{{QStringLiteral("D"), c.doc}};
        EXPECT_EQ(Valor("SELECT VALOR_AUTORIZADO FROM WFAUTORIZACAOITEM WHERE ID_DOC = :D", doc).value<TKxDecimal>(),
                  D(c.gravado))
            << c.lista;
        EXPECT_EQ(Valor("SELECT VALOR_SOLICITADO FROM WFSOLICITACAOITEM WHERE ID_DOC = :D", doc).value<TKxDecimal>(),
                  D(c.gravado))
            << c.lista;
    }
}

// Two requests for one document, each needing its own grant, with granted values compared against
// the value checked.
TEST_F(CheckAutorizacaoTest, EveryRequestNeedsItsGrantAndValuesAreCompared)
{
    const QString ativ = QStringLiteral("actPedidoSaida");
    CheckAutorizacao()->GravaSolicitacao(0, Bruno, QStringLiteral("500,"), QStringLiteral("1000,"), 300, TipoPedido);
    CheckAutorizacao()->GravaSolicitacao(0, Carla, QStringLiteral("500,"), QStringLiteral("1000,"), 300, TipoPedido);
    // The requested 1000 covers a check at 1000, but one cent more is not covered.
    EXPECT_TRUE(CheckAutorizacao()->Solicitado(500, TipoPedido, ativ, D("1000")));
    EXPECT_FALSE(CheckAutorizacao()->Solicitado(500, TipoPedido, ativ, D("1000,01")));
    Entra(Bruno);
    CheckAutorizacao()->GravaAutorizacao(QString(), QString::number(Ana), QStringLiteral("500,"), ativ, TipoPedido,
                                         QStringLiteral("999.99,"));
    Entra(Ana);
    // With only Bruno's 999.99 grant, a check at 999.99 passes but checks at 0 and at 1000 do not.
    EXPECT_FALSE(CheckAutorizacao()->Autorizado(500, TipoPedido, ativ, 0));
    EXPECT_FALSE(CheckAutorizacao()->Autorizado(500, TipoPedido, ativ, 1000.0));
    EXPECT_TRUE(CheckAutorizacao()->Autorizado(500, TipoPedido, ativ, 999.99));
    Entra(Carla);
    // Carla's grant for 1000 goes to a cell list instead of a user list.
    CheckAutorizacao()->GravaAutorizacao(QStringLiteral("202"), QString(), QStringLiteral("500,"), ativ, TipoPedido,
                                         QStringLiteral("1000,"));
    Entra(Ana); // through her cell COMPRAS
    // With both grants present, checks at 0 and at 1000 pass.
    EXPECT_TRUE(CheckAutorizacao()->Autorizado(500, TipoPedido, ativ, 0));
    EXPECT_TRUE(CheckAutorizacao()->Autorizado(500, TipoPedido, ativ, 1000.0));

    // ExcluiAutorizacoes runs inside a transaction the test opens and commits itself. It removes
    // the grants, their items and the requests of the document.
    m_db.Connection()->StartTransaction();
    CheckAutorizacao()->ExcluiAutorizacoes(500, TipoPedido);
    m_db.Connection()->Commit();
    EXPECT_EQ(Conta("WFAUTORIZACAO"), 0);
    EXPECT_EQ(Conta("WFAUTORIZACAOITEM"), 0);
    EXPECT_EQ(Conta("WFSOLICITACAO"), 0);
}

} // namespace
