// The profiles' numbers and the receivables' view of them: the file number
// is used up even when its caller fails, the our number follows the caller's
// transaction, and the macro grid lists only what the profiles type.
#include "bankfiles.h"
#include "estacoesservidor.h"
#include "fincnabdef.h"
#include "finpagfordef.h"
#include "gradedefinicoes.h"
#include "perfilcnabservico.h"
#include "perfilcnabservicobanco.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace perfis_db_test {

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        return erro.Message();
    }
    return QStringLiteral("<sem exceção>");
}

const char* const kPerfis[] = {
    "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
    "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
    "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, ARQ_SEQUENCIA, NOSSONUMERO_SEQUENCIA, "
    "CONCATFK_CLIFOR, FORCARDIGITOSANTANDER, VALIDARNNFINCREC) VALUES (1, 1, 'ITAU COBRANCA', 341, 10, 500, '1', '0', '1')",
    "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO) VALUES (2, 2, 'FILIAL BB', 1)",
    "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO) VALUES (3, 1, 'BRADESCO', 237)",
    "INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, ARQ_SEQUENCIA) "
    "VALUES (1, 1, 'PAGFOR', 237, 7)",
};

class PerfisDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList comandos;
        for (const char* sql : kPerfis)
            comandos << QString::fromUtf8(sql);
        m_db.Execute(comandos);
        RunTimeSession()->SetCompany(1);
    }

    TKxConnection* Db() const { return m_db.Connection(); }

    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(Db(), sql);
        return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().first());
    }

    TKxTestDatabase m_db;
};

TEST_F(PerfisDb, FileSequenceIsUsedUpEvenWhenTheCallerFails)
{
    auto cnab = TEntidadeCustom::Create<TFinCNABDef>();
    ASSERT_TRUE(cnab->Load(1));
    Db()->StartTransaction();
    EXPECT_EQ(cnab->ProximaSequenciaArquivo(), 11);
    Db()->Rollback();
    EXPECT_EQ(cnab->ProximaSequenciaArquivo(), 12);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT ARQ_SEQUENCIA FROM FINCNABDEF WHERE PK_CNABDEF = 1")), QStringLiteral("12"));
    EXPECT_EQ(cnab->DataSet()->FieldByName(QStringLiteral("ARQ_SEQUENCIA"))->AsInteger(), 12);

    auto pagfor = TEntidadeCustom::Create<TFinPagForDef>();
    ASSERT_TRUE(pagfor->Load(1));
    Db()->StartTransaction();
    EXPECT_EQ(pagfor->ProximaSequenciaArquivo(), 8);
    Db()->Rollback();
    EXPECT_EQ(pagfor->ProximaSequenciaArquivo(), 9);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT ARQ_SEQUENCIA FROM FINPAGFORDEF")), QStringLiteral("9"));
}

TEST_F(PerfisDb, OurNumberFollowsTheCallersTransaction)
{
    auto cnab = TEntidadeCustom::Create<TFinCNABDef>();
    ASSERT_TRUE(cnab->Load(1));
    Db()->StartTransaction();
    EXPECT_EQ(cnab->ProximoNossoNumero(), 501);
    EXPECT_EQ(cnab->ProximoNossoNumero(), 502);
    Db()->Rollback();
    Db()->StartTransaction();
    EXPECT_EQ(cnab->ProximoNossoNumero(), 501);
    Db()->Commit();
    EXPECT_EQ(cnab->ProximoNossoNumero(), 502);  // a transaction of its own
    EXPECT_EQ(TPerfilCnabServicoBanco().ProximoNossoNumero(nullptr, 1), 503);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NOSSONUMERO_SEQUENCIA FROM FINCNABDEF WHERE PK_CNABDEF = 1")),
              QStringLiteral("503"));
}

TEST_F(PerfisDb, ClosedEntityIsRefused)
{
    const QString esperado = QStringLiteral("-Deve ser utilizada com a query aberta e no registro correto!");
    auto cnab = TEntidadeCustom::Create<TFinCNABDef>();
    auto pagfor = TEntidadeCustom::Create<TFinPagForDef>();
    EXPECT_EQ(MensagemDe([&] { cnab->GetCaminhoArquivo(); }), esperado);
    EXPECT_EQ(MensagemDe([&] { cnab->ProximaSequenciaArquivo(); }), esperado);
    EXPECT_EQ(MensagemDe([&] { cnab->ProximoNossoNumero(); }), esperado);
    EXPECT_EQ(MensagemDe([&] { pagfor->ProximaSequenciaArquivo(); }), esperado);
    EXPECT_FALSE(cnab->Load(99));
    EXPECT_EQ(MensagemDe([&] { cnab->ProximoNossoNumero(); }), esperado);
    EXPECT_EQ(Coluna(QStringLiteral("SELECT SUM(NOSSONUMERO_SEQUENCIA) FROM FINCNABDEF")), QStringLiteral("500"));
}

TEST_F(PerfisDb, ReceivablesSeeTheCompanysProfilesThroughTheService)
{
    InstalaBankfiles();
    ASSERT_TRUE(TPerfilCnabServico::Instalado());
    TPerfilCnabServico& servico = TPerfilCnabServico::Instancia();
    m_db.Execute({QStringLiteral("UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('341', 'ITAU', 'ITAU')"),
                  QStringLiteral("INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
                                 "VALUES (10, '341', '1234', 'CENTRO')"),
                  QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, "
                                 "FK_AGENCIABANCARIA, NUMERO) VALUES (5, 1, 'C5', 10, '555')"),
                  QStringLiteral("INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, "
                                 "FK_CONTACORRENTE) VALUES (1, 1, 5)"),
                  QStringLiteral("INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, "
                                 "CODCONTAEXTERNO) VALUES (2, 1, 'D''ANGELO')")});

    const auto perfis = servico.PerfisDaEmpresa(nullptr, 1);
    ASSERT_EQ(perfis.size(), 2);
    EXPECT_EQ(perfis[0].Descricao, QStringLiteral("BRADESCO"));
    EXPECT_EQ(perfis[1].Chave, 1);
    EXPECT_EQ(perfis[1].NroBanco, 341);

    const auto dados = servico.Dados(nullptr, 1);
    ASSERT_TRUE(dados);
    EXPECT_TRUE(dados->ConcatFk_CliFor);
    EXPECT_FALSE(dados->ForcarDigitoSantander);
    EXPECT_TRUE(dados->ValidarNnFinCRec);
    EXPECT_EQ(dados->ArqSequencia, 10);
    EXPECT_EQ(dados->NossoNumeroSequencia, 500);
    EXPECT_FALSE(servico.Dados(nullptr, 99));

    const auto contas = servico.Contas(nullptr, 1);
    ASSERT_EQ(contas.size(), 2);
    EXPECT_EQ(contas[0].FK_ContaCorrente, 5);
    EXPECT_EQ(contas[1].CodContaExterno, QStringLiteral("D'ANGELO"));

    Db()->StartTransaction();
    EXPECT_EQ(servico.ProximoNossoNumero(nullptr, 1), 501);
    Db()->Rollback();
    EXPECT_EQ(MensagemDe([&] { servico.ProximoNossoNumero(nullptr, 99); }),
              QStringLiteral("-O perfil de recebimento eletrônico 99 não existe."));
}

TEST_F(PerfisDb, MacroGridListsWhatTheProfilesTypeAndKeepsValuesAcrossTypes)
{
    m_db.Execute({QStringLiteral("INSERT INTO ALLEDITIPO (PK_EDITIPO, DESCRICAO) VALUES (7, 'Outro')"),
                  QStringLiteral("INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, TAG) VALUES (7, '#CARTEIRA', 'I')"),
                  QStringLiteral("INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, TAG) VALUES (7, '#NOVA', 'IX')"),
                  QStringLiteral("INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, TAG) VALUES (7, '#TITULO', NULL)")});
    TGradeDefinicoes grade;
    grade.Monta(TGradeDefinicoes::MacrosDoTipo(Db(), 4));
    QStringList nomes;
    for (const auto& linha : grade.Linhas())
        nomes << linha.Macro;
    EXPECT_TRUE(nomes.contains(QStringLiteral("#EMPRESA_AGENCIA")));
    EXPECT_TRUE(nomes.contains(QStringLiteral("#CARTEIRA")));
    EXPECT_TRUE(nomes.contains(QStringLiteral("CODIGO_INSTRUCAO_PROTESTO")));
    EXPECT_FALSE(nomes.contains(QStringLiteral("#TITULO_VALOR")));
    QStringList ordenados = nomes;
    ordenados.sort();
    EXPECT_EQ(nomes, ordenados);

    grade.CarregaDefinicoes(QStringLiteral("#CARTEIRA=109\r\n#EMPRESA_AGENCIA=0123\r\n#carteira=x\r\n#SOBRA=1\r\n"));
    QString texto = grade.GetDefinicoes();
    EXPECT_TRUE(texto.contains(QStringLiteral("#CARTEIRA=109\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("#EMPRESA_AGENCIA=0123\r\n")));
    EXPECT_FALSE(texto.contains(QStringLiteral("#SOBRA")));

    // Another layout type: the value of the macro that remains stays.
    grade.TrocaMacros(TGradeDefinicoes::MacrosDoTipo(Db(), 7));
    EXPECT_EQ(grade.GetDefinicoes(), QStringLiteral("#CARTEIRA=109\r\n#NOVA=\r\n"));

    // No layout: no rows and nothing to store.
    grade.TrocaMacros(TGradeDefinicoes::MacrosDoTipo(Db(), 0));
    EXPECT_EQ(grade.Count(), 0);
    EXPECT_EQ(grade.GetDefinicoes(), QString());
}

// Two workstations take our numbers of one profile at once through the
// loopback server: the second waits for the first and never repeats it.
TEST(PerfisServidor, TwoWorkstationsTakeDistinctOurNumbers)
{
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("cnabnn"));
    estacoes.Executa({"INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, NOSSONUMERO_SEQUENCIA) "
                      "VALUES (1, 1, 'ITAU', 341, 41)"});
    TPerfilCnabServicoBanco servico;
    TKxConnection* primeira = estacoes.Primeira();
    TKxConnection* segunda = estacoes.Segunda();

    primeira->StartTransaction();
    const qint64 n1 = servico.ProximoNossoNumero(primeira, 1);
    std::atomic<bool> terminou{false};
    qint64 n2 = 0;
    QString erro;
    segunda->StartTransaction();
    std::thread outra([&] {
        try {
            n2 = servico.ProximoNossoNumero(segunda, 1);
            segunda->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
            segunda->Rollback();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the second workstation did not wait for the profile row";
    primeira->Commit();
    outra.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(n1, 42);
    EXPECT_EQ(n2, 43);
    EXPECT_EQ(estacoes.Coluna(QStringLiteral("SELECT NOSSONUMERO_SEQUENCIA FROM FINCNABDEF")), QStringLiteral("43"));
}

}  // namespace perfis_db_test
