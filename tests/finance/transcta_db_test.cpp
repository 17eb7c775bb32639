// Transfers between accounts: their checks, the two movements they write with
// their apportionment, and a failed transfer leaving nothing behind.
#include "finmovctacorr.h"
#include "fintransacta.h"
#include "razao_fixture.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <gtest/gtest.h>

namespace {

using namespace razaotest;

class TransCtaDb : public ::testing::Test {
protected:
    TKxConnection* C() { return m_db.Connection(); }

    // A new transfer of 150,00 from account 1 to 2 on 05/03, posted in memory.
    TEntidadeCustom::Ptr<TfinTransCta> Nova(const QString& numero, int empresa = 1)
    {
        auto t = TEntidadeCustom::Create<TfinTransCta>();
        t->Insert();
        TKxDataSet* ds = t->DataSet();
        ds->FieldByName("FK_CONTACORRENTEORIG")->SetAsInteger(1);
        ds->FieldByName("FK_CONTACORRENTEDEST")->SetAsInteger(2);
        ds->FieldByName("DATATRANSF")->SetAsDate(QDate(2025, 3, 5));
        ds->FieldByName("NUMDOCTO")->SetAsString(numero);
        ds->FieldByName("VALORTRANSF")->SetAsString("150");
        ds->FieldByName("FK_EMPRESAS")->SetAsInteger(empresa);
        ds->FieldByName("FK_INDICE")->SetAsString("R$");
        ds->FieldByName("FK_SITUACAO")->SetAsInteger(1);
        ds->FieldByName("HISTORICOORIG")->SetAsString("SAIDA");
        ds->FieldByName("HISTORICODEST")->SetAsString("ENTRADA");
        return t;
    }

    // What the transfer screen does on saving: the transfer, its
    // apportionment and both movements in one transaction.
    void Grava(TfinTransCta* t, const TKxDecimal& valor)
    {
        TKxTransacao tx(C());
        ASSERT_TRUE(t->Save()) << t->ErrorText().toStdString();
        TKxDataSet* ds = t->DataSet();
        ds->ApplyChanges(false);
        const qint64 chave = ds->FieldByName("PK_TRANSCTA")->AsLargeInt();
        kxsql::Exec(C(), "INSERT INTO FINTRANSCTAAPROPRATEIO (PK_TRANSCTAAPROPRATEIO, FK_TRANSCTA, FK_APROPFINAN, "
                         "FK_CENTROCUSTO, VALORRATEIO, TIPOMOVTO) VALUES (NEXT VALUE FOR FINTRANSCTAAPROPRATEIO, :T, "
                         "11, 1, 100, 'D')",
                    {{"T", chave}});
        kxsql::Exec(C(), "INSERT INTO FINTRANSCTAAPROPRATEIO (PK_TRANSCTAAPROPRATEIO, FK_TRANSCTA, FK_APROPFINAN, "
                         "FK_CENTROCUSTO, VALORRATEIO, TIPOMOVTO) VALUES (NEXT VALUE FOR FINTRANSCTAAPROPRATEIO, :T, "
                         "12, 1, 50, 'D')",
                    {{"T", chave}});
        t->GeraMovimento("D", 1, 85, chave, 1, valor, 0, ds->FieldByName("HISTORICOORIG")->AsString());
        t->GeraMovimento("C", 2, 85, chave, 1, valor, 0, ds->FieldByName("HISTORICODEST")->AsString());
        tx.Commit();
    }

    QString Linhas(const QString& sql)
    {
        QStringList partes;
        for (const auto& linha : kxsql::Select(C(), sql)) {
            QStringList campos;
            for (const QVariant& v : linha)
                campos << v.toString().trimmed();
            partes << campos.join('/');
        }
        return partes.join(" | ");
    }

    TKxTestDatabase m_db;
};

TEST_F(TransCtaDb, ASavedTransferWritesADebitAndACreditWithTheirApportionment)
{
    auto t = Nova("T-1");
    Grava(t.get(), TKxDecimal::FromInt(150));
    EXPECT_EQ(Linhas("SELECT FK_CONTACORRENTE, TIPOMOVTO, CAST(VALORMOVTO AS VARCHAR(20)), FK_SITUACAO, FK_ORIGEMDOC, "
                     "FK_TIPODOC, NUMDOCTO, NUMDOCTOORIGEM, DESCRICAO, DTMOVTO, DISTRIBUICAOLUCROS, FK_INDICE "
                     "FROM FINMOVCTACORR ORDER BY PK_MOVCTACORR"),
              "1/D/150.0000/1/85/500/T-1/T-1/SAIDA/2025-03-05/1/R$ | "
              "2/C/150.0000/1/85/500/T-1/T-1/ENTRADA/2025-03-05/1/R$");
    // Only the debit has apportionment rows.
    EXPECT_EQ(Linhas("SELECT M.TIPOMOVTO, R.FK_APROPFINAN, CAST(R.VALORRATEIO AS VARCHAR(20)) "
                     "FROM FINMOVCTACORRAPROPRATEIO R JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = R.FK_MOVCTACORR "
                     "ORDER BY R.PK_MOVCTACORRAPROPRATEIO"),
              "D/11/100.0000 | D/12/50.0000");
    EXPECT_EQ(Linhas("SELECT FK_SITUACAO, DESCRICAO FROM FINMOVCTAOCORRENCIA ORDER BY PK_MOVCTAOCORRENCIA"),
              QString::fromUtf8("1/TRANSFERÊNCIA ENTRE CONTAS CORRENTES | 1/TRANSFERÊNCIA ENTRE CONTAS CORRENTES"));
    EXPECT_EQ(Guardado(C(), 1, 0, QDate(2025, 3, 5)), "-150.0000");
    EXPECT_EQ(Guardado(C(), 2, 0, QDate(2025, 3, 5)), "150.0000");

    // Cancelling it: both movements reversed, every balance back to nothing.
    auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
    const qint64 chave = t->DataSet()->FieldByName("PK_TRANSCTA")->AsLargeInt();
    ASSERT_TRUE(t->Load(chave));
    EXPECT_TRUE(t->PodeCancelar());
    EXPECT_TRUE(mov->EstornaMovimentosOrigem(85, chave, 1));
    EXPECT_TRUE(mov->EstornaMovimentosOrigem(85, chave, 2));
    EXPECT_EQ(Guardado(C(), 1, 0, QDate(2025, 3, 5)), "0.0000");
    EXPECT_EQ(Guardado(C(), 2, 0, QDate(2025, 3, 5)), "0.0000");
}

TEST_F(TransCtaDb, ATransferFailingOnTheCreditLeavesNothing)
{
    m_db.Execute({"CREATE EXCEPTION TESTE_CREDITO 'credito recusado'",
                  "CREATE TRIGGER TESTE_CREDITO FOR FINMOVCTACORR BEFORE INSERT AS BEGIN "
                  "IF (NEW.TIPOMOVTO = 'C') THEN EXCEPTION TESTE_CREDITO; END"});
    auto t = Nova("T-2");
    try {
        Grava(t.get(), TKxDecimal::FromInt(150));
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("-Erro na \"Transferência Entre Contas Correntes\" !\r\n>> ")))
            << e.Message().toStdString();
    }
    for (const char* tabela : {"FINTRANSCTA", "FINTRANSCTAAPROPRATEIO", "FINMOVCTACORR", "FINMOVCTACORRAPROPRATEIO",
                               "FINMOVCTAOCORRENCIA", "FINCONTACORRENTESALDO"}) {
        SCOPED_TRACE(tabela);
        EXPECT_TRUE(kxsql::Select(C(), QStringLiteral("SELECT 1 FROM %1").arg(QLatin1String(tabela))).isEmpty());
    }
}

TEST_F(TransCtaDb, AValueOfZeroWritesNoMovement)
{
    auto t = Nova("T-3");
    Grava(t.get(), TKxDecimal());
    EXPECT_TRUE(kxsql::Select(C(), "SELECT 1 FROM FINMOVCTACORR").isEmpty());
}

TEST_F(TransCtaDb, ChecksAndGuards)
{
    struct Caso {
        const char* nome;
        const char* campo;
        QVariant valor;
        const char* erro;
    };
    const Caso casos[] = {
        {"no number", "NUMDOCTO", QVariant(), "Obrigatório informar o Campo \"Documento\" ! [NUMDOCTO,NUMDOCTO,Error]"},
        {"no origin", "FK_CONTACORRENTEORIG", 0, "Obrigatório informar o Campo \"Conta Corrente de Origem\" ! [FK_CONTACORRENTEORIG,FK_CONTACORRENTEORIG,Error]"},
        {"no destination", "FK_CONTACORRENTEDEST", QVariant(), "Obrigatório informar o Campo \"Conta Corrente de Destino\" ! [FK_CONTACORRENTEDEST,FK_CONTACORRENTEDEST,Error]"},
        {"same accounts", "FK_CONTACORRENTEDEST", 1, "\"Conta Corrente Destino\" não pode ser igual \"Conta Corrente Origem\" ! [FK_CONTACORRENTEDEST,FK_CONTACORRENTEDEST,Error]"},
        {"zero value", "VALORTRANSF", 0, "Informe um valor p/ o Campo \"Valor da Transferência\" ! [VALORTRANSF,VALORTRANSF,Error]"},
        {"no index", "FK_INDICE", QVariant(), "Obrigatório informar o campo \"Índice\" ! [FK_INDICE,FK_INDICE,Error]"},
        {"no date", "DATATRANSF", QVariant(), "Obrigatório informar o campo \"Data de Transferência\" ! [DATATRANSF,DATATRANSF,Error]"},
        // A number with a quote is a value like any other.
        {"taken number", "NUMDOCTO", QString("D'ANGELO"), "Documento já Cadastrado! (D'ANGELO) [NUMDOCTO,NUMDOCTO,Error]"},
    };
    m_db.Execute({"INSERT INTO FINTRANSCTA (PK_TRANSCTA, FK_CONTACORRENTEORIG, FK_CONTACORRENTEDEST, DATATRANSF, "
                  "NUMDOCTO, VALORTRANSF, FK_EMPRESAS, FK_INDICE, FK_SITUACAO) VALUES (900, 1, 2, '2025-03-05', "
                  "'D''ANGELO', 5, 1, 'R$', 2)"});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto t = Nova("T-9");
        TKxField* campo = t->DataSet()->FieldByName(caso.campo);
        if (caso.valor.isNull())
            campo->Clear();
        else
            campo->SetValue(caso.valor);
        EXPECT_FALSE(t->Save());
        ASSERT_FALSE(t->Errors().isEmpty());
        EXPECT_EQ(t->Errors().first(), QString::fromUtf8(caso.erro));
    }
    // The same number in another company is accepted.
    auto outra = Nova("D'ANGELO", 2);
    EXPECT_TRUE(outra->Save()) << outra->ErrorText().toStdString();

    // A reconciled transfer cannot be cancelled; no saved one is ever edited.
    auto t = TEntidadeCustom::Create<TfinTransCta>();
    ASSERT_TRUE(t->Load(900));
    try {
        t->PodeCancelar();
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(),
                  QString::fromUtf8("-Cancelamento não permitido !\r\nTransferência em Situação de: \"CONCILIADO\""));
    }
    try {
        t->NegaAlteracao();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(),
                  QString::fromUtf8("-Alteração não permitida !\r\nTransferência em Situação de: \"CONCILIADO\""));
    }
}

} // namespace
