/*
 * Drives the client and supplier screen through the shared fixture, one behaviour per test. The
 * behaviours are: page and tab choice from incoming messages, checks on saving an address row,
 * keystroke handling in edits, the day-of-month and weekday fields that exclude each other, filter
 * captions, online registry and postal-code lookups against a local TLS server, and which linked
 * buttons appear. Each test builds the screen with Cria, and most then open party 1 with Abre.
 * Actions that raise messages run inside a TKxScriptedMessageSink, whose Texts are compared and
 * whose scripted replies answer any questions. Tests that replace a static hook
 * (TConsultaWsSettings::Source, TManCliFor::CaConsultas, TManCliFor::AbreAnaliseCredito) keep the
 * old value in a local and assign it back before the test ends.
 */
#include "manclifor_fixture.h"

#include "tlstestserver.h"

#include "actioncatalogue.h"
#include "consultawssettings.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "registersscreens.h"
#include "screenregistry.h"
#include "session.h"
#include "lookupform.h"

#include <QTest>

#include <cstdio>

namespace {

using ManCliForPaginasTest = ManCliForFixture;

// A message whose key is 0 opens no record: the screen stays on the search page, the lookup is
// narrowed to clients, and the main query is never made active.
TEST_F(ManCliForPaginasTest, ClientsMessageWithoutAKeyKeepsTheSearchRestrictedToClients)
{
    Cria();
    screen->PopMessage(TMsgObject(), {QStringLiteral("CLIENTES"), 0});
    EXPECT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagPesquisa);
    // The lookup's SQL lines are joined with spaces and only the tail is checked, so the client
    // condition must be the last one appended.
    EXPECT_TRUE(screen->LookUpForm1->SQL().join(QLatin1Char(' ')).endsWith(QLatin1String(" AND CLIENTE = 1")));
    EXPECT_FALSE(screen->qCliFor->Active());
}

TEST_F(ManCliForPaginasTest, IncludeContactsMessageShowsOnlyContactsAndAllowsOnlyNew)
{
    Cria();
    // Key 1 opens party 1 directly on the data page, hides the search tab and leaves PageCliFor
    // showing only the tab at index 2.
    screen->PopMessage(TMsgObject(), {QStringLiteral("INCLUIR_CONTATOS"), 1});
    ASSERT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
    EXPECT_FALSE(screen->KxPageControl->isTabVisible(screen->KxPageControl->indexOf(screen->KxPagPesquisa)));
    // Every tab index is checked, so adding a page in front of index 2 changes which index must be
    // the visible one.
    for (int i = 0; i < screen->PageCliFor->count(); ++i)
        EXPECT_EQ(screen->PageCliFor->isTabVisible(i), i == 2) << i;
    EXPECT_EQ(screen->ChaveCliFor(), 1);
    // The party is edited only.
    EXPECT_FALSE(screen->ToolNavigator1->Buttons(nbNovo)->isEnabled());
    // Editing the party itself is still allowed, but the contact navigator ignores Edit and
    // Delete: the contact query stays in dsBrowse and its single existing row survives.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    ASSERT_EQ(screen->qCliFor->State(), dsEdit);
    TToolNavigator* contatos = screen->fraContato->tnContatos;
    contatos->ButtonClick(nbEditar);
    EXPECT_EQ(screen->qContatoCliFor->State(), dsBrowse);
    contatos->ButtonClick(nbDeletar);
    EXPECT_EQ(screen->qContatoCliFor->RecordCount(), 1);

    // Only a new contact is accepted. Saving it and then saving the party must raise no message
    // and leave two contacts stored for party 1.
    contatos->ButtonClick(nbNovo);
    screen->qContatoCliFor->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("BRUNO"));
    TKxScriptedMessageSink mensagens;
    contatos->ButtonClick(nbGravar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 1"), QStringLiteral("2"));
}

// Each case sets the person type, inserts an address on party 1 with fixed location fields, then
// sets its document and state registration and saves. It then checks the messages shown and
// whether the row was posted.
TEST_F(ManCliForPaginasTest, AddressRowChecks)
{
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TToolNavigator* nav = screen->fraEndereco->tnEndereco;
    TKxDataSet* q = screen->qEndCliFor;
    // The invalid-registration question is asked only for a legal person ('J'); a natural person
    // with the same value "123" saves without it.
    const QString pergunta = QStringLiteral("A Inscrição Estadual está Inválida!\n\rDeseja prosseguir assim mesmo ?");
    const struct Caso {
        const char* Nome;
        const char* Tipo;
        const char* Documento;
        const char* Ie;
        int Resposta;
        QStringList Mensagens;
        bool Gravou;
    } casos[] = {
        {"wrong registration of a legal person, refused", "J", "11222333000181", "123", IDNO, {pergunta}, false},
        {"wrong registration of a legal person, accepted", "J", "11222333000181", "123", IDYES, {pergunta}, true},
        {"wrong registration of a natural person: no question", "F", "39053344705", "123", IDNO, {}, true},
        {"exempt", "J", "11222333000181", "ISENTO", IDNO, {}, true},
        {"blank registration is only told", "J", "11222333000181", "",
         IDNO, {QStringLiteral("O campo: [Inscr.Estadual] está em branco!")}, true},
        {"wrong document of the address", "J", "11222333000180", "ISENTO", IDNO,
         {QStringLiteral("CNPJ não está correto.")}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Define("TIPOPESSOA", QString::fromLatin1(caso.Tipo));
        // The change of type is applied before the new row, so the case's type governs the checks
        // on that row.
        screen->TipoPessoaMudou();
        nav->ButtonClick(nbNovo);
        ASSERT_EQ(q->State(), dsInsert);
        // The party's document is the address's to begin with.
        EXPECT_EQ(q->FieldByName(QStringLiteral("CNPJ_CPF"))->AsString(), QStringLiteral("11222333000181"));
        q->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QStringLiteral("RUA B"));
        q->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(QStringLiteral("CENTRO"));
        q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsInteger(3550308);
        q->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("SP"));
        q->FieldByName(QStringLiteral("FK_PAIS"))->SetAsInteger(1058);
        // The document is replaced only after the copied default has been checked. The value
        // ending in 180 differs from the party's document only in its last digit and is refused.
        q->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(QString::fromLatin1(caso.Documento));
        q->FieldByName(QStringLiteral("IE"))->SetAsString(QString::fromLatin1(caso.Ie));
        // A new sink for each case holds that case's single reply for the question, and Texts
        // returns only that case's messages.
        TKxScriptedMessageSink mensagens({caso.Resposta});
        nav->ButtonClick(nbGravar);
        EXPECT_EQ(mensagens.Texts(), caso.Mensagens);
        // A posted row ends in dsBrowse; a refused save leaves the row in another state.
        EXPECT_EQ(q->State() == dsBrowse, caso.Gravou);
        // A saved address whose number was never typed carries "SN".
        if (caso.Gravou)
            EXPECT_EQ(q->FieldByName(QStringLiteral("NUMERO"))->AsString(), QStringLiteral("SN"));
        else {
            // A refused row is cancelled, with the confirmation answered Yes, so the next case's
            // nbNovo starts from a browsing dataset.
            TKxScriptedMessageSink cancela({IDYES});
            nav->ButtonClick(nbCancelar);
        }
    }
}

// The text goes through the real edit widget, so the comma becomes a full stop as it is typed:
// "110,042" shows "110.042" before any save.
TEST_F(ManCliForPaginasTest, ACommaTypedInTheRegistrationIsAFullStop)
{
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->PageCliFor->setCurrentWidget(screen->fraEndereco);
    screen->fraEndereco->tnEndereco->ButtonClick(nbEditar);
    TLabelDBEdit* ie = screen->fraEndereco->ldbIE;
    // The edit is cleared first so the check sees only the typed characters.
    ie->clear();
    QTest::keyClicks(ie, QStringLiteral("110,042"));
    EXPECT_EQ(ie->text(), QStringLiteral("110.042"));
}

// A new address: Tab past the blank state on the way to the municipality,
// whose choice fills the state, refuses nothing before the save.
TEST_F(ManCliForPaginasTest, TheMunicipalityFillsTheStateWithoutARefusalOnTheWay)
{
    Cria();
    Abre(1);
    // Focus moves and simulated Tab keys take effect only in an active window, so the test waits
    // for activation before it drives keys.
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->PageCliFor->setCurrentWidget(screen->fraEndereco);
    screen->fraEndereco->tnEndereco->ButtonClick(nbNovo);
    TKxDataSet* q = screen->qEndCliFor;
    ASSERT_EQ(q->State(), dsInsert);
    // Both fields are cleared so the state is blank when the focus passes through it on the way to
    // the municipality.
    q->FieldByName(QStringLiteral("FK_UF"))->Clear();
    q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->Clear();
    // Each processEvents lets the queued focus and change handlers run before the next step is
    // checked.
    QApplication::processEvents();
    TKxScriptedMessageSink sink;
    TFraCliForEndereco* endereco = screen->fraEndereco;
    endereco->ldbEstado->setFocus();
    QApplication::processEvents();
    QTest::keyClick(endereco->ldbEstado, Qt::Key_Tab);
    endereco->ldbMunicipio->setFocus();
    QApplication::processEvents();
    // The municipality is typed and left with Tab, which is what fills FK_UF. The sink must have
    // stayed empty through the blank state as well.
    QTest::keyClicks(endereco->ldbMunicipio, QStringLiteral("3550308"));
    QTest::keyClick(endereco->ldbMunicipio, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_UF"))->AsString().trimmed(), QStringLiteral("SP"));
    // The insert is cancelled on the dataset itself, leaving the address unsaved.
    q->Cancel();
}

// A fixed day of month clears and disables the weekday, clearing the day enables the weekday
// again, and a weekday clears and disables the day of month. The change handlers are called
// directly after the fields are set.
TEST_F(ManCliForPaginasTest, DayOfMonthAndWeekdayExcludeEachOther)
{
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TFraCliForGeral* geral = screen->fraGeral;
    // Both are set first, so the weekday value 3 is seen to be wiped when day 10 arrives.
    Define("DIAFIXOVENCIMENTOSEMANA", 3);
    Define("DIAFIXOVENC", 10);
    geral->DiaFixoMudou();
    EXPECT_TRUE(Campo("DIAFIXOVENCIMENTOSEMANA")->IsNull());
    EXPECT_FALSE(geral->ldbDiaSemana->isEnabled());

    // The day is cleared before the weekday case, so the weekday control is enabled again at that
    // point.
    Define("DIAFIXOVENC", QVariant());
    geral->DiaFixoMudou();
    EXPECT_TRUE(geral->ldbDiaSemana->isEnabled());
    Define("DIAFIXOVENC", 15);
    Define("DIAFIXOVENCIMENTOSEMANA", 2);
    geral->DiaSemanaMudou();
    EXPECT_TRUE(Campo("DIAFIXOVENC")->IsNull());
    EXPECT_FALSE(geral->ldbDiaFixoVenc->isEnabled());
}

TEST_F(ManCliForPaginasTest, FilterCaptionsAndKinds)
{
    // The TIPO 2 row gives index 1 its caption; the TIPO 12 row must not reach any of the first
    // three filters.
    m_db.Execute({"INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (1, '1', 'REGIAO', 2)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (2, '1', 'PRODUTOS', 12)"});
    Cria();
    Abre(1);
    screen->PageCliFor->setCurrentWidget(screen->fraComercial->tsFiltros);
    const QList<TKxLocateCode*>& filtros = screen->fraComercial->Filtros;
    EXPECT_EQ(filtros.at(0)->Caption(), QStringLiteral("Filtro 1"));
    EXPECT_EQ(filtros.at(1)->Caption(), QStringLiteral("REGIAO"));
    // Without a matching row the caption is "Filtro " plus index + 1, and the locate is limited to
    // TIPO = index + 1, so index 2 gives "TIPO = 3".
    EXPECT_EQ(filtros.at(2)->Caption(), QStringLiteral("Filtro 3"));
    EXPECT_EQ(filtros.at(2)->LocateWhere(), QStringLiteral("TIPO = 3"));

    // The screen is destroyed and built again so that TIPOFILTROUNICO = '1' applies to a new
    // screen; with it set, the locate carries no TIPO condition.
    screen->hide();
    screen->DestroyForm();
    screen.reset();
    m_db.Execute({"UPDATE CONFIGGERAL SET TIPOFILTROUNICO = '1'"});
    Cria();
    EXPECT_EQ(screen->fraComercial->Filtros.at(2)->LocateWhere(), QString());
}

TEST_F(ManCliForPaginasTest, RegistryLookUpFillsANewLegalPersonAndItsFirstAddress)
{
    // The CEP and the phone come masked, so the checks below show the punctuation being removed.
    const QByteArray json = QStringLiteral("{\"nome\": \"NOVA INDUSTRIA LTDA\", \"fantasia\": \"NOVA\", \"numero\": \"77\","
                                           " \"cep\": \"01.001-000\", \"email\": \"contato@nova.com.br\","
                                           " \"telefone\": \"(11) 3333-4444\", \"status\": \"OK\"}")
                                .toUtf8();
    TTlsTestServer server;
    // The local server answers every request with the same JSON.
    server.Responde = [&json](const TTlsPedido&) { return TTlsResposta{200, "application/json", json}; };
    const auto fonte = TConsultaWsSettings::Source;
    const QString url = server.Url() + QStringLiteral("/");
    // Only the CNPJ key resolves to the server's URL; every other key gets an empty string.
    TConsultaWsSettings::Source = [url](const QString& key) {
        return key == TConsultaWsSettings::ChaveCnpj ? url : QString();
    };
    // The lookup verifies the local server's certificate against the test server's CA file.
    TManCliFor::CaConsultas = server.CaFile();
    Cria();
    Novo();
    {
        TKxScriptedMessageSink mensagens;
        // Before any document is entered, the lookup stops at a message asking for the CNPJ.
        screen->ConsultaOnLine();
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Informe o campo CNPJ antes.")});
    }
    // For a legal person the CNPJ is held in the CPF field.
    Define("CPF", QStringLiteral("45723174000110"));
    TKxScriptedMessageSink mensagens;
    screen->ConsultaOnLine();
    // The hooks are assigned back right after the call, before any check runs.
    TConsultaWsSettings::Source = fonte;
    TManCliFor::CaConsultas.clear();
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Campo("NOME")->AsString(), QStringLiteral("NOVA INDUSTRIA LTDA"));
    EXPECT_EQ(Campo("NOMERESUMIDO")->AsString(), QStringLiteral("NOVA"));
    EXPECT_EQ(Campo("FK_ATIVIDADEEMPRESA")->AsInteger(), 5);
    // Only digits are kept: "(11) 3333-4444" becomes "1133334444" and "01.001-000" becomes
    // "01001000".
    EXPECT_EQ(Campo("FONE")->AsString(), QStringLiteral("1133334444"));
    TKxDataSet* q = screen->qEndCliFor;
    // The lookup creates exactly one address, marked as the default, and takes its number from the
    // JSON.
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("CEP"))->AsString(), QStringLiteral("01001000"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NUMERO"))->AsString(), QStringLiteral("77"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ENDDEFAULT"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_PAIS"))->AsInteger(), 1058);
}

TEST_F(ManCliForPaginasTest, AnAlphanumericCnpjTypedIsSaved)
{
    Cria();
    Novo();
    PreencheJuridica();
    Define("CPF", QString());
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    screen->ldbCPF->setFocus();
    // Home puts the cursor at the mask's first position, so the typed characters fill it from the
    // start.
    QTest::keyClick(screen->ldbCPF, Qt::Key_Home);
    QTest::keyClicks(screen->ldbCPF, QStringLiteral("12abc34501de35"));
    // Letters are upper-cased and the mask adds its punctuation: "12abc34501de35" shows
    // "12.ABC.345/01DE-35".
    EXPECT_EQ(screen->ldbCPF->text(), QStringLiteral("12.ABC.345/01DE-35"));
    // Moving the focus to the name, then waiting briefly, carries the edit into the field, which
    // is stored without the mask.
    screen->ldbNome->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(Campo("CPF")->AsString(), QStringLiteral("12ABC34501DE35"));
    {
        TKxScriptedMessageSink mensagens;
        // An exempt address carrying the same alphanumeric document is posted inside its own sink,
        // so its messages are not counted against the save.
        NovoEndereco(QStringLiteral("ISENTO"));
        screen->qEndCliFor->Edit();
        screen->qEndCliFor->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(QStringLiteral("12ABC34501DE35"));
        screen->qEndCliFor->Post();
    }
    TKxScriptedMessageSink mensagens;
    // Saving the party must raise no message and must store the CPF column exactly as typed,
    // upper-cased and without the mask.
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT CPF FROM ALLCLIFOR WHERE PK_CLIFOR = 500"), QStringLiteral("12ABC34501DE35"));
}

}  // namespace

namespace {

TEST_F(ManCliForPaginasTest, PostalCodeLookUpFillsOnlyAnEmptyStreet)
{
    // The XML declares ISO-8859-1 and is encoded with toLatin1, so its accented letters match the
    // declared encoding.
    const QByteArray xml = QStringLiteral(
                               "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><webservicecep><quantidade>1</quantidade>"
                               "<resultado>1</resultado><resultado_txt>sucesso - cep completo</resultado_txt><uf>SP</uf>"
                               "<cidade>São Paulo</cidade><bairro>Sé</bairro><tipo_logradouro>Praça</tipo_logradouro>"
                               "<logradouro>da Sé</logradouro></webservicecep>")
                               .toLatin1();
    TTlsTestServer server;
    server.Responde = [&xml](const TTlsPedido&) { return TTlsResposta{200, "text/xml", xml}; };
    const auto fonte = TConsultaWsSettings::Source;
    const QString url = server.Url() + QStringLiteral("/");
    TConsultaWsSettings::Source = [url](const QString& key) {
        return key == TConsultaWsSettings::ChaveCep ? url : QString();
    };
    TManCliFor::CaConsultas = server.CaFile();
    // The online-CEP preference is written and then reloaded into the session's commercial
    // preferences before the screen is built.
    m_db.Execute({"UPDATE FATPREFERENCIA SET UTILIZACEPONLINE = '1'"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxDataSet* q = screen->qEndCliFor;
    const struct Caso {
        const char* Nome;
        const char* Rua;
        const char* Esperada;
    } casos[] = {
        {"empty street", "", "PRAÇA DA SÉ"},
        {"typed street kept", "RUA DO CLIENTE", "RUA DO CLIENTE"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        screen->fraEndereco->tnEndereco->ButtonClick(nbNovo);
        // The case strings are UTF-8 literals, hence fromUtf8.
        q->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QString::fromUtf8(caso.Rua));
        q->FieldByName(QStringLiteral("CEP"))->SetAsString(QStringLiteral("01001000"));
        TKxScriptedMessageSink mensagens;
        screen->fraEndereco->ConsultaCep();
        EXPECT_EQ(mensagens.Count(), 0) << qPrintable(mensagens.Texts().join(QLatin1Char('|')));
        EXPECT_EQ(q->FieldByName(QStringLiteral("ENDERECO"))->AsString(), QString::fromUtf8(caso.Esperada));
        // The municipality is resolved to some positive key; the state and country are checked as
        // exact values.
        EXPECT_GT(q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 0);
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_UF"))->AsString(), QStringLiteral("SP"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_PAIS"))->AsInteger(), 1058);
        // Each case cancels its new address, with Yes to the confirmation, so the next case starts
        // from browse.
        TKxScriptedMessageSink cancela({IDYES});
        screen->fraEndereco->tnEndereco->ButtonClick(nbCancelar);
    }
    TConsultaWsSettings::Source = fonte;
    TManCliFor::CaConsultas.clear();
}

// The menu action must sit under the ACTTABGER parent and name a registered form class. With the
// credit-analysis hook removed, none of the four linked buttons is visible.
TEST_F(ManCliForPaginasTest, TheMenuOpensTheScreenAndLinkedScreensShowOnlyWhenBuilt)
{
    // Registering the screens fills the registry that IsRegistered is checked against.
    RegisterRegistersScreens();
    auto linha = OpenSQL(QStringLiteral("SELECT P.APELIDO FROM WFATIVIDADE A JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE "
                                        "WHERE A.APELIDO = 'ACTTABGERCLICLIFOR'"));
    ASSERT_FALSE(linha->IsEmpty());
    // The stored alias is trimmed because the column may pad it.
    EXPECT_EQ(linha->Fields(0)->AsString().trimmed(), QStringLiteral("ACTTABGER"));
    const TAcaoCatalogo* acao = FindAcaoCatalogo(QStringLiteral("ACTTABGERCLICLIFOR"));
    ASSERT_NE(acao, nullptr);
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass)));

    // The hook is kept and nulled before the screen is built, and assigned back after the checks.
    const auto analise = TManCliFor::AbreAnaliseCredito;
    TManCliFor::AbreAnaliseCredito = nullptr;
    Cria();
    EXPECT_FALSE(screen->btnAnaliseCredito->isVisible());
    EXPECT_FALSE(screen->btnContratos->isVisible());
    EXPECT_FALSE(screen->btnDiscador->isVisible());
    EXPECT_FALSE(screen->fraGeral->btnUltimasVendas->isVisible());
    TManCliFor::AbreAnaliseCredito = analise;
}

}  // namespace
