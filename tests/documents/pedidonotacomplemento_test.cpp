// Order/note complements: which one a document created by the program takes,
// and the objects that store them.
#include "documentos_fixture.h"

#include "kxdataset.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementodao.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotacomplementolink.h"

namespace pedidonotacomplemento_test {
namespace {

#define EXPECT_TEXTO(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

// Company 1, client 100, product P1, contract type 4, municipality 9.
struct TLink {
    int Complemento;
    int Tipo;
    int Id;
    const char* Produto;
    int ContratoTipo;
    int Municipio;
};

class ComplementoTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        QStringList sql;
        // Complements 1 to 9 are active; 99 is not.
        for (const int chave : {1, 2, 3, 4, 5, 6, 7, 8, 9, 99})
            sql << QStringLiteral("INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, DESDOBRAMENTOIPI, "
                                  "ATIVO, DESCRICAO) VALUES (%1, 'N', %2, 'C%1')")
                       .arg(chave)
                       .arg(chave == 99 ? 0 : 1);
        m_db.Execute(sql);
    }

    void Liga(const QVector<TLink>& links)
    {
        QStringList sql{QStringLiteral("DELETE FROM PEDIDONOTACOMPLEMENTOLINK")};
        int chave = 0;
        for (const TLink& link : links)
            sql << QStringLiteral("INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, "
                                  "FK_PEDIDONOTACOMPLEMENTO, TIPOLINK, IDLINK, FK_PRODUTO, FK_CONTRATOTIPO, "
                                  "FK_MUNICIPIO) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                       .arg(++chave)
                       .arg(link.Complemento)
                       .arg(link.Tipo)
                       .arg(link.Id)
                       .arg(link.Produto ? QStringLiteral("'%1'").arg(QString::fromLatin1(link.Produto))
                                         : QStringLiteral("NULL"))
                       .arg(link.ContratoTipo ? QString::number(link.ContratoTipo) : QStringLiteral("NULL"))
                       .arg(link.Municipio ? QString::number(link.Municipio) : QStringLiteral("NULL"));
        m_db.Execute(sql);
    }
};

TEST_F(ComplementoTest, TheSearchTakesTheFirstLinkInItsOrder)
{
    const struct {
        const char* Nome;
        QVector<TLink> Links;
        const char* Tipo;
        const char* Produto;
        int ContratoTipo;
        int Municipio;
        int Esperado;  // 0: none
    } casos[] = {
        {"client over company", {{1, 1, 1, nullptr, 0, 0}, {2, 2, 100, nullptr, 0, 0}}, "SAIDA", "", 0, 0, 2},
        {"small letters", {{1, 1, 1, nullptr, 0, 0}, {2, 2, 100, nullptr, 0, 0}}, "saida", "", 0, 0, 2},
        {"company alone", {{1, 1, 1, nullptr, 0, 0}, {2, 2, 555, nullptr, 0, 0}}, "SAIDA", "", 0, 0, 1},
        {"other kind", {{1, 1, 1, nullptr, 0, 0}, {3, 3, 1, nullptr, 0, 0}, {4, 4, 100, nullptr, 0, 0}},
         "ENTRADA", "", 0, 0, 4},
        {"service company", {{5, 5, 1, nullptr, 0, 0}, {1, 1, 1, nullptr, 0, 0}}, "SERVICO", "", 0, 0, 5},
        {"shipment", {{7, 7, 1, nullptr, 0, 0}}, "REMESSA", "", 0, 0, 7},
        {"unknown kind", {{1, 1, 1, nullptr, 0, 0}}, "XYZ", "", 0, 0, 0},
        {"inactive never", {{99, 2, 100, nullptr, 0, 0}}, "SAIDA", "", 0, 0, 0},
        {"inactive passed over", {{99, 2, 100, nullptr, 0, 0}, {1, 1, 1, nullptr, 0, 0}}, "SAIDA", "", 0, 0, 1},
        {"product of the client first",
         {{2, 2, 100, nullptr, 0, 0}, {3, 2, 100, "P1", 0, 0}, {9, 9, 1, "P1", 0, 0}}, "SAIDA", "P1", 0, 0, 3},
        {"client product kinds", {{6, 12, 100, "P1", 0, 0}, {5, 11, 100, "P1", 0, 0}}, "SAIDA", "P1", 0, 0, 5},
        {"company product over client", {{9, 9, 1, "P1", 0, 0}, {2, 2, 100, nullptr, 0, 0}}, "SAIDA", "P1", 0, 0, 9},
        {"another product", {{9, 9, 1, "P1", 0, 0}, {1, 1, 1, nullptr, 0, 0}}, "SAIDA", "P2", 0, 0, 1},
        {"contract type", {{1, 1, 1, nullptr, 0, 0}, {6, 13, 1, nullptr, 4, 0}}, "SAIDA", "", 4, 0, 6},
        {"other contract type", {{1, 1, 1, nullptr, 0, 0}, {6, 13, 1, nullptr, 4, 0}}, "SAIDA", "", 5, 0, 1},
        // A document without contract type or municipality is not taken by
        // links that need one.
        {"no contract type",
         {{1, 1, 1, nullptr, 0, 0}, {6, 13, 1, nullptr, 4, 0}, {8, 14, 1, nullptr, 0, 9}}, "SAIDA", "", 0, 0, 1},
        {"municipality", {{1, 1, 1, nullptr, 0, 0}, {8, 14, 1, nullptr, 0, 9}}, "SAIDA", "", 0, 9, 8},
        {"client over contract type", {{2, 2, 100, nullptr, 0, 0}, {6, 13, 1, nullptr, 4, 0}}, "SAIDA", "", 4, 0, 2},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Liga(caso.Links);
        std::unique_ptr<TPedidoNotaComplemento> complemento = TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(
            1, 100, QString::fromLatin1(caso.Tipo), QString::fromLatin1(caso.Produto), caso.ContratoTipo,
            caso.Municipio);
        ASSERT_TRUE(complemento);
        if (caso.Esperado == 0) {
            EXPECT_TRUE(complemento->IsEmpty());
        } else {
            ASSERT_FALSE(complemento->IsEmpty());
            EXPECT_EQ(complemento->GetFieldAsInteger(TPedidoNotaComplemento::pk_pedidoNotaComplemento), caso.Esperado);
        }
    }
}

TEST_F(ComplementoTest, AComplementIsSavedWithItsLinksAndListed)
{
    m_db.Execute({"DELETE FROM PEDIDONOTACOMPLEMENTO"});
    TPedidoNotaComplemento complemento;
    complemento.LoadByPk(-1);
    complemento.Append();
    complemento.SetFieldAsString(TPedidoNotaComplemento::descricao, QStringLiteral("FILIAL"));
    complemento.SetFieldAsString(TPedidoNotaComplemento::fk_macro, QStringLiteral("M1"));
    complemento.SetFieldAsInteger(TPedidoNotaComplemento::ativo, 1);
    // The IPI split is required.
    EXPECT_NE(MensagemDe([&] { complemento.Post(); }), QStringLiteral("<no exception>"));
    complemento.SetFieldAsString(TPedidoNotaComplemento::desdobramentoIpi, QStringLiteral("N"));
    TPedidoNotaComplementoLink* links = complemento.GetPedidoNotaComplementoLink();
    links->Append();
    links->SetFieldAsInteger(TPedidoNotaComplementoLink::idLink, 100);
    EXPECT_NE(MensagemDe([&] { links->Post(); }), QStringLiteral("<no exception>"));
    links->SetFieldAsInteger(TPedidoNotaComplementoLink::tipoLink, 2);
    links->Post();
    EXPECT_TEXTO(MensagemDe([&] {
                     TKxTransacao transacao;
                     complemento.Post();
                     complemento.ApplyUpdates(0);
                     transacao.Commit();
                 }),
                 QStringLiteral("<no exception>"));
    const qint64 chave = complemento.GetFieldAsLargeInt(TPedidoNotaComplemento::pk_pedidoNotaComplemento);
    EXPECT_EQ(TPedidoNotaComplementoDAO::GetComplementoPorLink(2, 100, 0, 0), chave);
    EXPECT_EQ(TPedidoNotaComplementoDAO::GetComplementoPorLink(1, 100, 0, 0), -1);

    std::unique_ptr<TKxDataSet> lista = TPedidoNotaComplementoDAO::SqlListaComplementos().CriaQuery();
    lista->Open();
    QStringList titulos;
    for (int campo = 0; campo < lista->FieldCount(); ++campo)
        titulos << lista->Fields(campo)->FieldName();
    // The driver gives the names in capitals where it can.
    EXPECT_EQ(titulos.join(QLatin1Char(','))
                  .compare(QStringLiteral("Descrição,código,ATIVO,Fórmula,Descrição da Fórmula,Pagamento,Oper.Nota,"
                                          "Série,Ipi,Oper.Física"),
                           Qt::CaseInsensitive),
              0)
        << titulos.join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(lista->RecordCount(), 1);
    lista->First();
    EXPECT_TEXTO(lista->Fields(0)->AsString(), QStringLiteral("FILIAL"));
    EXPECT_EQ(lista->Fields(1)->AsString().toLongLong(), chave);
    EXPECT_TEXTO(lista->Fields(4)->AsString(), QStringLiteral("VENDA"));
}

} // namespace
} // namespace pedidonotacomplemento_test
