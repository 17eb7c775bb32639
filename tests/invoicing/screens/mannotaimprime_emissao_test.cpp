// The note issue wizard over the real note facade: the ticked notes issued
// with the series' numbers in key order, and an issue refused half-way
// leaving the notes before it issued and listed, the refused one untouched.
#include "../emissao_fixture.h"

#include "mannotaimprime.h"

#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxmessages.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace test_mannotaimprime_emissao {
namespace {

class NotaImprimeEmissaoTest : public EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        // Layout 1, printed nowhere.
        SetSelecionaImpressaoNotaHook([](TSelecaoImpressaoNota& selecao) {
            selecao.LayoutKey = QStringLiteral("1");
            selecao.PrinterIndex = -2;
            selecao.IssueDate = QDate(2026, 3, 10);
            return true;
        });
        KxSetErrorHandler([this](std::exception_ptr erro) {
            try {
                std::rethrow_exception(erro);
            } catch (const EKxError& e) {
                m_erros << e.Message();
            } catch (...) {
                m_erros << QStringLiteral("?");
            }
        });
    }

    void TearDown() override
    {
        KxSetErrorHandler(nullptr);
        EmissaoTest::TearDown();
    }

    QList<qint64> Emite()
    {
        QAction acao;
        acao.setObjectName(QStringLiteral("actNotaSaidaEmissao"));
        TmanNotaImprime tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.Acao = &acao;
        tela.CreateForm();
        tela.show();
        tela.Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
        tela.btnSelecionarClick();
        tela.TipoImpressao->setCurrentIndex(tela.TipoImpressao->findData(QStringLiteral("continua")));
        tela.btnNext->click();
        tela.MarcaTodas();
        TKxScriptedMessageSink caixas({IDYES});
        tela.btnNext->click();
        EXPECT_EQ(tela.Pages->currentWidget(), tela.tbsImpressao);
        QList<qint64> listadas;
        TKxClientDataSet* lista = tela.NotasImpressasLista();
        for (lista->First(); !lista->Eof(); lista->Next())
            listadas << lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
        EXPECT_EQ(listadas, tela.NotasImpressas());
        return listadas;
    }

    QStringList m_erros;
};

TEST_F(NotaImprimeEmissaoTest, TickedNotesAreIssuedWithTheSeriesNumbersInKeyOrder)
{
    NotaPronta(2);
    NotaPronta(1);
    EXPECT_EQ(Emite(), (QList<qint64>{1, 2}));
    EXPECT_EQ(m_erros, QStringList{});
    EXPECT_EQ(Texto("SELECT LIST(PN.PK_PEDIDONOTA || ':' || PN.NUMERO || ':' || NS.FK_NOTASAIDASTATUS, ' ') FROM "
                    "(SELECT * FROM PEDIDONOTA ORDER BY PK_PEDIDONOTA) PN "
                    "JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA WHERE PN.PK_PEDIDONOTA IN (1, 2)"),
              QStringLiteral("1:000041:2 2:000042:2"));
}

// The database refuses the second note's issue: it is rolled back whole; the
// first stays issued and is the only one listed.
TEST_F(NotaImprimeEmissaoTest, RefusedIssueLeavesTheNotesBeforeItIssuedAndListed)
{
    NotaPronta(1);
    NotaPronta(2);
    NotaPronta(3);
    m_db.Execute({"CREATE TRIGGER TESTE_RECUSA_NOTA2 FOR NOTASAIDA BEFORE UPDATE AS "
                  "DECLARE ZERO INTEGER = 0; "
                  "BEGIN IF (NEW.PK_PEDIDONOTA = 2 AND NEW.FK_NOTASAIDASTATUS = 2) THEN "
                  "NEW.FK_NOTASAIDASTATUS = 1 / ZERO; END"});
    const QList<qint64> listadas = Emite();
    EXPECT_EQ(listadas, QList<qint64>{1});
    ASSERT_EQ(m_erros.size(), 1);
    EXPECT_EQ(Texto("SELECT PN.NUMERO || ':' || NS.FK_NOTASAIDASTATUS FROM PEDIDONOTA PN "
                    "JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA WHERE PN.PK_PEDIDONOTA = 1"),
              QStringLiteral("000041:2"));
    EXPECT_EQ(Texto("SELECT LIST(COALESCE(PN.NUMERO, '') || ':' || NS.FK_NOTASAIDASTATUS, ' ') FROM PEDIDONOTA PN "
                    "JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA WHERE PN.PK_PEDIDONOTA IN (2, 3)"),
              QStringLiteral(":1 :1"));
    EXPECT_EQ(Texto("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1"), QStringLiteral("42"));
}

}  // namespace
}  // namespace test_mannotaimprime_emissao
