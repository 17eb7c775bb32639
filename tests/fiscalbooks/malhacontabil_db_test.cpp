// The mesh file: four table files carry every mesh with its appropriation
// rows, entry lines and formulas to another database, in one transaction.
#include "malhacontabilfacade.h"
#include "malhacontabilhandle.h"

#include "kxconnection.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The rows both databases share (appropriations and a document type) are in
// each; the meshes and formulas only in the source.
const QStringList kComuns = {
    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'REC', 'RECEITAS', 'C')",
};

// Mesh 1 "A" (inactive) with row 11 (lines 101, 102); mesh 2 "B" with row 21
// (line 201); row 31 of a mesh 3 that is removed before saving; fiscal row
// 41 of mesh 1; formulas 7 and 8.
const QStringList kOrigem = {
    "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, DESCRICAO, FORMULA) VALUES (7, 'Nominal', '@:Nominal')",
    "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, DESCRICAO, FORMULA) VALUES (8, 'Juros', '@:Juros')",
    "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'A', '0')",
    "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (2, 'B', '0')",
    "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
    "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (21, 2, 20)",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR, HISTORICO) VALUES (101, 11, '0', 'D', 1, 7, 'DOC @DOCTO')",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR) VALUES (102, 11, '1', 'C', 4, 8)",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR) VALUES (201, 21, '0', 'C', 3, 7)",
    "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, MACROATIVA) VALUES ('VENDA', 'VENDA', '1')",
    "INSERT INTO FINMALHAOPEFISICA (PK_MALHAOPEFISICA, FK_MALHACONTABIL, FK_OPERFISICA) VALUES (41, 1, 'VENDA')",
};

using TLinhas = QVector<kxsql::TRow>;

class MalhaArquivoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TKxTestDatabase::WorkDir() + QStringLiteral("/malha-") +
                QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(m_dir);
        m_arquivo = m_dir + QStringLiteral("/MalhaContabil.mct");
    }
    void TearDown() override { QDir(m_dir).removeRecursively(); }

    // Writes the file from a source database, which is then left.
    void SalvaOrigem(const QStringList& extras = {})
    {
        TKxTestDatabase origem;
        origem.Execute(kComuns + kOrigem + extras);
        TKxScriptedMessageSink mensagens;
        TMalhaContabilFacade::SalvarMalha(m_arquivo);
        ASSERT_EQ(mensagens.Count(), 1);
        EXPECT_EQ(mensagens.Last().Caption, QStringLiteral("Lista de Apropriações Financeiras"));
        EXPECT_TRUE(mensagens.Last().Text.endsWith(QStringLiteral("MalhaContabil.mct com a Malha Contábil foi salvo corretamente!")));
    }

    static TLinhas Linhas(TKxTestDatabase& db, const char* sql)
    {
        return kxsql::Select(db.Connection(), QString::fromLatin1(sql));
    }

    static int Conta(TKxTestDatabase& db, const char* tabela)
    {
        return kxsql::Select(db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela))
            .first()
            .first()
            .toInt();
    }

    // Loading must fail and leave the four tables as they were.
    static void CarregaFalhaSemGravar(TKxTestDatabase& db, const QString& arquivo)
    {
        const char* tabelas[] = {"FINMALHACONTABIL", "FINMALHAAPROP", "FINMALHACONFIGAPROP", "FINMALHAFORMULAVALOR"};
        QVector<int> antes;
        for (const char* t : tabelas)
            antes << Conta(db, t);
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(TMalhaContabilFacade::AbrirMalha(arquivo), EKxError);
        EXPECT_EQ(mensagens.Count(), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Conta(db, tabelas[i]), antes[i]) << tabelas[i];
    }

    QString m_dir;
    QString m_arquivo;
};

TEST_F(MalhaArquivoTest, NomesDosQuatroArquivos)
{
    struct Caso {
        const char* escolhido;
        const char* esperado;
    };
    for (const Caso& caso : {Caso{"/a/MalhaContabil.mct", "/a/MalhaContabil.mc1"}, Caso{"/a/Malha", "/a/Malha.mc1"},
                             Caso{"/a.b/Malha", "/a.b/Malha.mc1"}, Caso{"/a/x.y.txt", "/a/x.y.mc1"}})
        EXPECT_EQ(TMalhaContabilHandle::NomeArquivo(QString::fromLatin1(caso.escolhido), QStringLiteral(".mc1")),
                  QString::fromLatin1(caso.esperado));
}

TEST_F(MalhaArquivoTest, CarregarCriaMalhasNovasComSuasLinhas)
{
    // Row 31 belongs to a mesh that is not in the file.
    SalvaOrigem({"INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (3, 'C', '1')",
                 "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (31, 3, 10)",
                 "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO) VALUES (301, 31, '0')"});
    {
        // Mesh 3 is dropped from the mesh file only: its row stays in ".mc1".
        TKxClientDataSet arquivo;
        TMalhaContabilHandle::LeArquivo(&arquivo, m_arquivo);
        ASSERT_TRUE(arquivo.Locate(QStringLiteral("PK_MALHACONTABIL"), 3));
        arquivo.Delete();
        arquivo.MergeChangeLog();
        TKxDataPacket::SaveToFile(&arquivo, m_arquivo);
    }

    TKxTestDatabase destino;
    destino.Execute(kComuns);
    {
        TKxScriptedMessageSink mensagens;
        TMalhaContabilFacade::AbrirMalha(m_arquivo);
        ASSERT_EQ(mensagens.Count(), 1);
        EXPECT_TRUE(mensagens.Last().Text.endsWith(QStringLiteral("com a Malha Contábil foi carregado corretamente!")));
    }
    const TLinhas malhas = Linhas(destino, "SELECT PK_MALHACONTABIL, DESCRICAO, ATIVA FROM FINMALHACONTABIL "
                                           "ORDER BY PK_MALHACONTABIL");
    ASSERT_EQ(malhas.size(), 2);
    EXPECT_EQ(malhas[0][1].toString(), QStringLiteral("A"));
    EXPECT_EQ(malhas[0][2].toString(), QStringLiteral("0"));
    EXPECT_EQ(malhas[1][1].toString(), QStringLiteral("MalhaContabil"));
    EXPECT_EQ(malhas[1][2].toString(), QStringLiteral("1"));

    // Each line reached through the new keys of its mesh and row.
    const TLinhas caminho = Linhas(destino,
                                   "SELECT M.PK_MALHACONTABIL, A.FK_APROPFINAN, C.PROVISAO, C.TIPOLANCAMENTO, "
                                   "C.FK_FORMULAVALOR, C.HISTORICO FROM FINMALHACONTABIL M "
                                   "JOIN FINMALHAAPROP A ON A.FK_MALHACONTABIL = M.PK_MALHACONTABIL "
                                   "JOIN FINMALHACONFIGAPROP C ON C.FK_MALHAAPROP = A.PK_MALHAAPROP "
                                   "ORDER BY M.PK_MALHACONTABIL, C.PROVISAO");
    ASSERT_EQ(caminho.size(), 3);
    EXPECT_EQ(caminho[0][0], malhas[0][0]);
    EXPECT_EQ(caminho[0][1].toInt(), 10);
    EXPECT_EQ(caminho[0][4].toInt(), 7);
    EXPECT_EQ(caminho[0][5].toString(), QStringLiteral("DOC @DOCTO"));
    EXPECT_EQ(caminho[1][0], malhas[0][0]);
    EXPECT_EQ(caminho[1][3].toString(), QStringLiteral("C"));
    EXPECT_EQ(caminho[2][0], malhas[1][0]);
    EXPECT_EQ(caminho[2][1].toInt(), 20);

    EXPECT_EQ(Conta(destino, "FINMALHAAPROP"), 2);  // row 31 and its line left out
    EXPECT_EQ(Conta(destino, "FINMALHACONFIGAPROP"), 3);
    EXPECT_EQ(Conta(destino, "FINMALHAOPEFISICA"), 0);
    EXPECT_EQ(Linhas(destino, "SELECT LIST(PK_MALHAFORMULAVALOR) FROM (SELECT PK_MALHAFORMULAVALOR FROM "
                              "FINMALHAFORMULAVALOR ORDER BY 1)")
                  .first()
                  .first()
                  .toString(),
              QStringLiteral("7,8"));
}

TEST_F(MalhaArquivoTest, FormulaFeitaDepoisDeCarregarGanhaChaveLivre)
{
    SalvaOrigem();
    TKxTestDatabase destino;
    destino.Execute(kComuns);
    TKxScriptedMessageSink mensagens;
    TMalhaContabilFacade::AbrirMalha(m_arquivo);
    std::unique_ptr<TKxDataSet> formulas(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINMALHAFORMULAVALOR")));
    formulas->Open();
    formulas->Append();
    formulas->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(QStringLiteral("Nova"));
    formulas->FieldByName(QStringLiteral("FORMULA"))->SetValue(QStringLiteral("1"));
    formulas->Post();
    EXPECT_GT(formulas->FieldByName(QStringLiteral("PK_MALHAFORMULAVALOR"))->AsInteger(), 8);
    EXPECT_NO_THROW(formulas->ApplyChanges());
}

TEST_F(MalhaArquivoTest, CarregarNoBancoDeOrigemFalhaNasFormulasSemGravarNada)
{
    TKxTestDatabase origem;
    origem.Execute(kComuns + kOrigem);
    {
        TKxScriptedMessageSink mensagens;
        TMalhaContabilFacade::SalvarMalha(m_arquivo);
    }
    CarregaFalhaSemGravar(origem, m_arquivo);
}

TEST_F(MalhaArquivoTest, FalhaNumaLinhaNaoGravaNada)
{
    SalvaOrigem();
    // Formula 8 is missing from the target's file: line 102 then points to
    // no formula and the database refuses it, after formulas and meshes.
    {
        TKxClientDataSet formulas;
        TMalhaContabilHandle::LeArquivo(&formulas, TMalhaContabilHandle::NomeArquivo(m_arquivo, QStringLiteral(".mc3")));
        ASSERT_TRUE(formulas.Locate(QStringLiteral("PK_MALHAFORMULAVALOR"), 8));
        formulas.Delete();
        formulas.MergeChangeLog();
        TKxDataPacket::SaveToFile(&formulas, TMalhaContabilHandle::NomeArquivo(m_arquivo, QStringLiteral(".mc3")));
    }
    TKxTestDatabase destino;
    destino.Execute(kComuns);
    CarregaFalhaSemGravar(destino, m_arquivo);
}

TEST_F(MalhaArquivoTest, ArquivoAusenteNaoGravaNada)
{
    TKxTestDatabase destino;
    destino.Execute(kComuns);
    CarregaFalhaSemGravar(destino, m_dir + QStringLiteral("/nada.mct"));
}

}  // namespace
