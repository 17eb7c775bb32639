// The receivable queries as other areas run them, with typed values that must
// stay values; the credit check a sale passes; the data module's new rows.
#include "crecconsultas_fixture.h"

#include "config.h"
#include "cooperador.h"
#include "crecdao.h"
#include "crecfacade.h"
#include "dmfincrec.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "limitecreditohandle.h"

#include <memory>
#include <tuple>

namespace crecconsultas_test {

using crecconsultas_fixture::CRecTest;
using crecconsultas_fixture::D;
using crecconsultas_fixture::MensagemDe;
using crecconsultas_fixture::TTituloTeste;

QStringList Coluna(const TSqlComando& comando, const char* coluna)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    QStringList valores;
    for (query->First(); !query->Eof(); query->Next())
        valores << query->FieldByName(QString::fromLatin1(coluna))->AsString();
    return valores;
}

class CRecDAOTest : public CRecTest {};

// Every statement the other areas open must be valid SQL on this schema,
// whatever the flags and blanks choose of it.
TEST_F(CRecDAOTest, EveryStatementRunsOnTheSchema)
{
    Titulo({.chave = 1});
    const QDate ini(2026, 1, 1), fim(2026, 12, 31);
    const std::vector<std::pair<const char*, TSqlComando>> casos = {
        {"ranking emitidos previsão", TCRecDAO::SqlRankingEmitidos(1, 5, QStringLiteral("Previsão"), ini, fim)},
        {"ranking emitidos emissão", TCRecDAO::SqlRankingEmitidos(1, 5, QStringLiteral("Emissão"), ini, fim)},
        {"ranking recebidos", TCRecDAO::SqlRankingRecebidos(1, 5, ini, fim)},
        {"títulos da origem", TCRecDAO::SqlTitulosOrigem(500, 215)},
        {"a vencer", TCRecDAO::SqlDuplicataAVencer(1, 10)},
        {"em aberto", TCRecDAO::SqlDuplicataEmAberto(1, 10)},
        {"média de atraso", TCRecDAO::SqlMediaAtraso(1, 10)},
        {"crédito", TCRecDAO::SqlCreditoCliente(1, 10)},
        {"títulos da baixa", TCRecDAO::SqlTitulosDaBaixa(1)},
        {"instrução com aviso", TCRecDAO::SqlTitulosInstrucao(true, 1, 1, 1, ini, fim)},
        {"instrução sem aviso", TCRecDAO::SqlTitulosInstrucao(false, 0, 0, 1, ini, fim)},
        {"instrução de cobrança", TCRecDAO::SqlTitulosInstrucaoCobranca(1, 1, 1, ini, fim)},
        {"instrução", TCRecDAO::SqlInstrucaoCobranca(1)},
        {"para baixa", TCRecDAO::SqlTitulosParaBaixa(1, QStringLiteral("V"), QStringLiteral("CARTEIRA"),
                                                     QStringLiteral("DOC"), 10, D("1000.50"), D("0.01"), ini, fim)},
        {"consulta", TCRecDAO::SqlConsultaTitulos()},
        {"situações", TCRecDAO::SqlSituacoes()},
        {"carteira", TCRecDAO::SqlCarteiraVendedor(QStringLiteral("1,2"), QStringLiteral("1"), ini, fim)},
        {"movimentos", TCRecDAO::SqlMovimentosTitulo(1)},
        {"fluxo, plano alternativo", TCRecDAO::SqlFluxoApropriacao(QStringLiteral("1"), QStringLiteral("1"), false, true,
                                                                   3, true, false, true, ini, fim, QStringLiteral("2"))},
        {"fluxo, antes de hoje", TCRecDAO::SqlFluxoApropriacao(QString(), QString(), true, false, 0, false, true,
                                                               false, ini, fim, QString())},
    };
    for (const auto& [nome, comando] : casos) {
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        EXPECT_NO_THROW(query->Open()) << nome;
    }
    EXPECT_NO_THROW(TCRecDAO::TitulosPorChaves(QStringLiteral("1, 2")));
    EXPECT_NO_THROW(TCRecDAO::Situacoes());
}

TEST_F(CRecDAOTest, SettleableTitlesTakeDecimalLimitsAndATypedPrefixAsValues)
{
    Titulo({.chave = 1, .valor = "100.49"});
    Titulo({.chave = 2, .valor = "100.50"});
    Titulo({.chave = 3, .valor = "250.75"});
    Titulo({.chave = 4, .valor = "250.76"});
    Titulo({.chave = 5, .valor = "150.00", .situacao = 3});
    Executa(QStringLiteral("UPDATE FINCREC SET NUMDOCTO = 'O''B%-1' WHERE PK_CREC = 3"));
    const QDate ini(2026, 1, 1), fim(2026, 1, 31);

    // Limits with decimals, inclusive at both ends.
    EXPECT_EQ(Coluna(TCRecDAO::SqlTitulosParaBaixa(1, QStringLiteral("V"), QString(), QString(), 0, D("250.75"),
                                                   D("100.50"), ini, fim),
                     "PK_CREC"),
              (QStringList{"2", "3"}));
    // A quote and a wildcard in the prefix match themselves only.
    EXPECT_EQ(Coluna(TCRecDAO::SqlTitulosParaBaixa(1, QStringLiteral("V"), QString(), QStringLiteral(" O'B% "), 0,
                                                   TKxDecimal(), TKxDecimal(), ini, fim),
                     "PK_CREC"),
              (QStringList{"3"}));
    EXPECT_TRUE(Coluna(TCRecDAO::SqlTitulosParaBaixa(1, QStringLiteral("V"), QString(), QStringLiteral("%"), 0,
                                                     TKxDecimal(), TKxDecimal(), ini, fim),
                       "PK_CREC")
                    .isEmpty());
    // The open balance comes with each row; rows go by date, then number.
    std::unique_ptr<TKxDataSet> query = TCRecDAO::SqlTitulosParaBaixa(1, QStringLiteral("P"), QString(), QString(), 0,
                                                                      TKxDecimal(), TKxDecimal(), ini, fim)
                                            .CriaQuery();
    query->Open();
    EXPECT_EQ(query->RecordCount(), 4);
    query->Last();
    EXPECT_EQ(query->FieldByName(QStringLiteral("NUMDOCTO"))->AsString(), QStringLiteral("O'B%-1"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("SALDORECEBER"))->AsBCD(), D("250.75"));
}

TEST_F(CRecDAOTest, TheTitleSearchKeepsTheCallersConditionInsideTheCompany)
{
    Titulo({.chave = 1});
    Titulo({.chave = 2, .empresa = 2});
    Titulo({.chave = 3, .cliente = 11});
    // A condition with OR cannot reach past the company filter.
    EXPECT_EQ(Coluna(TCRecDAO::SqlConsultaTitulos({QStringLiteral("CR.FK_CLIFOR = :CLI OR 1 = 1"), {{"CLI", 10}}}),
                     "ID"),
              (QStringList{"1", "3"}));
    // A typed value is a value, not SQL.
    EXPECT_TRUE(Coluna(TCRecDAO::SqlConsultaTitulos(
                           {QStringLiteral("CR.NUMDOCTO = :DOC"), {{"DOC", QStringLiteral("x' OR '1'='1")}}}),
                       "ID")
                    .isEmpty());
    EXPECT_EQ(Coluna(TCRecDAO::SqlConsultaTitulos({QStringLiteral("CR.FK_CLIFOR = :CLI"), {{"CLI", 11}}}), "ID"),
              (QStringList{"3"}));
    EXPECT_THROW(TCRecDAO::SqlConsultaTitulos({QStringLiteral("1 = 1"), {{"CREC_EMPRESA", 2}}}), EKxError);
}

// A user whose seller record filters by portfolio sees only his clients' titles.
TEST_F(CRecDAOTest, TheTitleSearchFollowsTheSellersPortfolio)
{
    Executa(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR, "
                           "FILTRAINFORMACOESPELACARTEIRA) VALUES (20, 'VENDEDOR', '1', 7, '1')"));
    Executa(QStringLiteral("INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) "
                           "VALUES (1, 11, 20)"));
    Titulo({.chave = 1});
    Titulo({.chave = 2, .cliente = 11});
    const struct {
        int usuario;
        QStringList ids;
    } casos[] = {{7, {"2"}}, {8, {"1", "2"}}};
    const int antes = GetCooperador()->Id();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.usuario);
        GetCooperador()->SetId(caso.usuario);
        EXPECT_EQ(Coluna(TCRecDAO::SqlConsultaTitulos(), "ID"), caso.ids);
    }
    GetCooperador()->SetId(antes);
}

TEST_F(CRecDAOTest, KeyListsThatAreNotKeysAreRefused)
{
    Titulo({.chave = 1});
    Titulo({.chave = 2});
    std::unique_ptr<TKxDataSet> titulos = TCRecDAO::TitulosPorChaves(QStringLiteral("2"));
    EXPECT_EQ(titulos->RecordCount(), 1);
    EXPECT_EQ(TCRecDAO::TitulosPorChaves(QString())->RecordCount(), 0);
    for (const char* lista : {"1) OR (1=1", "1;DROP TABLE FINCREC", "1,x"}) {
        EXPECT_THROW(TCRecDAO::TitulosPorChaves(QString::fromLatin1(lista)), EKxError) << lista;
        EXPECT_THROW(TCRecDAO::SqlCarteiraVendedor(QString::fromLatin1(lista), QStringLiteral("1"), QDate(2026, 1, 1),
                                                   QDate(2026, 1, 2)),
                     EKxError)
            << lista;
    }
    EXPECT_THROW(TCRecDAO::SqlRankingEmitidos(1, 0, QString(), QDate(2026, 1, 1), QDate(2026, 1, 2)), EKxError);
}

TEST_F(CRecDAOTest, ReceiptRankingCountsASettlementLateOnTheLastDay)
{
    Titulo({.chave = 1, .valor = "300.00", .situacao = 10, .recebido = "300.00"});
    Titulo({.chave = 2, .cliente = 11, .valor = "80.00", .situacao = 10, .recebido = "80.00"});
    Recebimento(1, 1, "300.00", QDateTime(QDate(2026, 3, 31), QTime(23, 0)));
    Recebimento(2, 2, "80.00", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    Recebimento(3, 2, "999.00", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    std::unique_ptr<TKxDataSet> ranking =
        TCRecDAO::SqlRankingRecebidos(1, 5, QDate(2026, 3, 1), QDate(2026, 3, 31)).CriaQuery();
    ranking->Open();
    ASSERT_EQ(ranking->RecordCount(), 2);
    EXPECT_EQ(ranking->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), 10);
    EXPECT_EQ(ranking->FieldByName(QStringLiteral("TOTALRECEBIDO"))->AsBCD(), D("-300.00"));
    ranking->Next();
    EXPECT_EQ(ranking->FieldByName(QStringLiteral("TOTALRECEBIDO"))->AsBCD(), D("-80.00"));
}

TEST_F(CRecDAOTest, CashFlowSpreadsTheOpenAmountsOverTheApportionment)
{
    Executa(QStringLiteral("INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO) VALUES (1, 'G1')"));
    Executa(QStringLiteral("INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, FK_APROPFINANGRUPO) "
                           "VALUES (1, 'VEN', 'VENDAS', 1)"));
    Executa(QStringLiteral("INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, FK_APROPFINANGRUPO) "
                           "VALUES (2, 'SER', 'SERVIÇOS', 1)"));
    // 100.00 open split 60/40 on the 10th; 300.00 with 100.00 received,
    // split 1/3 and 2/3, on the 20th; a cancelled title and a 0 one stay out.
    Titulo({.chave = 1, .valor = "100.00"});
    Titulo({.chave = 2, .valor = "300.00", .situacao = 9, .recebido = "100.00", .vencimento = QDate(2026, 1, 20)});
    Titulo({.chave = 3, .valor = "500.00", .situacao = 3});
    Titulo({.chave = 4, .valor = "0"});
    for (const auto& [titulo, aprop, valor] : std::vector<std::tuple<int, int, const char*>>{
             {1, 1, "60"}, {1, 2, "40"}, {2, 1, "100"}, {2, 2, "200"}, {3, 1, "500"}, {4, 1, "0"}})
        Executa(QStringLiteral("INSERT INTO FINCRECAPROPRATEIO (FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                               "VALUES (:T, :A, :V)"),
                {{"T", titulo}, {"A", aprop}, {"V", QVariant::fromValue(D(valor))}});
    std::unique_ptr<TKxDataSet> fluxo =
        TCRecDAO::SqlFluxoApropriacao(QStringLiteral("1"), QString(), true, false, 0, false, false, true,
                                      QDate(2026, 1, 1), QDate(2026, 1, 31), QString())
            .CriaQuery();
    fluxo->SetIndexFields(QStringLiteral("CODIGO"));
    fluxo->Open();
    QStringList linhas;
    for (fluxo->First(); !fluxo->Eof(); fluxo->Next())
        linhas << fluxo->FieldByName(QStringLiteral("DESCRICAO"))->AsString() + QLatin1Char(' ') +
                      fluxo->FieldByName(QStringLiteral("CODGRUPOAPROP"))->AsString() + QLatin1Char(' ') +
                      fluxo->FieldByName(QStringLiteral("DATA"))->AsDate().toString(Qt::ISODate) + QLatin1Char(' ') +
                      fluxo->FieldByName(QStringLiteral("VALOR"))->AsBCD().Rescaled(2).ToString();
    // 200.00 open on title 2: 66.67 and 133.33 (shares kept to six places).
    EXPECT_EQ(linhas, (QStringList{QString::fromUtf8("SER-SERVIÇOS G1 2026-01-01 173.33"),
                                   QStringLiteral("VEN-VENDAS G1 2026-01-01 126.67")}));
}

TEST_F(CRecDAOTest, SituationListJoinsKeysAndTextsForAPickList)
{
    Executa(QStringLiteral("UPDATE FINSITUACAO SET TIPO = 'P' WHERE PK_SITUACAO > 3"));
    QString lista;
    TCRecFacade::ListaSituacoes(lista);
    EXPECT_EQ(lista, QStringLiteral("1,2,3;ABERTO,LIBERADO P/ BANCO,CANCELADO"));
}

TEST_F(CRecDAOTest, CardDataOfAnInstruction)
{
    Executa(QStringLiteral("UPDATE FINTIPODOC SET TAXAOPERADORA = 2.5, QTDDIASPARACRED = 30 WHERE PK_TIPODOC = 20"));
    Executa(QStringLiteral("INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, FK_TIPODOC) "
                           "VALUES (7, 'CARTÃO', 20)"));
    Executa(QStringLiteral("INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO) VALUES (8, 'BOLETO')"));
    TKxDecimal taxa;
    int dias = -1;
    EXPECT_EQ(TCRecDAO::DadosCartaoInstrucao(7, &taxa, &dias), 20);
    EXPECT_EQ(taxa, D("2.5"));
    EXPECT_EQ(dias, 30);
    EXPECT_EQ(TCRecDAO::DadosCartaoInstrucao(8, &taxa, &dias), 0);
    EXPECT_TRUE(taxa.IsZero());
    EXPECT_EQ(dias, 0);
}

// --- credit

class LimiteCreditoTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        // Limit 10,000.00; 7,000.00 open in company 1. A cancelled title, one of
        // another company and one of another client do not count.
        Titulo({.chave = 1, .valor = "4000.00"});
        Titulo({.chave = 2, .valor = "3000.00", .situacao = 4});
        Titulo({.chave = 3, .valor = "900.00", .situacao = 3});
        Titulo({.chave = 4, .valor = "900.00", .empresa = 2});
        Titulo({.chave = 5, .cliente = 11, .valor = "900.00"});
    }
};

TEST_F(LimiteCreditoTest, ASaleUpToTheAvailableCreditPassesAndOneCentMoreIsRefused)
{
    EXPECT_NO_THROW(TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("3000.00")));
    const QString mensagem =
        MensagemDe([] { TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("3000.01")); });
    EXPECT_EQ(mensagem,
              QString::fromUtf8("-Valor da Venda mais os títulos em aberto superam o valor do limite de crédito do "
                                "cliente.: 10\n\r\n\rLimite de Crédito: 10.000,00\n\r\n\rCrédito Utilizado: "
                                "7.000,00\n\r\n\rDisponível: 3.000,00\n\r\n\rTotal da Venda: 3.000,01"));
}

TEST_F(LimiteCreditoTest, APartlySettledTitleCountsByItsOpenAmountAndNotAsUsed)
{
    Titulo({.chave = 6, .valor = "1000.00", .situacao = 9, .recebido = "400.00"});
    EXPECT_NO_THROW(TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("2400.00")));
    const QString mensagem = MensagemDe([] { TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("2400.01")); });
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Crédito Utilizado: 7.000,00"))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Disponível: 2.400,00"))) << mensagem.toStdString();
}

TEST_F(LimiteCreditoTest, ChequesStillHeldCountAgainstTheCreditWhenTheParameterSaysSo)
{
    Titulo({.chave = 7, .valor = "1000.00", .situacao = 10, .recebido = "1000.00"});
    Recebimento(70, 7, "1000.00", QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
    Executa(QStringLiteral("INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, VALOR, FK_CHEQUETERCEIROSTATUS) "
                           "VALUES (1, 1000, 2)"));
    Executa(QStringLiteral("INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, VALOR, FK_CHEQUETERCEIROSTATUS) "
                           "VALUES (2, 500, 4)"));
    Executa(QStringLiteral("INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, FK_CRECDOCBAIXA, "
                           "FK_CHEQUETERCEIRO) VALUES (1, 70, 1)"));
    Executa(QStringLiteral("INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, FK_CRECDOCBAIXA, "
                           "FK_CHEQUETERCEIRO) VALUES (2, 70, 2)"));
    EXPECT_NO_THROW(TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("3000.00")));
    Executa(QStringLiteral("UPDATE CONFIGGERAL SET LIMITECREDITOCHQTERC = '1'"));
    EXPECT_NO_THROW(TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("2000.00")));
    const QString mensagem = MensagemDe([] { TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("3000.00")); });
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Disponível: 2.000,00"))) << mensagem.toStdString();
}

TEST_F(LimiteCreditoTest, WithLimitsPerCompanyAClientWithoutARowHasNoCredit)
{
    PreferenciaComercial(QStringLiteral("UTILIZARLIMITECREDITOEMPRESA"), QStringLiteral("1"));
    EXPECT_TRUE(MensagemDe([] { TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("0.01")); })
                    .startsWith(QStringLiteral("-Valor da Venda")));
    Executa(QStringLiteral("INSERT INTO ALLCLIFORLIMITECREDITO (PK_CLIFORLIMITECREDITO, PK_CLIFOR, PK_EMPRESAS, "
                           "LIMITECREDITO) VALUES (1, 10, 1, 7500)"));
    EXPECT_NO_THROW(TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("500.00")));
    EXPECT_THROW(TLimiteCreditoHandle::VerificaLimiteCredito(1, 10, D("500.01")), EKxError);
}

// --- data module

class DmFinCRecTest : public CRecTest {};

TEST_F(DmFinCRecTest, ANewTitleAndANewTemplateTakeTheirDefaults)
{
    TdmFinCRec dm;
    const QDate hoje = Db()->DATE();
    dm.qCRec->SetParamByName(QStringLiteral("PK_CREC"), -1);
    dm.qCRec->Open();
    dm.qCRec->Append();
    auto titulo = [&](const char* campo) { return dm.qCRec->FieldByName(QString::fromLatin1(campo)); };
    EXPECT_EQ(titulo("DTEMISSAO")->AsDate(), hoje);
    EXPECT_EQ(titulo("DTOCORRENCIA")->AsDate(), hoje);
    EXPECT_EQ(titulo("FK_SITUACAO")->AsInteger(), 1);
    EXPECT_EQ(titulo("FK_EMPRESAS")->AsInteger(), 1);
    EXPECT_EQ(titulo("FK_ORIGEMDOC")->AsInteger(), 1000);
    EXPECT_EQ(titulo("FK_TIPODOC")->AsInteger(), 100);
    EXPECT_EQ(titulo("FK_INDICE")->AsString(), QStringLiteral("R$"));
    EXPECT_EQ(titulo("MESREF")->AsString(), hoje.toString(QStringLiteral("MM")));
    EXPECT_EQ(titulo("ANOREF")->AsString(), hoje.toString(QStringLiteral("yyyy")));
    EXPECT_GT(titulo("PK_CREC")->AsInteger(), 0);

    dm.qCRecAuto->SetParamByName(QStringLiteral("PK_CRECAUTO"), -1);
    dm.qCRecAuto->Open();
    dm.qCRecAuto->Append();
    auto modelo = [&](const char* campo) { return dm.qCRecAuto->FieldByName(QString::fromLatin1(campo)); };
    EXPECT_EQ(modelo("DTCADASTRO")->AsDate(), hoje);
    EXPECT_EQ(modelo("FK_EMPRESAS")->AsInteger(), 1);
    EXPECT_EQ(modelo("FK_ORIGEMDOC")->AsInteger(), 1000);
    EXPECT_EQ(modelo("TIPOMOVTO")->AsString(), QStringLiteral("R"));
    EXPECT_EQ(modelo("FK_SITUACAO")->AsInteger(), 1);
}

TEST_F(DmFinCRecTest, PickListsAndTemplateTitlesOpen)
{
    TdmFinCRec dm;
    dm.qSelFinSituacaoCRec->Open();
    EXPECT_GE(dm.qSelFinSituacaoCRec->RecordCount(), 10);
    dm.qSelFinTipoDocCRec->Open();
    dm.qSelFinTipoDocCRec_FormaPagto->Open();
    EXPECT_LT(dm.qSelFinTipoDocCRec_FormaPagto->RecordCount(), dm.qSelFinTipoDocCRec->RecordCount());
    dm.qSelInstrucaoCobBanco->SetParamByName(QStringLiteral("PK_BANCOS"), QStringLiteral("001"));
    EXPECT_NO_THROW(dm.qSelInstrucaoCobBanco->Open());
    dm.qCRecDocBaixa->SetParamByName(QStringLiteral("PK_CRECDOCBAIXA"), 1);
    EXPECT_NO_THROW(dm.qCRecDocBaixa->Open());

    Executa(QStringLiteral("INSERT INTO FINCRECAUTO (PK_CRECAUTO, FK_EMPRESAS) VALUES (40, 1)"));
    Titulo({.chave = 1, .origem = 40, .origemId = 40});
    Titulo({.chave = 2, .situacao = 3, .origem = 40, .origemId = 40});
    dm.qCRecAutoTitulos->SetParamByName(QStringLiteral("FK_EMPRESAS"), 1);
    dm.qCRecAutoTitulos->SetParamByName(QStringLiteral("FK_ORIGEMDOC"), 40);
    dm.qCRecAutoTitulos->SetParamByName(QStringLiteral("NUMDOCTOINI"), QStringLiteral("DOC-1"));
    dm.qCRecAutoTitulos->SetParamByName(QStringLiteral("NUMDOCTOFIM"), QStringLiteral("DOC-9"));
    dm.qCRecAutoTitulos->SetParamByName(QStringLiteral("FK_CLIFOR"), 10);
    dm.qCRecAutoTitulos->SetParamByName(QStringLiteral("FK_SITUACAOCANCELADO"), 3);
    dm.qCRecAutoTitulos->Open();
    EXPECT_EQ(dm.qCRecAutoTitulos->RecordCount(), 1);
}

}  // namespace crecconsultas_test
