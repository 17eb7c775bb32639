// The company and payment condition a document shares: lent by the document
// it was built from, for as long as the borrower needs them, and read once per
// transaction by the saves, anew in the next one.
#include "documentos_fixture.h"

#include "condpagto.h"
#include "opernota.h"

#include <QSet>

#include <memory>

namespace {

class RelacionadosGravacaoTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, TIPOPESSOA) "
            "SELECT 2, 'FILIAL', FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, TIPOPESSOA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (6, 'TRINTA DIAS')",
        });
        m_anterior = TPedidoNota::Hooks.CalculaComissoes;
        // What each document sees while it is written: the hook runs before its rows go.
        TPedidoNota::Hooks.CalculaComissoes = [this](TPedidoNota* documento) {
            if (!GetDefaultConnection()->InTransaction())
                return;
            TEmpresa* empresa = documento->GetEmpresa();
            TCondPagto* condicao = documento->GetCondPagto();
            m_vistos.push_back({empresa, empresa ? empresa->GetFieldAsString(TEmpresa::NomeEmpresa) : QString(),
                                condicao, condicao ? condicao->GetFieldAsString(TCondPagto::descricao) : QString()});
        };
    }
    void TearDown() override { TPedidoNota::Hooks.CalculaComissoes = m_anterior; }

    struct TVisto {
        TEmpresa* Empresa;
        QString NomeEmpresa;
        TCondPagto* Condicao;
        QString Condicao_;
    };

    // A saved document of the company, whose key comes back.
    QVariant Documento(int empresa)
    {
        TPedidoNota documento;
        NovoCabecalho(documento);
        documento.SetFieldAsInteger(TPedidoNota::fk_empresa, empresa);
        NovoItem(documento, "P-1", "1", "10");
        Salva(documento);
        return documento.PKValue();
    }

    // Edited and posted, to be written by the caller's transaction.
    static void Altera(TPedidoNota& documento, const char* observacao)
    {
        documento.Edit();
        documento.SetFieldAsString(TPedidoNota::motivoCancelamento, QString::fromLatin1(observacao));
        documento.Post();
    }

    std::vector<TVisto> m_vistos;
    decltype(TPedidoNota::Hooks.CalculaComissoes) m_anterior;
};

} // namespace

TEST_F(RelacionadosGravacaoTest, ABorrowerKeepsWhatItBorrowedAfterTheLenderMovesOnOrGoes)
{
    const QVariant chave = Documento(1);
    auto origem = std::make_unique<TPedidoNota>();
    ASSERT_TRUE(origem->LoadByPk(chave));
    TEmpresa* empresa = origem->GetEmpresa();
    TCondPagto* condicao = origem->GetCondPagto();
    ASSERT_TRUE(empresa && condicao);

    TPedidoNota nota;
    NovoCabecalho(nota);
    nota.UsaRelacionadosDe(*origem);
    EXPECT_EQ(nota.GetEmpresa(), empresa);
    EXPECT_EQ(nota.GetCondPagto(), condicao);

    // The lender moves to a document of another condition and company: it
    // reads objects of its own, and the borrower's keep their rows.
    TPedidoNota outro;
    NovoCabecalho(outro, 1, 6);
    outro.SetFieldAsInteger(TPedidoNota::fk_empresa, 2);
    NovoItem(outro, "P-1", "1", "10");
    Salva(outro);
    ASSERT_TRUE(origem->LoadByPk(outro.PKValue()));
    EXPECT_EQ(origem->GetCondPagto()->GetFieldAsString(TCondPagto::descricao), QStringLiteral("TRINTA DIAS"));
    EXPECT_EQ(origem->GetEmpresa()->GetFieldAsString(TEmpresa::NomeEmpresa), QStringLiteral("FILIAL"));
    EXPECT_EQ(nota.GetCondPagto(), condicao);
    EXPECT_EQ(condicao->GetFieldAsString(TCondPagto::descricao), QStringLiteral("A VISTA"));
    EXPECT_EQ(nota.GetEmpresa(), empresa);
    EXPECT_TRUE(TBusiness::SameKey(empresa->PKValue(), 1));

    // The lender gone: what was lent stays usable.
    origem.reset();
    ASSERT_EQ(nota.GetCondPagto(), condicao);
    EXPECT_EQ(condicao->GetFieldAsString(TCondPagto::descricao), QStringLiteral("A VISTA"));
    ASSERT_EQ(nota.GetEmpresa(), empresa);
    EXPECT_TRUE(TBusiness::SameKey(empresa->PKValue(), 1));

    // Another key on the borrower: it reads its own, lent nothing.
    nota.SetFieldAsInteger(TPedidoNota::fk_condPagto, 6);
    ASSERT_NE(nota.GetCondPagto(), nullptr);
    EXPECT_EQ(nota.GetCondPagto()->GetFieldAsString(TCondPagto::descricao), QStringLiteral("TRINTA DIAS"));
    EXPECT_EQ(nota.GetCondPagto()->parent(), &nota);
}

TEST_F(RelacionadosGravacaoTest, TheSavesOfOneTransactionReadTheRegistersOnceThereAndAnewInTheNext)
{
    TPedidoNota primeiro;
    TPedidoNota segundo;
    TPedidoNota filial;
    ASSERT_TRUE(primeiro.LoadByPk(Documento(1)));
    ASSERT_TRUE(segundo.LoadByPk(Documento(1)));
    ASSERT_TRUE(filial.LoadByPk(Documento(2)));
    TEmpresa* daAbertura = primeiro.GetEmpresa();
    ASSERT_NE(daAbertura, nullptr);

    // Changed by another workstation after the documents were read.
    m_db.Execute({"UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'MATRIZ NOVA' WHERE PK_EMPRESAS = 1",
                  "UPDATE FATCONDPAGTO SET DESCRICAO = 'A VISTA NOVA' WHERE PK_CONDPAGTO = 1"});
    Altera(primeiro, "um");
    Altera(segundo, "dois");
    Altera(filial, "tres");
    m_vistos.clear();
    {
        TKxTransacao transacao;
        for (TPedidoNota* documento : {&primeiro, &segundo, &filial})
            documento->ApplyUpdates(0);
        transacao.Commit();
    }
    ASSERT_FALSE(m_vistos.empty());
    TEmpresa* matriz = nullptr;
    TEmpresa* daFilial = nullptr;
    TCondPagto* condicao = m_vistos.front().Condicao;
    for (const TVisto& visto : m_vistos) {
        TEmpresa*& esperada = visto.NomeEmpresa == QLatin1String("FILIAL") ? daFilial : matriz;
        if (!esperada)
            esperada = visto.Empresa;
        EXPECT_EQ(visto.Empresa, esperada);
        EXPECT_EQ(visto.Condicao, condicao);
        EXPECT_EQ(visto.Condicao_, QStringLiteral("A VISTA NOVA"));
    }
    ASSERT_TRUE(matriz && daFilial);
    EXPECT_NE(matriz, daFilial);
    // The saves read the rows as they were when the transaction ran.
    EXPECT_EQ(matriz->GetFieldAsString(TEmpresa::NomeEmpresa), QStringLiteral("MATRIZ NOVA"));
    // Out of the save the document keeps the object it had.
    EXPECT_EQ(primeiro.GetEmpresa(), daAbertura);

    // The next transaction reads them again, also after one that rolled back.
    m_db.Execute({"UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'MATRIZ DE NOVO' WHERE PK_EMPRESAS = 1"});
    Altera(primeiro, "cinco");
    {
        TKxTransacao desfeita;
        primeiro.ApplyUpdates(0);
    }
    m_db.Execute({"UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'MATRIZ FINAL' WHERE PK_EMPRESAS = 1"});
    m_vistos.clear();
    {
        TKxTransacao transacao;
        primeiro.ApplyUpdates(0);
        transacao.Commit();
    }
    ASSERT_FALSE(m_vistos.empty());
    for (const TVisto& visto : m_vistos)
        EXPECT_EQ(visto.NomeEmpresa, QStringLiteral("MATRIZ FINAL"));
}

TEST_F(RelacionadosGravacaoTest, TheOperationIsLentUntilTheSaveWhichReadsItOncePerTransaction)
{
    auto origem = std::make_unique<TPedidoNota>();
    ASSERT_TRUE(origem->LoadByPk(Documento(1)));
    TOperNota* operacao = origem->GetOperNota();
    ASSERT_TRUE(operacao && !operacao->IsEmpty());

    TPedidoNota nota;
    NovoCabecalho(nota);
    nota.UsaRelacionadosDe(*origem);
    EXPECT_EQ(nota.GetOperNota(), operacao);
    // Another key: an object of its own with that row; back to the lent one
    // while the keys agree again.
    nota.SetFieldAsInteger(TPedidoNota::fk_operNota, 2);
    ASSERT_NE(nota.GetOperNota(), nullptr);
    EXPECT_NE(nota.GetOperNota(), operacao);
    EXPECT_TRUE(TBusiness::SameKey(nota.GetOperNota()->PKValue(), 2));
    nota.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    EXPECT_EQ(nota.GetOperNota(), operacao);
    // The lender gone: the borrower reads its own.
    origem.reset();
    ASSERT_NE(nota.GetOperNota(), nullptr);
    EXPECT_TRUE(TBusiness::SameKey(nota.GetOperNota()->PKValue(), 1));
    EXPECT_EQ(nota.GetOperNota()->GetFieldAsString(TOperNota::descricao), QStringLiteral("VENDA"));

    // Changed by another workstation: the saves of one transaction read it
    // there, once for all of them.
    NovoItem(nota, "P-1", "1", "10");
    nota.Post();
    TPedidoNota segundo;
    NovoCabecalho(segundo);
    NovoItem(segundo, "P-1", "2", "10");
    segundo.Post();
    m_db.Execute({"UPDATE FATOPERNOTA SET DESCRICAO = 'VENDA NOVA' WHERE PK_OPERNOTA = 1"});
    QStringList vistas;
    QSet<TOperNota*> objetos;
    TPedidoNota::Hooks.CalculaComissoes = [&](TPedidoNota* documento) {
        if (!GetDefaultConnection()->InTransaction())
            return;
        TOperNota* lida = documento->GetOperNota();
        ASSERT_NE(lida, nullptr);
        vistas << lida->GetFieldAsString(TOperNota::descricao);
        objetos.insert(lida);
    };
    {
        TKxTransacao transacao;
        nota.ApplyUpdates(0);
        segundo.ApplyUpdates(0);
        transacao.Commit();
    }
    ASSERT_FALSE(vistas.isEmpty());
    for (const QString& vista : vistas)
        EXPECT_EQ(vista, QStringLiteral("VENDA NOVA"));
    EXPECT_EQ(objetos.size(), 1);
}
