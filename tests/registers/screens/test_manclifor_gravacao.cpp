#include "manclifor_fixture.h"

#include "dmprecos.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "session.h"

#include <QDate>

#include <cstdio>

namespace {

const QString kErroGravacao = QStringLiteral("Erro na Gravação");

using ManCliForGravacaoTest = ManCliForFixture;

TEST_F(ManCliForGravacaoTest, ANewPartyIsSavedWithEveryRowThatHangsOnItInOneTransaction)
{
    m_db.Execute({"UPDATE FATPREFERENCIA SET UTILIZARLIMITECREDITOEMPRESA = '1'"});
    // The session keeps its preferences while their key stays: read them again.
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    Cria();
    Novo();
    EXPECT_EQ(Campo("SITUACAO")->AsString(), QStringLiteral("A"));
    EXPECT_EQ(Campo("TIPOPESSOA")->AsString(), QStringLiteral("J"));
    EXPECT_EQ(Campo("DATACADASTRO")->AsDateTime().date(), m_db.Connection()->DATE());
    EXPECT_EQ(screen->ldbCPF->Caption(), QStringLiteral("CNPJ"));
    PreencheJuridica();
    Define("LIMITECREDITO", QStringLiteral("2500"));
    TKxScriptedMessageSink mensagens;
    NovoEndereco(QStringLiteral("Isento"));
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    // Nothing reaches the database before the party's save.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLCLIFORLIMITECREDITO"), QStringLiteral("0"));

    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(screen->qCliFor->State(), dsBrowse);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = 500"), QStringLiteral("NOVA COMERCIO LTDA"));
    EXPECT_EQ(Valor("SELECT NUMERO FROM ALLENDCLIFOR WHERE FK_CLIFOR = 500"), QStringLiteral("SN"));
    // Without contacts the party gets its default contact.
    EXPECT_EQ(Valor("SELECT NOME || PADRAO FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 500"), QStringLiteral("Contato Padrão1"));
    // "Isento": not a taxpayer, a final consumer.
    EXPECT_EQ(Valor("SELECT CONTRIBUINTE || CONSUMIDORFINAL FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 500"), QStringLiteral("01"));
    // The session company's limit in its own row; the party's column untouched.
    EXPECT_EQ(Valor("SELECT PK_EMPRESAS || ':' || CAST(LIMITECREDITO AS INTEGER) FROM ALLCLIFORLIMITECREDITO WHERE PK_CLIFOR = 500"),
              QStringLiteral("1:2500"))
        << qPrintable(Valor("SELECT PK_EMPRESAS || ':' || CAST(LIMITECREDITO AS INTEGER) FROM ALLCLIFORLIMITECREDITO WHERE PK_CLIFOR = 500"));
    EXPECT_EQ(Valor("SELECT COALESCE(LIMITECREDITO, -1) FROM ALLCLIFOR WHERE PK_CLIFOR = 500"), QStringLiteral("-1.00"))
        << qPrintable(Valor("SELECT COALESCE(LIMITECREDITO, -1) FROM ALLCLIFOR WHERE PK_CLIFOR = 500"));
}

TEST_F(ManCliForGravacaoTest, ConfigurationDefaultsFollowThePersonTypeAndTheAddressRegistration)
{
    Cria();
    const struct Caso {
        const char* Nome;
        qint64 Chave;
        const char* Tipo;
        const char* Documento;
        const char* Ie;
        const char* Config;
    } casos[] = {
        {"legal person with a registration", 501, "J", "45723174000110", "110.042.490.114", "10"},
        {"natural person", 502, "F", "39053344705", "", "01"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Novo();
        PreencheJuridica(caso.Chave);
        Define("TIPOPESSOA", QString::fromLatin1(caso.Tipo));
        screen->TipoPessoaMudou();
        Define("CPF", QString::fromLatin1(caso.Documento));
        TKxScriptedMessageSink mensagens({IDYES});
        mensagens.DefaultAnswer = IDYES;
        NovoEndereco(QString::fromLatin1(caso.Ie));
        screen->qEndCliFor->Edit();
        screen->qEndCliFor->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(QString::fromLatin1(caso.Documento));
        screen->qEndCliFor->Post();
        screen->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(screen->qCliFor->State(), dsBrowse) << qPrintable(mensagens.Texts().join(QLatin1Char('|')));
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONTRIBUINTE || CONSUMIDORFINAL FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = %1")
                            .arg(caso.Chave)),
                  QString::fromLatin1(caso.Config));
    }
}

TEST_F(ManCliForGravacaoTest, ZfmWithoutSuframaIsToldAndNothingIsSaved)
{
    Cria();
    Novo();
    PreencheJuridica();
    Define("ZFM", QStringLiteral("1"));
    {
        TKxScriptedMessageSink mensagens;
        NovoEndereco(QStringLiteral("ISENTO"));
    }
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), (QStringList{QStringLiteral("Marcado ZFM porém não informado código SUFRAMA!"), kErroGravacao}));
    EXPECT_EQ(screen->qCliFor->State(), dsInsert);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 500"), QStringLiteral("0"));

    // A SUFRAMA code on an address lets it through.
    mensagens.Clear();
    screen->qEndCliFor->Edit();
    screen->qEndCliFor->FieldByName(QStringLiteral("CODIGOSUFRAMA"))->SetAsString(QStringLiteral("200100"));
    screen->qEndCliFor->Post();
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 500"), QStringLiteral("1"));
}

TEST_F(ManCliForGravacaoTest, MandatoryFiltersNameTheEmptyOne)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET FILTROSOBRCLIFOR = '2; 4'",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (20, '7', 'SUL', 2)"});
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    Define("FK_FILTRO2", 20);
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), (QStringList{QStringLiteral("O campo Filtro 4 não pode estar em branco!"), kErroGravacao}))
        << qPrintable(mensagens.Texts().join(QLatin1Char('|')));
    EXPECT_EQ(screen->qCliFor->State(), dsEdit);
    EXPECT_EQ(screen->PageCliFor->currentWidget(), screen->fraComercial->tsFiltros);
}

TEST_F(ManCliForGravacaoTest, SituationDateIsStampedOnlyWhenTheSituationChanges)
{
    Cria();
    Abre(1);
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT COALESCE(CAST(DATAALTSIT AS VARCHAR(30)), 'nulo') FROM ALLCLIFOR WHERE PK_CLIFOR = 1"),
              QStringLiteral("nulo"));
    EXPECT_NE(Valor("SELECT COALESCE(CAST(DATAALT AS VARCHAR(30)), 'nulo') FROM ALLCLIFOR WHERE PK_CLIFOR = 1"),
              QStringLiteral("nulo"));

    screen->ToolNavigator1->ButtonClick(nbEditar);
    Define("SITUACAO", QStringLiteral("B"));
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_NE(Valor("SELECT COALESCE(CAST(DATAALTSIT AS VARCHAR(30)), 'nulo') FROM ALLCLIFOR WHERE PK_CLIFOR = 1"),
              QStringLiteral("nulo"));
}

TEST_F(ManCliForGravacaoTest, TwoDefaultDeliveryAddressesAreRefusedBeforeAnythingIsWritten)
{
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    Define("NOME", QStringLiteral("ALFA ALTERADA"));
    TKxScriptedMessageSink mensagens;
    NovoEndereco(QStringLiteral("ISENTO"), {"1", "1", "0", "0", "0"});
    mensagens.Clear();
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(),
              QStringList{QStringLiteral("Existe mais de um endereço do tipo entrega definido como padrão!")});
    EXPECT_EQ(screen->qCliFor->State(), dsEdit);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = 1"), QStringLiteral("1"));
    EXPECT_EQ(Valor("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = 1"), QStringLiteral("ALFA LTDA"));
    EXPECT_EQ(screen->PageCliFor->currentWidget(), screen->fraEndereco);

    // Corrected in place, the same edit saves.
    screen->qEndCliFor->Edit();
    screen->qEndCliFor->FieldByName(QStringLiteral("ENDDEFAULT"))->SetAsString(QStringLiteral("0"));
    screen->qEndCliFor->Post();
    mensagens.Clear();
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = 1"), QStringLiteral("2"));
}

TEST_F(ManCliForGravacaoTest, AFailedSaveLeavesNoRowOfTheParty)
{
    Cria();
    Novo();
    PreencheJuridica();
    {
        TKxScriptedMessageSink mensagens;
        NovoEndereco(QStringLiteral("ISENTO"));
    }
    // A relation to a party that does not exist fails after the party's row was written.
    screen->qRelacionados->Append();
    screen->qRelacionados->FieldByName(QStringLiteral("FK_CLIFORRELACIONADOS"))->SetAsInteger(9999);
    screen->qRelacionados->FieldByName(QStringLiteral("FK_TIPORELACIONAMENTO"))->SetAsInteger(1);
    screen->qRelacionados->Post();
    TKxScriptedMessageSink mensagens;
    EXPECT_ANY_THROW(screen->ToolNavigator1->ButtonClick(nbGravar));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    for (const char* sql : {"SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 500",
                            "SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = 500",
                            "SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 500",
                            "SELECT COUNT(*) FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 500"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(Valor(QString::fromLatin1(sql)), QStringLiteral("0"));
    }
    EXPECT_NE(screen->qCliFor->State(), dsBrowse);

    // The party as typed is still there to be saved once the relation is gone.
    screen->qRelacionados->Delete();
    mensagens.Clear();
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 500"), QStringLiteral("1"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 500"), QStringLiteral("1"));
}

TEST_F(ManCliForGravacaoTest, DocumentChecksAtTheSave)
{
    Cria();
    const struct Caso {
        const char* Nome;
        bool Permite;
        const char* Tipo;
        const char* Documento;
        QStringList Mensagens;
    } casos[] = {
        {"wrong CNPJ", false, "J", "45723174000111", {QStringLiteral("CNPJ não esta correto."), kErroGravacao}},
        {"blank CNPJ", false, "J", "", {QStringLiteral("CNPJ da empresa deve ser preenchido!"), kErroGravacao}},
        {"CNPJ of another client", false, "J", "11222333000181",
         {QStringLiteral("CNPJ já cadastrado. \rCliente/Fornecedor -> 1 - ALFA LTDA"), kErroGravacao}},
        {"CNPJ of a pre-client", false, "J", "11444777000161", {}},
        {"foreigner without document", false, "E", "", {}},
        {"wrong CNPJ allowed by the preference", true, "J", "45723174000111", {}},
    };
    qint64 chave = 600;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET PERMITECNPJCPFBRANCO = '%1'").arg(caso.Permite ? 1 : 0)});
        screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        Novo();
        PreencheJuridica(++chave);
        Define("TIPOPESSOA", QString::fromLatin1(caso.Tipo));
        Define("CPF", QString::fromLatin1(caso.Documento));
        {
            TKxScriptedMessageSink aceita;
            aceita.DefaultAnswer = IDYES;
            NovoEndereco(QStringLiteral("ISENTO"));
            screen->qEndCliFor->Edit();
            screen->qEndCliFor->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(QStringLiteral("45723174000110"));
            screen->qEndCliFor->Post();
        }
        TKxScriptedMessageSink mensagens;
        screen->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(mensagens.Texts(), caso.Mensagens);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(chave)),
                  caso.Mensagens.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        if (screen->qCliFor->State() != dsBrowse) {
            TKxScriptedMessageSink sai({IDYES});
            screen->ToolNavigator1->ButtonClick(nbCancelar);
        }
    }
}

TEST_F(ManCliForGravacaoTest, EditingAClientPriceLogsItsFormerValueWithTheSave)
{
    m_db.Execute({"UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PRODUTO 1', 'PROD 1')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PRODUTO 2', 'PROD 2')",
                  "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, FK_INDICE, VALOR) "
                  "VALUES (1, 1, 'P1', 'R$', 10)",
                  "ALTER SEQUENCE FATPRECOCLIENTE RESTART WITH 10"});
    InstalaHistoricoPrecoCliente();
    const auto pedeTexto = TDmPrecos::PedeTexto;
    TDmPrecos::PedeTexto = [](const QString&, const QString&, QString& texto) {
        texto = QStringLiteral("REAJUSTE");
        return true;
    };
    Cria();
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TToolNavigator* precos = screen->fraComercial->tnPrecoProduto;
    TKxDataSet* q = screen->qFatPrecoCliente;
    precos->ButtonClick(nbEditar);
    ASSERT_EQ(q->State(), dsEdit) << q->RecordCount() << " " << screen->qCliFor->State();
    q->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("12"));
    TKxScriptedMessageSink mensagens;
    precos->ButtonClick(nbGravar);
    // A new price is no change of price.
    precos->ButtonClick(nbNovo);
    q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("P2"));
    q->FieldByName(QStringLiteral("FK_INDICE"))->SetAsString(QStringLiteral("R$"));
    q->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("5"));
    precos->ButtonClick(nbGravar);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM FATTABPRECOLOG"), QStringLiteral("0"));
    screen->ToolNavigator1->ButtonClick(nbGravar);
    TDmPrecos::PedeTexto = pedeTexto;
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM FATTABPRECOLOG"), QStringLiteral("1"));
    EXPECT_EQ(Valor("SELECT FK_CLIFOR || ' ' || FK_PRODUTO || ' ' || CAST(VALORANTERIOR AS NUMERIC(18,2)) || ' ' || DESCRICAO "
                    "FROM FATTABPRECOLOG"),
              QStringLiteral("1 P1 10.00 REAJUSTE"));
    EXPECT_EQ(Valor("SELECT CAST(VALOR AS NUMERIC(18,2)) FROM FATPRECOCLIENTE WHERE PK_PRECOCLIENTE = 1"), QStringLiteral("12.00"));
}

}  // namespace
