// The contract engine's queries on a fresh database: the billing summary
// marking an item's later rows, the licence filter, the contract search with
// its licence number bound, the opening charge appended once, the last charge
// renumbered in date order, the value of the last billing and the
// appropriation of a billed item.
#include "contratos_fixture.h"

#include "contratoenvioemail.h"
#include "contratoitemcobranca.h"
#include "contratomanutencaodao.h"
#include "contratomanutencaofacade.h"
#include "contratomanutencaohandle.h"

#include "excelhandle.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "sqlcomando.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace contratostest {
namespace {

// Helpers for a fresh database: look up a contract's item, insert a note that bills it, and read
// one column of a result.
class ContratoResumoTest : public ContratosTest {
protected:
    // Each contract made by NovoContrato in these tests has one item, so the single key read back
    // is that item's key.
    qint64 Item(qint64 contrato)
    {
        return Texto(QStringLiteral("SELECT PK_CONTRATOITEM FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(contrato))
            .toLongLong();
    }

    // An outgoing note of the client with one item billing the contract item.
    void Nota(int chave, int cliente, qint64 item, const char* emissao, int status = 1, int apropriacao = 0)
    {
        // Inserts the note header, the note, the outgoing note with its status, one item of 100
        // and the link from that item to the contract item. chave is the key of every row and also
        // the note number.
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) "
                           "VALUES (%1, 1, %2, '%1', '%3')")
                .arg(chave)
                .arg(cliente)
                .arg(QLatin1String(emissao)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '%2')")
                .arg(chave)
                .arg(QLatin1String(emissao)),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) VALUES (%1, %2, '%3')")
                .arg(chave)
                .arg(status)
                .arg(QLatin1String(emissao)),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                           "VLRUNITARIO, TOTALLIQUIDO, DESCRICAO) VALUES (%1, %1, 'S1', 1, 100, 100, 'SUPORTE')")
                .arg(chave),
            QStringLiteral("INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) "
                           "VALUES (%1, %1, %2)")
                .arg(chave)
                .arg(item),
        });
        // A non-zero apropriacao is stored on the contract item, where ApropriacaoFinanceira later
        // finds it through the note.
        if (apropriacao)
            m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET FK_APROPFINAN = %1 WHERE PK_CONTRATOITEM = %2")
                              .arg(apropriacao)
                              .arg(item)});
    }

    QStringList Coluna(TKxDataSet* dados, const QString& campo)
    {
        QStringList valores;
        // Walks every row from the first and collects the field's text, trimmed.
        for (dados->First(); !dados->Eof(); dados->Next())
            valores << dados->FieldByName(campo)->AsString().trimmed();
        return valores;
    }
};

TEST_F(ContratoResumoTest, SummaryMarksTheLaterRowsOfOneItemAndLeavesCancelledNotesOut)
{
    const qint64 um = Item(NovoContrato(100, QStringLiteral("C-1")));
    const qint64 dois = Item(NovoContrato(101, QStringLiteral("C-2")));
    // Notes 10 and 11 bill C-1 inside 01/03 to 31/05 and note 12 bills C-2. Notes 13 and 14 carry
    // the cancelled statuses 4 and 10, and note 15 falls after the period.
    Nota(10, 100, um, "2024-03-05");
    Nota(11, 100, um, "2024-04-05");
    Nota(12, 101, dois, "2024-04-06");
    Nota(13, 101, dois, "2024-04-07", 4);  // cancelled
    Nota(14, 101, dois, "2024-04-08", 10); // cancelled
    Nota(15, 100, um, "2024-06-05");       // out of the period
    std::unique_ptr<TKxDataSet> dados =
        TContratoManutencaoHandle::GetResumoFaturamento(0, false, D("01/03/2024"), D("31/05/2024"), QDate(), QDate());
    // Three rows: the two C-1 notes in the period and C-2's one valid note.
    EXPECT_EQ(Coluna(dados.get(), QStringLiteral("Numero Contrato")),
              QStringList({QStringLiteral("C-1"), QStringLiteral("C-1"), QStringLiteral("C-2")}));
    // Only the second row of the same item is flagged X; the first row of each item has no flag.
    EXPECT_EQ(Coluna(dados.get(), QStringLiteral("Flag")),
              QStringList({QString(), QStringLiteral("X"), QString()}));
    // Field names carry no accents, but the display labels do.
    EXPECT_EQ(dados->FieldByName(QStringLiteral("Numero Contrato"))->DisplayLabel, QString::fromUtf8("Número Contrato"));

    std::unique_ptr<TKxDataSet> doCliente =
        TContratoManutencaoHandle::GetResumoFaturamento(101, false, D("01/03/2024"), D("31/05/2024"), QDate(), QDate());
    // Filtering by client 101 leaves only note 12.
    EXPECT_EQ(doCliente->RecordCount(), 1);

    // Only notes with a title due in the period, once each whatever their titles.
    m_db.Execute({"INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) VALUES (1, 215, 11, "
                  "'2024-05-10')",
                  "INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) VALUES (2, 215, 11, "
                  "'2024-05-20')",
                  "INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTVENCIMENTO) VALUES (3, 999, 10, "
                  "'2024-05-10')"});
    // With the due filter on, only note 11 has titles of origin 215 due in May. Its two titles
    // still give one row, and the row of another origin pointing at note 10 is ignored.
    std::unique_ptr<TKxDataSet> vencendo = TContratoManutencaoHandle::GetResumoFaturamento(
        0, true, D("01/03/2024"), D("31/05/2024"), D("01/05/2024"), D("31/05/2024"));
    EXPECT_EQ(Coluna(vencendo.get(), QStringLiteral("Data")).size(), 1);
}

TEST_F(ContratoResumoTest, SummaryExportHidesTheMarkAndTheItemKey)
{
    const qint64 um = Item(NovoContrato(100, QStringLiteral("C-1")));
    Nota(10, 100, um, "2024-03-05");
    Nota(11, 100, um, "2024-04-05");
    std::unique_ptr<TKxDataSet> dados =
        TContratoManutencaoHandle::GetResumoFaturamento(0, false, D("01/03/2024"), D("31/05/2024"), QDate(), QDate());
    // Placed under KOVA_TEST_DIR when it is set, otherwise under the system temp folder; the
    // XXXXXX template makes a unique folder that is removed at scope end.
    QTemporaryDir pasta(QDir(qEnvironmentVariable("KOVA_TEST_DIR", QDir::tempPath())).filePath(QStringLiteral("xlsXXXXXX")));
    const QString arquivo = pasta.filePath(QStringLiteral("resumo.xlsx"));
    // AbreArquivo is swapped for a stub so the export does not open the file, and it is restored
    // right after.
    const auto abre = TExcelHandle::AbreArquivo;
    QString aberto;
    TExcelHandle::AbreArquivo = [&aberto](const QString& nome) {
        aberto = nome;
        return true;
    };
    TContratoManutencaoHandle::ExportaResumoExcel(dados.get(), arquivo);
    TExcelHandle::AbreArquivo = abre;
    EXPECT_TRUE(QFile::exists(arquivo));
    // The export hides Flag and PK_CONTRATOITEM on the dataset itself and leaves the other columns
    // visible.
    EXPECT_FALSE(dados->FieldByName(QStringLiteral("Flag"))->Visible);
    EXPECT_FALSE(dados->FieldByName(QStringLiteral("PK_CONTRATOITEM"))->Visible);
    EXPECT_TRUE(dados->FieldByName(QStringLiteral("Numero Contrato"))->Visible);
}

TEST_F(ContratoResumoTest, SummaryMailGoesWithTheFileOrNamesTheClientWithoutAddress)
{
    // A local sender that records the messages instead of sending them.
    struct TEnvioTeste final : TContratoEnvioEmail {
        QVector<TMensagemContrato> Enviadas;
        void Envia(const TMensagemContrato& mensagem) override { Enviadas << mensagem; }
    };
    auto envio = std::make_shared<TEnvioTeste>();
    // The sender installed before the test is kept and put back after the two sends.
    const auto anterior = TContratoEnvioEmail::Instalado();
    TContratoEnvioEmail::Instala(envio);
    QTemporaryDir pasta(QDir(qEnvironmentVariable("KOVA_TEST_DIR", QDir::tempPath())).filePath(QStringLiteral("mailXXXXXX")));
    // Writes a small file with the given name into the temporary folder and returns its path.
    const auto arquivo = [&](const char* nome) {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write("resumo");
        return caminho;
    };
    QStringList erros;
    const QString um = arquivo("um.xlsx");
    // Client 100 has an address, so one message is sent with the file attached and a subject
    // starting "Resumo Faturamento ".
    TContratoManutencaoHandle::EnviaResumoFaturamento(um, 100, erros);
    const QString dois = arquivo("dois.xlsx");
    // Client 101 has no address: nothing is sent, and an error naming the client's code and name
    // is appended to erros.
    TContratoManutencaoHandle::EnviaResumoFaturamento(dois, 101, erros);
    TContratoEnvioEmail::Instala(anterior);
    ASSERT_EQ(envio->Enviadas.size(), 1);
    EXPECT_EQ(envio->Enviadas.first().Destinatario, QStringLiteral("um@cliente.com.br"));
    EXPECT_EQ(envio->Enviadas.first().Anexo, um);
    EXPECT_TRUE(envio->Enviadas.first().Assunto.startsWith(QStringLiteral("Resumo Faturamento ")));
    EXPECT_EQ(erros, QStringList{QString::fromUtf8(
                         "E-mail não enviado!, Endereço de e-mail não definido para: 101 - CLIENTE DOIS")});
    // The file goes in both cases.
    EXPECT_FALSE(QFile::exists(um));
    // The file is removed whether or not the mail went out.
    EXPECT_FALSE(QFile::exists(dois));
}

TEST_F(ContratoResumoTest, MonthChargesListedAndRemoved)
{
    const qint64 um = Item(NovoContrato(100, QStringLiteral("A")));
    const qint64 dois = Item(NovoContrato(101, QStringLiteral("B")));
    // Builds one charge row with the given key, item, date and active flag ('1' or '0'), always as
    // parcel 1.
    const auto cobranca = [](int chave, qint64 item, const char* data, const char* ativo) {
        return QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, NUMEROPARCELA, "
                              "DATACOBRANCA, ATIVO) VALUES (%1, %2, 1, '%3', '%4')")
            .arg(chave)
            .arg(item)
            .arg(QLatin1String(data), QLatin1String(ativo));
    };
    // March 2024 holds rows 1 and 2 as active and row 3 as inactive; row 4 is in April.
    m_db.Execute({cobranca(1, um, "2024-03-10", "1"), cobranca(2, dois, "2024-03-10", "1"),
                  cobranca(3, dois, "2024-03-11", "0"), cobranca(4, dois, "2024-04-10", "1")});
    // Only the active charges of the given month and year come back, with client 101's row first.
    std::unique_ptr<TKxDataSet> todos = TContratoManutencaoHandle::GetCobrancasMes(3, 2024, {});
    EXPECT_EQ(Coluna(todos.get(), QStringLiteral("PK_CONTRATOITEMCOBRANCA")),
              QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    TFiltroCobrancas filtro;
    filtro.fk_clifor = 100;
    // fk_clifor narrows the list to client 100's charge.
    std::unique_ptr<TKxDataSet> doCliente = TContratoManutencaoHandle::GetCobrancasMes(3, 2024, filtro);
    EXPECT_EQ(Coluna(doCliente.get(), QStringLiteral("PK_CONTRATOITEMCOBRANCA")), QStringList{QStringLiteral("1")});
    // Deletes by key, so only rows 3 and 4 stay.
    TContratoManutencaoHandle::ExcluiCobrancas({1, 2});
    EXPECT_EQ(Texto("SELECT PK_CONTRATOITEMCOBRANCA FROM CONTRATOITEMCOBRANCA ORDER BY 1"), "3|4");
}

TEST_F(ContratoResumoTest, LicenceFilterNamesEveryContractHoldingTheLicence)
{
    const qint64 a = NovoContrato(100, QStringLiteral("A"));
    const qint64 b = NovoContrato(101, QStringLiteral("B"));
    NovoContrato(101, QStringLiteral("C"));
    // The doubled quote stores L'1. Contracts A and B hold that licence, and C does not.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET LICENCA = 'L''1' WHERE FK_CONTRATO IN (%1, %2)").arg(a).arg(b)});
    QString filtro;
    // The filter text names each contract holding the licence, joined by "or"; the caller passes
    // the quote unescaped.
    TContratoManutencaoHandle::FiltroLicenca(QStringLiteral("L'1"), filtro);
    EXPECT_EQ(filtro, QStringLiteral("pk_contrato = %1 or pk_contrato = %2").arg(a).arg(b));
    QString nenhum;
    TContratoManutencaoHandle::FiltroLicenca(QStringLiteral("NENHUMA"), nenhum);
    // When no contract holds the licence, the filter stays empty.
    EXPECT_EQ(nenhum, QString());
}

TEST_F(ContratoResumoTest, SearchBindsTheLicenceNumberAndTakesStatusesAsIntegers)
{
    const qint64 a = NovoContrato(100, QStringLiteral("A"));
    const qint64 b = NovoContrato(101, QStringLiteral("B"));
    // B gets status 3. A keeps the status NovoContrato gives it, which the status cases show is
    // neither 3 nor 8.
    Status(b, 3);
    // Registration 1 is stored as the text X' OR '1'='1 and registration 2 as R2; both are linked
    // to A's item.
    m_db.Execute({"INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO) VALUES (1, 'S1')",
                  "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (1, 1, 'X'' OR ''1''=''1', 2)",
                  "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (2, 1, 'R2', 2)",
                  QStringLiteral("INSERT INTO CONTRATOITEMPRODLTREGISTRO (PK_CONTRATOITEMPRODLTREGISTRO, FK_CONTRATOITEM, "
                                 "FK_PRODUTOLOTEREGISTRO) VALUES (1, %1, 1)")
                      .arg(Item(a)),
                  QStringLiteral("INSERT INTO CONTRATOITEMPRODLTREGISTRO (PK_CONTRATOITEMPRODLTREGISTRO, FK_CONTRATOITEM, "
                                 "FK_PRODUTOLOTEREGISTRO) VALUES (2, %1, 2)")
                      .arg(Item(a))});
    // Opens the query GetSQLPesquisa builds and joins its PK_CONTRATO values with commas, in the
    // order returned.
    const auto codigos = [](const TSqlComando& comando) {
        std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
        dados->Open();
        QStringList chaves;
        for (dados->First(); !dados->Eof(); dados->Next())
            chaves << dados->FieldByName(QStringLiteral("PK_CONTRATO"))->AsString();
        return chaves.join(QLatin1Char(','));
    };
    const QString sa = QString::number(a), sb = QString::number(b);
    struct TCaso {
        const char* nome;
        qint64 cliente;
        QString registro;
        QVector<int> status;
        QString esperado;
    };
    // A zero client, an empty licence or an empty status list applies no filter. The licence is
    // trimmed and matched as a value, so quote-laden text finds only a registration stored with
    // exactly that text.
    const QVector<TCaso> casos = {
        {"no filter, by client name", 0, QString(), {}, sb + QLatin1Char(',') + sa},
        {"client", 101, QString(), {}, sb},
        {"licence with quotes is a value, not SQL", 0, QStringLiteral("X' OR '1'='1"), {}, sa},
        {"licence typed with blanks around", 0, QStringLiteral("  R2 "), {}, sa},
        {"unknown licence", 0, QStringLiteral("' OR 1=1 --"), {}, QString()},
        {"status list", 0, QString(), {3, 8}, sb},
        {"status list and licence", 0, QStringLiteral("R2"), {3}, QString()},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(codigos(TContratoManutencaoFacade::GetSQLPesquisa(caso.cliente, caso.registro, caso.status)),
                  caso.esperado);
    }
    // The first ';' section of the status columns lists statuses 1 to 8.
    EXPECT_EQ(TContratoManutencaoFacade::GetColunasStatus().section(QLatin1Char(';'), 0, 0),
              QStringLiteral("1,2,3,4,5,6,7,8"));
}

TEST_F(ContratoResumoTest, OpeningChargeIsAppendedOnceOneChargePeriodBeforeTheStart)
{
    // A contract starting on 15/03/2024.
    const qint64 chave = NovoContrato(100, QStringLiteral("A"), D("15/03/2024"));
    TContrato contrato;
    ASSERT_TRUE(contrato.LoadByPk(chave));
    TContratoItem* item = contrato.GetItems();
    // One monthly period before the start: 15/02/2024.
    EXPECT_EQ(TContratoManutencaoHandle::DataCobrancaInicial(item), D("15/02/2024"));
    // The first call appends the opening charge. After saving and reloading, the second call finds
    // that charge and appends nothing.
    EXPECT_TRUE(TContratoManutencaoHandle::IncluiCobrancaInicial(item));
    Grava(contrato);
    ASSERT_TRUE(contrato.LoadByPk(chave));
    EXPECT_FALSE(TContratoManutencaoHandle::IncluiCobrancaInicial(contrato.GetItems()));
    Grava(contrato);
    // A single row, with value 0.00 and active.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATACOBRANCA, VALORCOBRADO, ATIVO FROM CONTRATOITEMCOBRANCA")),
              QStringLiteral("2024-02-15 0.00 1"));
}

TEST_F(ContratoResumoTest, RenumberingTakesTheLastChargeByDateNotByKey)
{
    const qint64 um = Item(NovoContrato(100, QStringLiteral("A")));
    const qint64 dois = Item(NovoContrato(101, QStringLiteral("B")));
    const qint64 tres = Item(NovoContrato(101, QStringLiteral("C")));
    // Builds an active charge row with the given parcel number and date.
    const auto cobranca = [](int chave, qint64 item, int parcela, const char* data) {
        return QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, NUMEROPARCELA, "
                              "DATACOBRANCA, ATIVO) VALUES (%1, %2, %3, '%4', '1')")
            .arg(chave)
            .arg(item)
            .arg(parcela)
            .arg(QLatin1String(data));
    };
    // For item A, the latest date (04-10) has key 1 and parcel 0, so picking by key would choose
    // the wrong row.
    m_db.Execute({
        // The newest charge has the lowest key.
        cobranca(1, um, 0, "2024-04-10"),
        cobranca(2, um, 1, "2024-02-10"),
        cobranca(3, um, 2, "2024-03-10"),
        cobranca(4, dois, 0, "2024-02-10"),  // a lone row
        cobranca(5, tres, 0, "2024-01-10"),  // numbered already
        cobranca(6, tres, 4, "2024-02-10"),
    });
    // Two rows change. A's 04-10 charge becomes parcel 3, one above A's highest parcel of 2, and
    // B's lone charge goes from 0 to 1. C's latest charge already has parcel 4, so its parcel-0
    // January row stays as it is.
    EXPECT_EQ(TContratoManutencaoHandle::RenumeraUltimasCobrancas(), 2);
    EXPECT_EQ(Texto("SELECT PK_CONTRATOITEMCOBRANCA, NUMEROPARCELA FROM CONTRATOITEMCOBRANCA "
                    "ORDER BY PK_CONTRATOITEMCOBRANCA"),
              QStringLiteral("1 3|2 1|3 2|4 1|5 0|6 4"));
}

TEST_F(ContratoResumoTest, LastBillingValueLessDiscountAndAppropriationOfTheBilledItem)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("A"));
    const qint64 item = Item(chave);
    // A 10 % discount and two charges, of which the later one by date is 100.10.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET PERCENTUALDESCONTO = 10 WHERE PK_CONTRATOITEM = %1").arg(item),
                  QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, "
                                 "NUMEROPARCELA, DATACOBRANCA, VALORCOBRADO, ATIVO) VALUES (1, %1, 1, '2024-02-10', "
                                 "80, '1')")
                      .arg(item),
                  QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, "
                                 "NUMEROPARCELA, DATACOBRANCA, VALORCOBRADO, ATIVO) VALUES (2, %1, 2, '2024-03-10', "
                                 "100.10, '1')")
                      .arg(item)});
    TContrato contrato;
    ASSERT_TRUE(contrato.LoadByPk(chave));
    // The later charge less the discount: 100.10 × 0.9 = 90.09. February's 80 is not used.
    EXPECT_EQ(TContratoManutencaoHandle::ValorUltimaCobranca(&contrato).ToString(), QStringLiteral("90.09"));

    // With false, the key is a note's. Note 10 does not exist yet, so the result is 0.
    EXPECT_EQ(TContratoManutencaoHandle::ApropriacaoFinanceira(10, false), 0);
    Nota(10, 100, item, "2024-03-05", 1, 7);
    // Note 10 bills the item, whose appropriation is now 7.
    EXPECT_EQ(TContratoManutencaoHandle::ApropriacaoFinanceira(10, false), 7);
    // With true, the key is a contract's; an unknown contract gives 0.
    EXPECT_EQ(TContratoManutencaoHandle::ApropriacaoFinanceira(chave, true), 7);
    EXPECT_EQ(TContratoManutencaoHandle::ApropriacaoFinanceira(chave + 1000, true), 0);

    // The notes linked to the item: note 10 alone.
    std::unique_ptr<TKxDataSet> notas = TContratoManutencaoHandle::GetNotasGeradasItem(item);
    EXPECT_EQ(notas->RecordCount(), 1);
}

} // namespace
} // namespace contratostest
