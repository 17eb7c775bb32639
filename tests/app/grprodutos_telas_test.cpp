// The product-group and product-hierarchy screens from the menu of a fresh
// installation: their leaves, and a product group is never deleted there.
#include "telas_fixture.h"

#include "frmprodutohierarquia.h"

#include "dm.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"

namespace grprodutos_telas_test {

class GrProdutosTelasTest : public TelasFixture {
protected:
    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>") : linhas[0][0].toString().trimmed();
    }
};

TEST_F(GrProdutosTelasTest, LeavesOnAFreshDatabaseAndNoProductGroupIsDeleted)
{
    for (const char* acao : {"ACTCOMTABPROGRUPRO", "actProdutoHierarquia"}) {
        SCOPED_TRACE(acao);
        EXPECT_NE(Coluna(QStringLiteral("SELECT F.NOME FROM WFATIVIDADE F WHERE F.APELIDO = '%1'")
                             .arg(QString::fromLatin1(acao))),
                  QStringLiteral("<null>"));
        EXPECT_NE(DM()->FindAction(QString::fromLatin1(acao)), nullptr);
    }

    QAction* acao = DM()->FindAction(QStringLiteral("ACTCOMTABPROGRUPRO"));
    ASSERT_NE(acao, nullptr);
    DM()->Executa(acao, acao);
    QApplication::processEvents();
    TFrmGrProdutos* tela = KxMdiArea() ? KxMdiArea()->findChild<TFrmGrProdutos*>() : nullptr;
    ASSERT_NE(tela, nullptr);
    ASSERT_NE(tela->ToolNavigator1, nullptr);
    ASSERT_TRUE(static_cast<bool>(tela->ToolNavigator1->OnBeforeManagerRec));
    QString erro;
    try {
        bool trap = true;
        tela->ToolNavigator1->OnBeforeManagerRec(kxNavDeletar, trap);
    } catch (const EKxError& e) {
        erro = e.Message();
    }
    EXPECT_EQ(erro, QStringLiteral("-Operação não permitida!"));
    FechaTelas();
}

}  // namespace grprodutos_telas_test
