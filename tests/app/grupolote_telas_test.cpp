// The lot groups and product lots from the menu of a fresh installation:
// their leaves, a lot group kept with generated serials, its alerts opened
// from "Alertas", and a product lot kept with a registration.
#include "telas_fixture.h"

#include "fragrupoloteregistro.h"
#include "fraprodutoloteregistro.h"
#include "frmalertagrupolote.h"
#include "frmgrupolote.h"
#include "frmprodutolote.h"

#include "dm.h"
#include "grupolote.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "produtolote.h"

#include <QPushButton>

namespace grupolote_telas_test {

class GrupoLoteTelasTest : public TelasFixture {
protected:
    QString Valor(const QString& sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>") : linhas[0][0].toString().trimmed();
    }
    template <class T>
    T* Abre(const char* nome)
    {
        QAction* acao = DM()->FindAction(QString::fromLatin1(nome));
        EXPECT_NE(acao, nullptr);
        if (!acao)
            return nullptr;
        DM()->Executa(acao, acao);
        QApplication::processEvents();
        return KxMdiArea() ? KxMdiArea()->findChild<T*>() : nullptr;
    }
};

TEST_F(GrupoLoteTelasTest, LotGroupsAndProductLotsAreKeptFromTheMenu)
{
    for (const char* acao : {"ACTPRODNRSERIE", "actProdutoLote"}) {
        SCOPED_TRACE(acao);
        EXPECT_NE(Valor(QStringLiteral("SELECT F.NOME FROM WFATIVIDADE F WHERE F.APELIDO = '%1'")
                            .arg(QString::fromLatin1(acao))),
                  QStringLiteral("<null>"));
    }
    const qint64 grupo = Valor(QStringLiteral("SELECT MIN(PK_GRUPOPROD) FROM FATGRUPOPROD")).toLongLong();
    ASSERT_GT(grupo, 0);

    TFrmGrupoLote* lotes = Abre<TFrmGrupoLote>("ACTPRODNRSERIE");
    ASSERT_NE(lotes, nullptr);
    lotes->LookUpForm->ValorSelecionado.clear();
    lotes->actManutCons->trigger();
    lotes->ToolNavigator1->ButtonClick(nbNovo);
    lotes->Lote()->SetFieldAsInteger(TGrupoLote::fk_GrupoProd, grupo);
    lotes->fraRegistros->GeraSequencia(QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("3"));
    lotes->ToolNavigator1->ButtonClick(nbGravar);
    const QString chave = lotes->PKAtual.toString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRUPOLOTEREGISTRO WHERE FK_GRUPOLOTE = " + chave), "3");

    lotes->btnGrupos->click();
    QApplication::processEvents();
    EXPECT_NE(KxMdiArea()->findChild<TFrmAlertaGrupoLote*>(), nullptr);
    FechaTelas();

    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('PL1', 'ROTEADOR', 'P', '1')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, SITUACAO) VALUES (900, 'FORNECEDOR', '1', 'A')"});
    TfrmProdutoLote* produtos = Abre<TfrmProdutoLote>("actProdutoLote");
    ASSERT_NE(produtos, nullptr);
    produtos->LookUpForm->ValorSelecionado.clear();
    produtos->actManutCons->trigger();
    produtos->ToolNavigator1->ButtonClick(nbNovo);
    TProdutoLote* lote = produtos->Lote();
    lote->SetFieldAsString(TProdutoLote::fk_produto, QStringLiteral("PL1"));
    lote->SetFieldAsInteger(TProdutoLote::fk_cliFor, 900);
    lote->SetFieldAsString(TProdutoLote::serieInicial, QStringLiteral("1"));
    lote->SetFieldAsString(TProdutoLote::serieFinal, QStringLiteral("9"));
    lote->SetFieldAsDateTime(TProdutoLote::dataEntrada, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    lote->SetFieldAsInteger(TProdutoLote::fk_produtoLoteStatus, 1);
    produtos->fraRegistros->ToolNavigator->ButtonClick(nbNovo);
    TKxClientDataSet* linhas = produtos->fraRegistros->DataSetItens();
    linhas->FieldByName(QStringLiteral("REGISTRO"))->SetAsString(QStringLiteral("RT-1"));
    linhas->FieldByName(QStringLiteral("FK_PRODUTOLOTEREGISTROSTATUS"))->SetAsInteger(1);
    produtos->fraRegistros->ToolNavigator->ButtonClick(nbGravar);
    produtos->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Valor("SELECT R.REGISTRO FROM PRODUTOLOTEREGISTRO R INNER JOIN PRODUTOLOTE L "
                    "ON L.PK_PRODUTOLOTE = R.FK_PRODUTOLOTE WHERE L.FK_PRODUTO = 'PL1'"),
              "RT-1");
    EXPECT_TRUE(m_sink.Texts().isEmpty()) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    FechaTelas();
}

}  // namespace grupolote_telas_test
