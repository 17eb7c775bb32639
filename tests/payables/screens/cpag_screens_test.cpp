// The payable titles screen and its commands, offscreen with scripted
// answers: the search by situation and cell, the apportionment check and
// rescale, the fields a generated title locks, the approval situation of a
// new title, the bank-state returns, the copy, the renegotiation refusal, the
// documents behind a title and the transfer dialog.
#include "frmrenegociacaocpagnnf.h"
#include "mancpag.h"
#include "mancpagacoes.h"
#include "mancpagdocbaixa.h"
#include "mancpagdocbaixacons.h"
#include "mancpagtransffor.h"

#include "fincpag.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "labeldbedit.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace cpag_screens_test {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &valor)) << texto;
    return valor;
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
        return QStringLiteral("<abort>");
    } catch (const EKxError& erro) {
        return erro.Message();
    }
    return QString();
}

struct TTitulo {
    qint64 chave = 1;
    const char* valor = "100.00";
    QString numero = QStringLiteral("P-1");
    int situacao = 1;
    int origem = 1000;
    int origemId = 0;
};

// Supplier 200 and 201, expense appropriation 10, account 1 of company 1.
class CPagScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, SITUACAO) VALUES (200, 'FORNECEDOR TESTE', "
            "'0', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, SITUACAO) VALUES (201, 'OUTRO FORNECEDOR', "
            "'0', '1', 'A')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1234-5', "
            "'CAIXA')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'D', 'DESPESAS', 'D')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'E', 'ENERGIA', 'D')",
            "ALTER SEQUENCE FINCPAG RESTART WITH 1000",
        });
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        const auto linhas = kxsql::Select(C(), sql, params);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>")
                                                         : linhas[0][0].toString().trimmed();
    }

    QStringList Coluna(const QString& sql, const QVariantMap& params, bool) const
    {
        QStringList valores;
        for (const auto& linha : kxsql::Select(C(), sql, params))
            valores << (linha[0].isNull() ? QStringLiteral("<null>") : linha[0].toString().trimmed());
        return valores;
    }

    void Titulo(const TTitulo& t)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                    "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTENTRADA, "
                    "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 200, :NUM, 'TITULO', "
                    "'R$', '1', 100, :SIT, :ORIG, :ORIGID, '2026-03-02', '2026-03-02', '2026-04-02', '2026-04-02', "
                    "CAST(:V AS NUMERIC(18,4)), 1)",
                    {{"K", t.chave},
                     {"NUM", t.numero},
                     {"SIT", t.situacao},
                     {"ORIG", t.origem},
                     {"ORIGID", t.origemId == 0 ? QVariant() : QVariant(t.origemId)},
                     {"V", QString::fromLatin1(t.valor)}});
    }

    void Rateio(qint64 titulo, const char* valor, int apropriacao = 10)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAGAPROPRATEIO (FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (:T, :A, "
                    "CAST(:V AS NUMERIC(18,4)))",
                    {{"T", titulo}, {"A", apropriacao}, {"V", QString::fromLatin1(valor)}});
    }

    // The titles screen on one title's data page.
    std::unique_ptr<TmanCPag> AbreTitulo(qint64 titulo)
    {
        auto tela = std::make_unique<TmanCPag>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->PopMessage(TMsgObject(), {QStringLiteral("ConsultaCPagar"), titulo});
        return tela;
    }

    QStringList Rateios(TmanCPag* tela) const
    {
        QStringList valores;
        TKxDataSet* linhas = tela->fraRateio->qApropRateio;
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            valores << linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD().Rescaled(4).ToString();
        return valores;
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

// --- search

struct CasoBusca {
    const char* nome;
    bool aberto, pago, cancelado, cheque;
    QStringList chaves;
};

void PrintTo(const CasoBusca& caso, std::ostream* os)
{
    *os << caso.nome;
}

class CPagBuscaTest : public CPagScreensTest, public ::testing::WithParamInterface<CasoBusca> {};

TEST_P(CPagBuscaTest, SituationBoxesChooseTheTitlesListed)
{
    const CasoBusca& caso = GetParam();
    // 1 pending, 2 part paid, 3 paid, 4 cancelled, 5 waiting for its cheque, 6 awaiting approval.
    const int situacoes[] = {1, 9, 10, 3, 20, 23};
    for (int i = 0; i < 6; ++i)
        Titulo({.chave = i + 1, .numero = QStringLiteral("S-%1").arg(i + 1), .situacao = situacoes[i]});
    auto tela = std::make_unique<TmanCPag>();
    tela->cbStatusAberto->setChecked(caso.aberto);
    tela->cbStatusRecebido->setChecked(caso.pago);
    tela->cbStatusCancelado->setChecked(caso.cancelado);
    tela->cbStatusAgEmissCheque->setChecked(caso.cheque);
    const TSqlComando sql = tela->SqlPesquisa();
    QStringList chaves;
    for (const auto& linha : kxsql::Select(C(), sql.Sql, sql.Params))
        chaves << linha[1].toString();
    chaves.sort();
    EXPECT_EQ(chaves, caso.chaves);
}

INSTANTIATE_TEST_SUITE_P(
    Caixas, CPagBuscaTest,
    ::testing::Values(CasoBusca{"nenhuma", false, false, false, false, {"1", "2", "3", "4", "5", "6"}},
                      CasoBusca{"aberto", true, false, false, false, {"1", "2"}},
                      CasoBusca{"recebido", false, true, false, false, {"3"}},
                      CasoBusca{"cancelado", false, false, true, false, {"4"}},
                      CasoBusca{"cheque", false, false, false, true, {"5"}},
                      CasoBusca{"aberto e cheque", true, false, false, true, {"1", "2", "5"}}));

TEST_F(CPagScreensTest, SituationFilterIsOneGroupOfQuotedCodes)
{
    auto tela = std::make_unique<TmanCPag>();
    tela->cbStatusAberto->setChecked(false);
    EXPECT_EQ(tela->FiltroSituacao(), QString());
    tela->cbStatusRecebido->setChecked(true);
    tela->cbStatusAgEmissCheque->setChecked(true);
    EXPECT_EQ(tela->FiltroSituacao(), " AND (CPag.FK_Situacao in ('10') OR CPag.FK_Situacao in ('20'))");
}

TEST_F(CPagScreensTest, UserWhoSeesByCellFindsOnlyHisCellsTitles)
{
    m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (50, 'PAGADOR', 'PAGADOR', '0')",
                  "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) VALUES (900, "
                  "'actVisualizarTitulosPorCelula', 'Títulos por célula', '0', 1, '0')",
                  "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (3, 'TRES')",
                  "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (8, 'OITO')",
                  "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE) VALUES (9001, 8, 900)",
                  "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (9101, 3, 50)",
                  "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (9102, 8, 50)"});
    Titulo({.chave = 1, .numero = QStringLiteral("C-1")});
    Titulo({.chave = 2, .numero = QStringLiteral("C-2")});
    m_db.Execute({"UPDATE FINCPAG SET FK_CELULA = 3 WHERE PK_CPAG = 1",
                  "UPDATE FINCPAG SET FK_CELULA = 7 WHERE PK_CPAG = 2"});
    const int anterior = GetCooperador()->Id();
    GetCooperador()->SetId(50);
    CheckAcess()->Carrega(50, false, false);
    const auto restaura = qScopeGuard([anterior] {
        GetCooperador()->SetId(anterior);
        FreeCheckAcess();
    });
    auto tela = std::make_unique<TmanCPag>();
    const TSqlComando sql = tela->SqlPesquisa();
    const auto linhas = kxsql::Select(C(), sql.Sql, sql.Params);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][1].toString(), "1");
}

// --- apportionment

struct CasoRescala {
    const char* nome;
    const char* valorAntes;
    QStringList linhas;
    const char* valorDepois;
    QStringList esperado;
};

void PrintTo(const CasoRescala& caso, std::ostream* os)
{
    *os << caso.nome;
}

class CPagRescalaTest : public CPagScreensTest, public ::testing::WithParamInterface<CasoRescala> {};

TEST_P(CPagRescalaTest, RescaleKeepsSharesInFourPlacesWithTheRemainderOnTheLastRow)
{
    const CasoRescala& caso = GetParam();
    Titulo({.chave = 1, .valor = caso.valorAntes});
    for (const QString& v : caso.linhas)
        Rateio(1, v.toLatin1().constData());
    auto tela = AbreTitulo(1);
    tela->qCPag->Edit();
    tela->qCPag->FieldByName("VALORPARCELA")->SetAsBCD(Dec(caso.valorDepois));
    tela->ValorParcelaExit();
    EXPECT_EQ(Rateios(tela.get()), caso.esperado);
    tela->qCPag->Cancel();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CPagRescalaTest,
    ::testing::Values(
        CasoRescala{"30 e 70 de 100 para 200", "100.00", {"30", "70"}, "200.00", {"60.0000", "140.0000"}},
        CasoRescala{"três terços", "90.00", {"30", "30", "30"}, "100.00", {"33.3333", "33.3333", "33.3334"}},
        CasoRescala{"uma linha de zero fica zero", "100.00", {"100", "0"}, "200.00", {"200.0000", "0.0000"}},
        CasoRescala{"zero antes da linha com valor", "100.00", {"0", "100"}, "200.00", {"0.0000", "200.0000"}},
        CasoRescala{"todas zero: a primeira leva", "100.00", {"0", "0"}, "50.00", {"50.0000", "0.0000"}}));

TEST_F(CPagScreensTest, RescaleOfRowsHundredAndZeroNeverDoublesTheTitle)
{
    // Unrounded shares and a zero row taking the whole value once made rows
    // of 100 and 0 become 200 and 200 on a title of 200.
    Titulo({.chave = 1, .valor = "100.00"});
    Rateio(1, "100");
    Rateio(1, "0", 11);
    auto tela = AbreTitulo(1);
    tela->qCPag->Edit();
    tela->qCPag->FieldByName("VALORPARCELA")->SetAsBCD(Dec("200.00"));
    tela->ValorParcelaExit();
    TKxScriptedMessageSink sink;
    EXPECT_TRUE(tela->ValidaRateio());
    EXPECT_EQ(sink.Count(), 0);
    tela->qCPag->Cancel();
}

TEST_F(CPagScreensTest, ApportionmentShortShowsTheDifferenceAndOverIsRefused)
{
    Titulo({.chave = 1, .valor = "100.00"});
    Rateio(1, "99.99");
    auto tela = AbreTitulo(1);
    {
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(tela->ValidaRateio());
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("\"Rateio de Apropriação\" não totaliza 100% do valor do "
                                                      "título !\r\nValor da Diferença: 0,01"));
    }
    kxsql::Exec(C(), "UPDATE FINCPAGAPROPRATEIO SET VALORRATEIO = 100.01 WHERE FK_CPAG = 1");
    tela = AbreTitulo(1);
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(tela->ValidaRateio());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8("Rateio não permitido !"))) << sink.Last().Text.toStdString();
    EXPECT_TRUE(sink.Last().Text.endsWith(QString::fromUtf8("ultrapassam ao valor total do título !")));
}

TEST_F(CPagScreensTest, TitleWithoutApportionmentAsksForOne)
{
    Titulo({.chave = 1});
    auto tela = AbreTitulo(1);
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(tela->ValidaRateio());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Obrigatório informar pelos menos um \"Rateio de Apropriação\" !"));
}

TEST_F(CPagScreensTest, TwoApportionmentRowsReplaceTheEditsByTheNotices)
{
    Titulo({.chave = 1});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    EXPECT_FALSE(tela->FK_ApropFinan->isHidden());
    EXPECT_TRUE(tela->lblRateioAprop->isHidden());
    Titulo({.chave = 2, .numero = QStringLiteral("P-2")});
    Rateio(2, "60");
    Rateio(2, "40", 11);
    tela = AbreTitulo(2);
    EXPECT_TRUE(tela->FK_ApropFinan->isHidden());
    EXPECT_FALSE(tela->lblRateioAprop->isHidden());
    EXPECT_FALSE(tela->lblRateioCC->isHidden());
}

// --- editing

struct CasoOrigem {
    int origem;
    bool parametro;
    bool editavel;
    bool editavelPelaOrigem;
};

void PrintTo(const CasoOrigem& caso, std::ostream* os)
{
    *os << "origem " << caso.origem << (caso.parametro ? " com parâmetro" : "");
}

class CPagOrigemTest : public CPagScreensTest, public ::testing::WithParamInterface<CasoOrigem> {};

TEST_P(CPagOrigemTest, GeneratedTitlesLockValueAndDatesUnlessTheParameter)
{
    const CasoOrigem& caso = GetParam();
    if (caso.parametro)
        kxsql::Exec(C(), "UPDATE CONFIGGERAL SET GERTITULOSPERMITEALTERDADOS = '1'");
    Titulo({.chave = 1, .origem = caso.origem});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    tela->qCPag->Edit();
    tela->HabilitaCampos();
    for (QWidget* w : std::initializer_list<QWidget*>{tela->ValorParcela, tela->DTEMISSAO, tela->DtVencimento})
        EXPECT_EQ(w->isEnabled(), caso.editavel) << w->objectName().toStdString();
    // The apportionment follows the origin alone.
    EXPECT_EQ(tela->FK_ApropFinan->isEnabled(), caso.editavelPelaOrigem);
    EXPECT_EQ(tela->EditavelPelaOrigem(), caso.editavelPelaOrigem);
    tela->qCPag->Cancel();
}

INSTANTIATE_TEST_SUITE_P(Origens, CPagOrigemTest,
                         ::testing::Values(CasoOrigem{1000, false, true, true}, CasoOrigem{220, false, false, false},
                                           CasoOrigem{220, true, true, false}, CasoOrigem{40, false, false, false},
                                           CasoOrigem{120, false, true, true}));

TEST_F(CPagScreensTest, EmissionAfterEntryStopsTheExit)
{
    Titulo({.chave = 1});
    auto tela = AbreTitulo(1);
    tela->qCPag->Edit();
    tela->qCPag->FieldByName("DTEMISSAO")->SetAsDate(QDate(2026, 3, 10));
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(tela->DtVencimentoExit());
    ASSERT_GE(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Data Entrada não pode ser inferior a Data Emissão !"));
    tela->qCPag->Cancel();
}

TEST_F(CPagScreensTest, NewTitleOfACompanyThatApprovesStartsWaitingWithoutDefaultAppropriation)
{
    kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET APROVAALCADA = '1', FK_APROPFINAN_CPAG = 10 WHERE PK_PREFERENCIA = 1");
    Titulo({.chave = 1});
    auto tela = AbreTitulo(1);
    tela->qCPag->Append();
    tela->ToolNavigator1AfterManagerRec(1, false);
    EXPECT_EQ(tela->qCPag->FieldByName("FK_SITUACAO")->AsInteger(), 23);
    TKxDataSet* rateio = tela->fraRateio->qApropRateio;
    EXPECT_TRUE(rateio->IsEmpty() || rateio->FieldByName("FK_APROPFINAN")->IsNull());
    tela->qCPag->Cancel();

    kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET APROVAALCADA = '0' WHERE PK_PREFERENCIA = 1");
    tela->qCPag->Append();
    tela->ToolNavigator1AfterManagerRec(1, false);
    EXPECT_EQ(tela->qCPag->FieldByName("FK_SITUACAO")->AsInteger(), 1);
    ASSERT_FALSE(rateio->IsEmpty());
    EXPECT_EQ(rateio->FieldByName("FK_APROPFINAN")->AsInteger(), 10);
    rateio->Cancel();
    tela->qCPag->Cancel();
}

TEST_F(CPagScreensTest, SavingANewValueStoresTheRescaledRowsAndTheOccurrenceTogether)
{
    Titulo({.chave = 1, .valor = "100.00"});
    Rateio(1, "30");
    Rateio(1, "70", 11);
    auto tela = AbreTitulo(1);
    {
        TKxScriptedMessageSink sink;
        tela->ToolNavigator1->ButtonClick(nbEditar);
    }
    ASSERT_TRUE(tela->EmEdicao());
    tela->qCPag->FieldByName("VALORPARCELA")->SetAsBCD(Dec("200.00"));
    tela->ValorParcelaExit();
    TKxScriptedMessageSink sink;
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_FALSE(tela->EmEdicao()) << sink.Texts().join(" | ").toStdString();
    EXPECT_EQ(Coluna("SELECT CAST(VALORPARCELA AS NUMERIC(18,2)) FROM FINCPAG WHERE PK_CPAG = 1"), "200.00");
    EXPECT_EQ(Coluna("SELECT LIST(V, ' ') FROM (SELECT CAST(VALORRATEIO AS NUMERIC(18,2)) AS V FROM "
                     "FINCPAGAPROPRATEIO WHERE FK_CPAG = 1 ORDER BY FK_APROPFINAN)"),
              "60.00 140.00");
    EXPECT_EQ(Coluna("SELECT DESCRICAO FROM FINCPAGOCORRENCIA WHERE FK_CPAG = 1"), QString::fromUtf8("GRAVAÇÃO DE TÍTULO"));
}

TEST_F(CPagScreensTest, SavingWithTheApportionmentShortKeepsTheTitleInEditing)
{
    Titulo({.chave = 1, .valor = "100.00"});
    Rateio(1, "90");
    auto tela = AbreTitulo(1);
    {
        TKxScriptedMessageSink sink;
        tela->ToolNavigator1->ButtonClick(nbEditar);
    }
    tela->qCPag->FieldByName("DESCRICAO")->SetAsString("OUTRA");
    TKxScriptedMessageSink sink;
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_TRUE(tela->EmEdicao());
    EXPECT_TRUE(sink.Texts().join(" | ").contains(QString::fromUtf8("Valor da Diferença: 10,00")))
        << sink.Texts().join(" | ").toStdString();
    EXPECT_EQ(Coluna("SELECT DESCRICAO FROM FINCPAG WHERE PK_CPAG = 1"), "TITULO");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA WHERE FK_CPAG = 1"), "0");
    tela->qCPag->Cancel();
}

TEST_F(CPagScreensTest, DeleteAsksAndNoKeepsTheTitle)
{
    Titulo({.chave = 1});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    {
        TKxScriptedMessageSink sink{IDNO};
        tela->ToolNavigator1->ButtonClick(nbDeletar);
        ASSERT_GE(sink.Count(), 1);
        EXPECT_EQ(sink.Asked().first().Text, QString::fromUtf8("Confirma \"exclusão\" deste título ?"));
    }
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE PK_CPAG = 1"), "1");
    TKxScriptedMessageSink sink{IDYES};
    tela->ToolNavigator1->ButtonClick(nbDeletar);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE PK_CPAG = 1"), "0");
    EXPECT_TRUE(sink.Texts().contains(QString::fromUtf8("Exclusão Realizada !"))) << sink.Texts().join(" | ").toStdString();
}

// --- commands

TEST_F(CPagScreensTest, WriteOffOpensOnTheTitleAndTheScreenReloadsAfterIt)
{
    Titulo({.chave = 1});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    EXPECT_EQ(tela->fraBaixas->PkTitulo(), 1);
    qint64 aberto = 0;
    KxSetModalRunner([&](QDialog* dialogo) {
        if (auto* baixa = qobject_cast<TmanCPagDocBaixa*>(dialogo)) {
            aberto = baixa->Titulo()->DataSet()->FieldByName("PK_CPAG")->AsLargeInt();
            // Paid elsewhere while the screen was open.
            kxsql::Exec(C(), "UPDATE FINCPAG SET FK_SITUACAO = 10, VALORBRUTOPAGO = VALORPARCELA WHERE PK_CPAG = 1");
        }
        return 0;
    });
    tela->Acoes->btnBaixaTituloClick();
    EXPECT_EQ(aberto, 1);
    EXPECT_EQ(tela->Situacao(), 10);
    EXPECT_FALSE(tela->TituloBaixavel());
    EXPECT_FALSE(tela->Acoes->btnBaixaTitulo->isEnabled());
    EXPECT_FALSE(tela->Acoes->btnTransf->isEnabled());
}

// The balance under "Baixas" follows the title loaded, not the one before it.
TEST_F(CPagScreensTest, BalanceToPayIsTheOpenValueAndZeroOncePaid)
{
    Titulo({.chave = 1, .valor = "8925.00"});
    Rateio(1, "8925");
    auto tela = AbreTitulo(1);
    EXPECT_EQ(tela->edtSaldoPagar->text(), "8.925,00");
    EXPECT_EQ(tela->fraBaixas->edtSaldoPagar->text(), "8.925,00");
    KxSetModalRunner([&](QDialog* dialogo) {
        if (qobject_cast<TmanCPagDocBaixa*>(dialogo)) {
            kxsql::Exec(C(), "UPDATE FINCPAG SET FK_SITUACAO = 10, VALORPAGO = VALORPARCELA, "
                             "VALORBRUTOPAGO = VALORPARCELA WHERE PK_CPAG = 1");
        }
        return 0;
    });
    tela->Acoes->btnBaixaTituloClick();
    EXPECT_EQ(tela->edtSaldoPagar->text(), "0,00");
    EXPECT_EQ(tela->fraBaixas->edtSaldoPagar->text(), "0,00");
}

TEST_F(CPagScreensTest, RenegotiationOpensTheWizardOnAPendingTitle)
{
    Titulo({.chave = 1});
    auto tela = AbreTitulo(1);
    bool abriu = false;
    KxSetModalRunner([&](QDialog* dialogo) {
        abriu = qobject_cast<TFrmRenegociacaoCPagNNF*>(dialogo) != nullptr;
        return 0;
    });
    tela->Acoes->spRenegociacaoClick();
    EXPECT_TRUE(abriu);
}

struct CasoRetorno {
    int situacao;
    const char* texto;
    const char* ocorrencia;
};

void PrintTo(const CasoRetorno& caso, std::ostream* os)
{
    *os << "situação " << caso.situacao;
}

class CPagRetornoTest : public CPagScreensTest, public ::testing::WithParamInterface<CasoRetorno> {};

TEST_P(CPagRetornoTest, BackToPendingWritesItsOccurrence)
{
    const CasoRetorno& caso = GetParam();
    Titulo({.chave = 1, .situacao = caso.situacao});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    EXPECT_TRUE(tela->Acoes->btnRetornarPendente->isEnabled() || !tela->PermiteBaixa());
    TKxScriptedMessageSink sink{IDYES};
    tela->Acoes->btnRetornarPendenteClick();
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), "1");
    EXPECT_EQ(Coluna("SELECT FIRST 1 DESCRICAO FROM FINCPAGOCORRENCIA WHERE FK_CPAG = 1 ORDER BY 1 DESC"),
              QString::fromUtf8(caso.ocorrencia));
    ASSERT_GE(sink.Count(), 2);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8(caso.texto) + QString::fromUtf8(" c/ Sucesso!"));
    EXPECT_EQ(tela->Situacao(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Situacoes, CPagRetornoTest,
    ::testing::Values(CasoRetorno{2, "Estorno de Liberação ao Banco Realizado", "ESTORNO DE LIBERAÇÃO AO BANCO REALIZADO"},
                      CasoRetorno{4, "Estorno de Envio ao Banco Realizado", "ESTORNO DE ENVIO AO BANCO REALIZADO"},
                      CasoRetorno{6, "Estorno de Rejeitado pelo Banco Realizado",
                                  "ESTORNO DE REJEITADO PELO BANCO REALIZADO"}));

TEST_F(CPagScreensTest, BackToPendingOfAPendingTitleDoesNothing)
{
    Titulo({.chave = 1});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    EXPECT_FALSE(tela->Acoes->btnRetornarPendente->isEnabled());
    EXPECT_EQ(tela->Acoes->btnRetornarPendente->toolTip(), TmanCPagAcoes::DicaRetornoIndisponivel());
    TKxScriptedMessageSink sink{IDYES};
    tela->Acoes->btnRetornarPendenteClick();
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Processo não realizado !"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA WHERE FK_CPAG = 1"), "0");
}

TEST_F(CPagScreensTest, BankConfirmationMovesAPendingTitleToFive)
{
    Titulo({.chave = 1});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    EXPECT_TRUE(tela->Acoes->btnConfirmarBanco->isEnabled());
    TKxScriptedMessageSink sink{IDYES};
    tela->Acoes->btnConfirmarBancoClick();
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), "5");
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Confirmado pelo Banco realizado c/ Sucesso!"));
}

TEST_F(CPagScreensTest, CopyOf123Gives123BOfTypeHundredWithTheApportionmentRows)
{
    Titulo({.chave = 1, .valor = "300.00", .numero = QStringLiteral("123")});
    kxsql::Exec(C(), "UPDATE FINCPAG SET FK_TIPODOC = 20, VALOROUTROSACRES = 5, DOCTOINTERNO = 'REF' WHERE PK_CPAG = 1");
    Rateio(1, "100");
    Rateio(1, "200", 11);
    auto tela = AbreTitulo(1);
    TKxScriptedMessageSink sink;
    const qint64 copia = tela->Acoes->btnCopiarDoctoClick();
    ASSERT_GT(copia, 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Cópia gerada com sucesso!"));
    const QVariantMap k{{"K", copia}};
    EXPECT_EQ(Coluna("SELECT NUMDOCTO || '/' || FK_TIPODOC || '/' || FK_SITUACAO || '/' || "
                     "CAST(VALORPARCELA AS NUMERIC(18,2)) FROM FINCPAG WHERE PK_CPAG = :K",
                     k),
              "123B/100/1/300.00");
    // Additions and the internal reference stay with the source.
    EXPECT_EQ(Coluna("SELECT CAST(COALESCE(VALOROUTROSACRES, 0) AS INTEGER) FROM FINCPAG WHERE PK_CPAG = :K", k), "0");
    EXPECT_EQ(Coluna("SELECT DOCTOINTERNO FROM FINCPAG WHERE PK_CPAG = :K", k), "<null>");
    EXPECT_EQ(Coluna("SELECT LIST(FK_APROPFINAN || ':' || CAST(VALORRATEIO AS NUMERIC(18,2)), ' ') FROM (SELECT "
                     "FK_APROPFINAN, VALORRATEIO FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :K ORDER BY FK_APROPFINAN)",
                     k),
              "10:100.00 11:200.00");
    // The screen goes on with the copy, its rows read by the new key.
    EXPECT_EQ(tela->Chave(), copia);
    EXPECT_EQ(tela->qCPag->FieldByName("NUMDOCTO")->AsString().trimmed(), "123B");
    EXPECT_EQ(Rateios(tela.get()).size(), 2);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = 1"), "2");
}

TEST_F(CPagScreensTest, CopyRefusedByTheChecksStoresNothing)
{
    Titulo({.chave = 1, .numero = QStringLiteral("123")});
    kxsql::Exec(C(), "UPDATE FINCPAG SET DTVENCIMENTO = NULL WHERE PK_CPAG = 1");
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    TKxScriptedMessageSink sink{IDYES, IDYES, IDYES};
    const QString erro = MensagemDe([&] { tela->Acoes->btnCopiarDoctoClick(); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("-<<Erro na geração"))) << erro.toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), "1");
}

TEST_F(CPagScreensTest, RenegotiationOfAPaidTitleIsRefused)
{
    Titulo({.chave = 1, .situacao = 10});
    auto tela = AbreTitulo(1);
    EXPECT_EQ(MensagemDe([&] { tela->Acoes->spRenegociacaoClick(); }),
              QString::fromUtf8("-Somente os Títulos com Situação \"Pendente/Em Aberto\" ou \"Baixado Parcial\" podem "
                                "ser Renegociados!"));
}

TEST_F(CPagScreensTest, InsertedTitleAsksToBeSavedBeforeItsWriteOff)
{
    Titulo({.chave = 1});
    auto tela = AbreTitulo(1);
    tela->qCPag->Append();
    TKxScriptedMessageSink sink;
    tela->Acoes->btnBaixaTituloClick();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Favor gravar o título antes de lançar a baixa do mesmo !"));
    tela->qCPag->Cancel();
}

TEST_F(CPagScreensTest, RenegotiatedTitleCannotBePaid)
{
    Titulo({.chave = 1, .situacao = 26});
    Rateio(1, "100");
    auto tela = AbreTitulo(1);
    EXPECT_FALSE(tela->TituloBaixavel());
    EXPECT_FALSE(tela->Acoes->btnBaixaTitulo->isEnabled());
    TKxScriptedMessageSink sink;
    tela->Acoes->btnBaixaTituloClick();
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Liquidação total deste documento já realizada !"));
}

struct CasoRastreio {
    int origem;
    bool mensagem;
};

void PrintTo(const CasoRastreio& caso, std::ostream* os)
{
    *os << "origem " << caso.origem;
}

class CPagRastreioTest : public CPagScreensTest, public ::testing::WithParamInterface<CasoRastreio> {};

TEST_P(CPagRastreioTest, DocumentBehindTheTitleByItsKind)
{
    // Without the documents' screens built here, only the message to the
    // purchase-order screen goes out; the rest are not found.
    const CasoRastreio& caso = GetParam();
    Titulo({.chave = 1});
    auto tela = AbreTitulo(1);
    TKxDataSet* q = tela->qRastreabilidade;
    q->Close();
    q->CreateDataSet();
    q->Append();
    q->FieldByName("FK_ORIGEMDOC")->SetAsInteger(caso.origem);
    q->FieldByName("FK_ORIGEMDOCID")->SetAsInteger(77);
    q->Post();
    TKxScriptedMessageSink sink;
    const QString erro = MensagemDe([&] { tela->Acoes->dbgDblClick(); });
    if (caso.mensagem) {
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Documento não localizado !"));
        EXPECT_EQ(erro, "<abort>");
    } else {
        EXPECT_EQ(sink.Count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Origens, CPagRastreioTest,
                         ::testing::Values(CasoRastreio{220, true}, CasoRastreio{225, true}, CasoRastreio{15, false},
                                           CasoRastreio{20, true}, CasoRastreio{30, true}, CasoRastreio{80, true},
                                           CasoRastreio{1000, true}));

// --- transfer

TEST_F(CPagScreensTest, TransferDialogProposesTheDatesAndWaitsForAnExistingSupplier)
{
    Titulo({.chave = 1});
    Rateio(1, "100");
    TmanCPagTransfFor dialogo;
    dialogo.CreateForm();
    dialogo.SetTitulo(1);
    EXPECT_EQ(dialogo.qNovo->FieldByName("DTVENCIMENTO")->AsDate(), QDate(2026, 4, 2));
    EXPECT_EQ(dialogo.qNovo->FieldByName("DTEMISSAO")->AsDate(), QDate(2026, 3, 2));
    EXPECT_FALSE(dialogo.btnOk->isEnabled());
    dialogo.qNovo->FieldByName("FK_CLIFOR")->SetAsInteger(999);
    dialogo.FK_CliForDestinoExit();
    EXPECT_FALSE(dialogo.btnOk->isEnabled());
    dialogo.qNovo->FieldByName("FK_CLIFOR")->SetAsInteger(201);
    dialogo.FK_CliForDestinoExit();
    EXPECT_TRUE(dialogo.btnOk->isEnabled());

    // Without an appropriation the Ok stops at its message.
    {
        TKxScriptedMessageSink sink;
        dialogo.btnOkClick();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Obrigatório informar o Código de Apropriação para o Rateio !"));
        EXPECT_FALSE(dialogo.Transferiu());
    }
    dialogo.qRateio->FieldByName("PK_APROPFINAN")->SetAsInteger(11);
    TKxScriptedMessageSink sink{IDYES};
    dialogo.btnOkClick();
    EXPECT_TRUE(dialogo.Transferiu());
    EXPECT_EQ(Coluna("SELECT NUMDOCTO || '/' || FK_CLIFOR || '/' || FK_ORIGEMDOC || '/' || FK_ORIGEMDOCID FROM FINCPAG "
                     "WHERE PK_CPAG <> 1"),
              "P-1(T)/201/120/1");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), "10");
}

TEST_F(CPagScreensTest, TransferDemandsTheCostCentreWhenThePreferenceDoes)
{
    kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET EXIGIRCENTROCUSTO = '1' WHERE PK_PREFERENCIA = 1");
    Titulo({.chave = 1});
    TmanCPagTransfFor dialogo;
    dialogo.CreateForm();
    dialogo.SetTitulo(1);
    dialogo.qNovo->FieldByName("FK_CLIFOR")->SetAsInteger(201);
    dialogo.qRateio->FieldByName("PK_APROPFINAN")->SetAsInteger(11);
    TKxScriptedMessageSink sink;
    dialogo.btnOkClick();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Obrigatório informar o Código de Centro de Custo para o Rateio !"));
    EXPECT_FALSE(dialogo.Transferiu());
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), "1");
}

}  // namespace cpag_screens_test
