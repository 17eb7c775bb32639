// The complements register: a profile and its links saved together and then
// chosen for documents, the link kinds as the screen shows them, and the
// formula look-ups restricted by the operation's fiscal automation.
#include "documentos_fixture.h"

#include "kxdataset.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementofacade.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotacomplementolink.h"

namespace pedidonotacomplementofacade_test {
namespace {

class ComplementoFacadeTest : public DocumentosTest {
protected:
    // Only the profiles the tests make: the one a new database ships goes.
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({QStringLiteral("DELETE FROM PEDIDONOTACOMPLEMENTOLINK"),
                      QStringLiteral("DELETE FROM PEDIDONOTACOMPLEMENTO")});
    }

    // A new profile with links of kinds 1, 11 (product P1 of client 100),
    // 13 (contract type 4) and 14 (municipality 9), all of company 1.
    static void NovoPerfil(TPedidoNotaComplemento& perfil)
    {
        perfil.LoadByPk(-1);
        perfil.Append();
        perfil.SetFieldAsString(TPedidoNotaComplemento::descricao, QStringLiteral("PADRAO VENDAS"));
        perfil.SetFieldAsString(TPedidoNotaComplemento::desdobramentoIpi, QStringLiteral("1"));
        perfil.SetFieldAsString(TPedidoNotaComplemento::ativo, QStringLiteral("1"));
        perfil.SetFieldAsInteger(TPedidoNotaComplemento::fk_condPagto, 1);
        perfil.Post();
        TPedidoNotaComplementoLink* links = perfil.GetPedidoNotaComplementoLink();
        const struct {
            int Tipo;
            int Id;
            const char* Produto;
            int ContratoTipo;
            int Municipio;
        } linhas[] = {{1, 1, nullptr, 0, 0}, {11, 100, "P1", 0, 0}, {13, 1, nullptr, 4, 0}, {14, 1, nullptr, 0, 9}};
        for (const auto& linha : linhas) {
            links->Append();
            links->SetFieldAsInteger(TPedidoNotaComplementoLink::tipoLink, linha.Tipo);
            links->SetFieldAsInteger(TPedidoNotaComplementoLink::idLink, linha.Id);
            if (linha.Produto)
                links->SetFieldAsString(TPedidoNotaComplementoLink::fk_produto, QString::fromLatin1(linha.Produto));
            if (linha.ContratoTipo)
                links->SetFieldAsInteger(TPedidoNotaComplementoLink::fk_contratotipo, linha.ContratoTipo);
            if (linha.Municipio)
                links->SetFieldAsInteger(TPedidoNotaComplementoLink::fk_municipio, linha.Municipio);
            links->Post();
        }
    }

    static void Grava(TPedidoNotaComplemento& perfil)
    {
        TKxTransacao transacao;
        perfil.ApplyUpdates(0);
        transacao.Commit();
    }

    qint64 Valor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    qint64 Escolhido(qint64 cliente, const QString& produto, int contratoTipo, int municipio)
    {
        return TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(1, cliente, QStringLiteral("SAIDA"), produto,
                                                                     contratoTipo, municipio)
            ->PKValue()
            .toLongLong();
    }
};

TEST_F(ComplementoFacadeTest, ProfileAndLinksAreSavedTogetherAndChosenForDocuments)
{
    // A link refused by the database leaves no profile behind.
    m_db.Execute({"CREATE TRIGGER T_FALHA_LINK FOR PEDIDONOTACOMPLEMENTOLINK BEFORE INSERT AS BEGIN "
                  "IF (NEW.TIPOLINK = 14) THEN EXCEPTION KX_ERRO 'falha injetada'; END"});
    {
        TPedidoNotaComplemento perfil;
        NovoPerfil(perfil);
        EXPECT_TRUE(MensagemDe([&] { Grava(perfil); }).contains(QStringLiteral("falha injetada")));
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMPLEMENTO")), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMPLEMENTOLINK")), 0);
    m_db.Execute({"DROP TRIGGER T_FALHA_LINK"});

    TPedidoNotaComplemento perfil;
    NovoPerfil(perfil);
    Grava(perfil);
    const qint64 chave = perfil.PKValue().toLongLong();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMPLEMENTOLINK WHERE FK_PEDIDONOTACOMPLEMENTO = %1")
                        .arg(chave)),
              4);

    const struct {
        const char* Nome;
        qint64 Cliente;
        const char* Produto;
        int ContratoTipo;
        int Municipio;
    } casos[] = {
        {"client's product", 100, "P1", 0, 0},
        {"company for any client", 555, "", 0, 0},
        {"contract type", 555, "", 4, 0},
        {"municipality", 555, "", 0, 9},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Escolhido(caso.Cliente, QString::fromLatin1(caso.Produto), caso.ContratoTipo, caso.Municipio), chave);
    }

    // The search lists it.
    auto pesquisa = TPedidoNotaComplementoFacade::SqlPesquisa().CriaQuery();
    pesquisa->Open();
    EXPECT_EQ(pesquisa->RecordCount(), 1);
}

TEST_F(ComplementoFacadeTest, LinkKindsAsTheScreenOffersAndListsThem)
{
    const QStringList itens = TPedidoNotaComplementoFacade::ItensTipoLink();
    ASSERT_EQ(itens.size(), 14);
    const struct {
        int Tipo;
        const char* Item;
        const char* Grade;
    } casos[] = {
        {1, "Empresa / Saida", "Empresa Saida"},
        {6, "Cliente / Serviço", "Cliente Servico"},
        {10, "Empresa / Saida / Serviço", "Empresa Saida Serviço"},
        {12, "Cliente / Saida / Serviço", "Cliente Saida Serviço"},
        {13, "Empresa / Tipo Contrato", "13"},
        {14, "Empresa / Municipio Cliente", "14"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Tipo);
        EXPECT_EQ(itens.at(caso.Tipo - 1), QString::fromUtf8(caso.Item));
        EXPECT_EQ(TPedidoNotaComplementoFacade::TipoDoItem(QString::fromUtf8(caso.Item)), caso.Tipo);
        EXPECT_EQ(TPedidoNotaComplementoFacade::TextoGradeTipoLink(caso.Tipo), QString::fromUtf8(caso.Grade));
    }
    EXPECT_EQ(TPedidoNotaComplementoFacade::TipoDoItem(QStringLiteral("Outro")), 0);
}

TEST_F(ComplementoFacadeTest, FormulaLookUpIsRestrictedOnlyUnderTheOperationsFiscalAutomation)
{
    const struct {
        const char* Automacao;
        bool PessoaFisica;
        const char* Condicao;
    } casos[] = {
        {"1", false, "pk_macro in (Select fk_macroPj from autofiscalpadrao where fk_operNota = 1)"},
        {"1", true, "pk_macro in (Select fk_macroPf from autofiscalpadrao where fk_operNota = 1)"},
        {"0", false, ""},
        {"NULL", true, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Automacao);
        const QString valor = QString::fromLatin1(caso.Automacao);
        m_db.Execute({QStringLiteral("UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = %1 WHERE PK_OPERNOTA = 1")
                          .arg(valor == QLatin1String("NULL") ? valor : QLatin1Char('\'') + valor + QLatin1Char('\''))});
        EXPECT_EQ(TPedidoNotaComplementoFacade::CondicaoFormula(1, caso.PessoaFisica), QString::fromLatin1(caso.Condicao));
    }
    EXPECT_EQ(TPedidoNotaComplementoFacade::CondicaoFormula(0, false), QString());
    EXPECT_EQ(TPedidoNotaComplementoFacade::CondicaoFormula(999, false), QString());
}

} // namespace
} // namespace pedidonotacomplementofacade_test
