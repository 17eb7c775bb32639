// Duplicata printing offscreen: the note range lists only its notes' titles,
// a cancelled printer dialog prints nothing, and the marked titles print on
// the company's layout one job per title, byte for byte.
#include "duplicatabufferhandle.h"
#include "frmemissaoduplicatannf.h"

#include "dcmetamanager.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "rawprinter.h"
#include "runtimesession.h"
#include "selecionaimpressaonota.h"
#include "testdatabase.h"
#include "xmllayoutprinterhandle.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace duplicatas_test {

QByteArray LeArquivo(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString DataDir()
{
    return QStringLiteral(KOVA_RECEIVABLES_SCREENS_TEST_DATA);
}

// A raw output that keeps each job's bytes.
struct TJobs : TRawOutput {
    QList<QByteArray>* jobs;
    bool Start(const QString&) override
    {
        jobs->append(QByteArray());
        return true;
    }
    qint64 Write(const char* data, qint64 size) override
    {
        jobs->last().append(data, size);
        return size;
    }
    bool Finish() override { return true; }
    void Cancel() override { jobs->removeLast(); }
};

class DuplicatasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'COMERCIO SAO JOAO LTDA', '1')",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (1, 'Digitada') "
            "MATCHING (PK_NOTASAIDASTATUS)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
            "MATCHING (PK_NOTASAIDASTATUS)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (5, 'Impressa') "
            "MATCHING (PK_NOTASAIDASTATUS)",
        });
        // Notes and their one title each: key = note number; 105 is not issued.
        for (int numero : {90, 100, 105, 110, 120, 121})
            Nota(numero, numero == 105 ? 1 : numero == 110 ? 5 : 2);
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) "
                                   "VALUES ('DUP_TESTE', 'Duplicata', 'NFS', :X)"),
                    {{QStringLiteral("X"), QString::fromUtf8(LeArquivo(DataDir() + "/duplicata.lpr"))}});
        kxsql::Exec(m_db.Connection(), QStringLiteral("INSERT INTO DATALOADERS (NOME, XML) VALUES ('DUPLICATA', :X)"),
                    {{QStringLiteral("X"), QString::fromUtf8(LeArquivo(DataDir() + "/duplicata.dgr"))}});
        m_db.Execute({"UPDATE FINPREFERENCIA SET LAYOUTMATRICDUPLICATA = 'DUP_TESTE'",
                      "UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = (SELECT MIN(PK_PREFERENCIA) FROM FINPREFERENCIA) "
                      "WHERE PK_EMPRESAS = 1"});
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override
    {
        KxSetModalRunner(m_runner);
        SetSelecionaImpressaoNotaHook({});
        TRawPrinter::SetOutputFactory({});
    }

    void Nota(int numero, int status)
    {
        const QVariantMap p{{"K", numero},
                            {"N", QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'))},
                            {"S", status},
                            {"V", QStringLiteral("%1.50").arg(numero * 10)}};
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
                    "VALUES (:K, 1, 100, :N, '4')",
                    p);
        kxsql::Exec(m_db.Connection(), "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (:K, :S)", p);
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                    "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, "
                    "DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA) VALUES (:K, 1, 100, :N || '/1', 'NOTA', 'R$', '1', "
                    "100, 1, 215, :K, '2026-03-02', '2026-04-02', '2026-04-02', CAST(:V AS NUMERIC(18,4)))",
                    p);
    }

    void Abre(TFrmEmissaoDuplicataNNF& w, const char* ini, const char* fim)
    {
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.CreateForm();
        w.show();
        w.NotaI->setText(QString::fromLatin1(ini));
        w.NotaF->setText(QString::fromLatin1(fim));
        w.Navega(2);
        ASSERT_EQ(w.Pages->currentWidget(), w.tsDados);
    }

    static QList<int> Chaves(TKxDataSet* ds)
    {
        QList<int> r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName("PK_DUP")->AsInteger();
        return r;
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

TEST_F(DuplicatasTest, ANoteRangeListsOnlyTheTitlesOfItsIssuedNotes)
{
    TFrmEmissaoDuplicataNNF w;
    Abre(w, "000100", "000120");
    EXPECT_EQ(Chaves(w.Handle()->DataSet()), (QList<int>{100, 110, 120}));
    TDuplicataBufferHandle h;
    h.Pesquisa(1, QString(), QString(), QDate(2026, 3, 2), QDate(2026, 3, 2));
    EXPECT_EQ(h.DataSet()->RecordCount(), 5) << "dates alone: every issued note's title";
}

TEST_F(DuplicatasTest, ACancelledPrinterDialogPrintsNothing)
{
    TSelecaoImpressaoNota pedido;
    SetSelecionaImpressaoNotaHook([&](TSelecaoImpressaoNota& s) {
        pedido = s;
        return false;
    });
    QList<QByteArray> jobs;
    TRawPrinter::SetOutputFactory([&](const QString&) {
        auto out = std::make_unique<TJobs>();
        out->jobs = &jobs;
        return out;
    });
    TFrmEmissaoDuplicataNNF w;
    Abre(w, "000100", "000120");
    w.BitBtn1Click();
    TKxScriptedMessageSink sink;
    w.BitBtn3->click();
    EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("-Impressão Cancelada")});
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(pedido.GroupName, "DUPLICATA");
    EXPECT_EQ(pedido.LayoutName, "Duplicata");
    EXPECT_EQ(pedido.IssueDate, GetDefaultConnection()->DATE());
}

TEST_F(DuplicatasTest, MarkedTitlesPrintOnePageEachOnTheChosenPrinter)
{
    SetSelecionaImpressaoNotaHook([](TSelecaoImpressaoNota& s) {
        s.LayoutKey = QStringLiteral("DUP_TESTE");
        s.PrinterName = QStringLiteral("Matricial2");
        s.PrinterKind = QString::fromUtf8("Padrão Epson");
        s.PrinterIndex = 1;
        return true;
    });
    QList<QByteArray> jobs;
    QStringList impressoras;
    TRawPrinter::SetOutputFactory([&](const QString& printer) {
        impressoras << printer;
        auto out = std::make_unique<TJobs>();
        out->jobs = &jobs;
        return out;
    });
    TFrmEmissaoDuplicataNNF w;
    Abre(w, "000100", "000120");
    TKxDataSet* ds = w.Handle()->DataSet();
    ASSERT_TRUE(ds->Locate("PK_DUP", 120));
    w.dbgDuplicatas->SetRowSelected(true);
    ASSERT_TRUE(ds->Locate("PK_DUP", 100));
    w.dbgDuplicatas->SetRowSelected(true);
    TKxScriptedMessageSink sink;
    w.BitBtn3->click();
    EXPECT_EQ(sink.Texts(), QStringList{"Duplicatas Impressas"});
    EXPECT_EQ(impressoras, (QStringList{"Matricial2", "Matricial2"}));
    ASSERT_EQ(jobs.size(), 2);
    const QByteArray impresso = jobs.join(QByteArray("\n=====\n"));
    const QByteArray esperado = LeArquivo(DataDir() + "/duplicatas.txt");
    if (impresso != esperado) {
        QFile saida(QDir(TKxTestDatabase::WorkDir()).filePath("duplicatas.obtido.txt"));
        if (saida.open(QIODevice::WriteOnly))
            saida.write(impresso);
    }
    EXPECT_EQ(impresso, esperado);
}

} // namespace duplicatas_test
