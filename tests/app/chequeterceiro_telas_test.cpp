// The received-cheque screens from the menu of a fresh installation: their
// leaves under "Contas a Receber" and "Contas a Pagar", and the control screen
// opened by its action, ready to list.
#include "telas_fixture.h"

#include "frmcontrolechequeterceiro.h"

#include "dm.h"
#include "formlauncher.h"
#include "kxsql.h"

#include <QTabWidget>

namespace chequeterceiro_telas_test {

class ChequeTerceiroTelasTest : public TelasFixture {
protected:
    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>") : linhas[0][0].toString().trimmed();
    }
};

TEST_F(ChequeTerceiroTelasTest, MenuLeavesOfTheReceivedChequesOnAFreshDatabase)
{
    const struct {
        const char* acao;
        const char* caminho;
    } folhas[] = {{"actFinRecChequeTerceiro", "Contas a Receber / Recebimento Cheque Terceiro"},
                  {"actFinTerControle", "Contas a Receber / Controle Cheque Terceiro"},
                  {"actFinPagChequeTerceiro", "Contas a Pagar / Pagamento Cheque Terceiro"}};
    for (const auto& f : folhas) {
        SCOPED_TRACE(f.acao);
        EXPECT_EQ(Coluna(QStringLiteral("SELECT P.NOME || ' / ' || F.NOME FROM WFATIVIDADE F JOIN WFATIVIDADE P ON "
                                        "P.PK_ATIVIDADE = F.FK_ATIVIDADE WHERE F.APELIDO = '%1'")
                             .arg(QString::fromLatin1(f.acao))),
                  QString::fromUtf8(f.caminho));
        EXPECT_NE(DM()->FindAction(QString::fromLatin1(f.acao)), nullptr);
    }

    // The control screen lists the cheques of a fresh database: none, and no box.
    TFrmControleChequeTerceiro* aberta = nullptr;
    const TKxModalRunner anterior = KxSetModalRunner([&aberta](QDialog* tela) {
        aberta = qobject_cast<TFrmControleChequeTerceiro*>(tela);
        if (aberta) {
            aberta->Navega(2);
            EXPECT_EQ(aberta->Pages->currentWidget(), aberta->tsCheques);
            EXPECT_EQ(aberta->qCheques()->RecordCount(), 0);
        }
        return 0;
    });
    QAction* acao = DM()->FindAction(QStringLiteral("actFinTerControle"));
    ASSERT_NE(acao, nullptr);
    DM()->Executa(acao, acao);
    QApplication::processEvents();
    if (!aberta && KxMdiArea()) {
        aberta = KxMdiArea()->findChild<TFrmControleChequeTerceiro*>();
        if (aberta) {
            aberta->Navega(2);
            EXPECT_EQ(aberta->Pages->currentWidget(), aberta->tsCheques);
        }
    }
    KxSetModalRunner(anterior);
    EXPECT_NE(aberta, nullptr);
    EXPECT_TRUE(m_sink.Texts().isEmpty()) << m_sink.Texts().join(" | ").toStdString();
    FechaTelas();
}

}  // namespace chequeterceiro_telas_test
