// The manifest screen offscreen: the save refusals in their order, the notes
// its code field accepts, and the collection-order mode's own rows.
#include "../lancamentos_fixture.h"

#include "fraromaneionotas.h"
#include "frmromaneionv.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "frmshowerros.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "romaneio.h"
#include "romaneiopedidonota.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace test_frmromaneionv {
namespace {

class FrmRomaneioTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (300, 'TRANSP A', '1')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (301, 'TRANSP B', '1')",
                      "INSERT INTO ROMANEIO (PK_ROMANEIO, FK_TRANSP, COLETA) VALUES (900, 300, '0')",
                      "INSERT INTO ROMANEIO (PK_ROMANEIO, FK_TRANSP, COLETA) VALUES (901, 300, '1')"});
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        TfrmShowErros::ModalRunner() = [this](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                m_erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        InsereNota(12, true, {{QStringLiteral("FK_TRANSP"), 300}}, 2);
        InsereNota(14, true, {{QStringLiteral("FK_TRANSP"), 301}}, 2);
        InsereNota(15, true, {{QStringLiteral("FK_TRANSP"), 300}}, 1);
        InsereNota(16, true, {{QStringLiteral("FK_TRANSP"), 300}}, 2);
        m_db.Execute({"INSERT INTO ROMANEIOPEDIDONOTA (PK_ROMANEIOPEDIDONOTA, FK_ROMANEIO, FK_PEDIDONOTA) "
                      "VALUES (900, 900, 16)"});
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            m_tela.reset();
        }
        m_acao.reset();
        TfrmShowErros::ModalRunner() = nullptr;
        FreeCheckAcess();
    }

    TfrmRomaneioNV* Abre(const char* acao)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QLatin1String(acao));
        m_tela = std::make_unique<TfrmRomaneioNV>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->SetAcao(m_acao.get());
        m_tela->CreateForm();
        m_tela->resize(900, 700);
        m_tela->show();
        QEvent ativa(QEvent::WindowActivate);
        QCoreApplication::sendEvent(m_tela.get(), &ativa);
        return m_tela.get();
    }

    void Novo()
    {
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagPesquisa);
        m_tela->LookUpForm->ValorSelecionado = QStringLiteral("-1");
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        Clica(m_tela->ToolNavigator1, nbNovo);
    }

    // The boxes the click showed.
    QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        TKxScriptedMessageSink caixas;
        try {
            navegador->ButtonClick(TKxNavigatorButton(botao));
        } catch (const EKxError&) {
        }
        return caixas.Texts();
    }

    QStringList Linhas(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, {}))
            linhas << kxsql::Text(linha[0]).trimmed();
        return linhas;
    }

    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TfrmRomaneioNV> m_tela;
    QStringList m_erros;
};

TEST_F(FrmRomaneioTest, SaveRefusalsComeInTheirOrderUntilTheManifestIsComplete)
{
    TfrmRomaneioNV* tela = Abre("ACTCOMSAIROM");
    ASSERT_FALSE(tela->ModoColeta());
    Novo();
    TRomaneio* romaneio = tela->Romaneio();
    ASSERT_TRUE(romaneio->IsEditing());
    const struct {
        std::function<void()> Preenche;
        const char* Recusa;
    } passos[] = {
        {[] {}, "Informe a Transportadora."},
        {[&] { romaneio->SetFieldAsInteger(TRomaneio::fk_transp, 300); }, "Informe a UF do veículo."},
        {[&] { romaneio->SetFieldAsString(TRomaneio::fk_ufveiculo, QStringLiteral("RJ")); }, "Informe a data de saída."},
        {[&] {
             romaneio->SetFieldAsDateTime(TRomaneio::data_saida, QDateTime(QDate(2026, 3, 12), QTime()));
             romaneio->SetFieldAsString(TRomaneio::hora_saida, QStringLiteral("  :  "));
         },
         "Informe a hora de saída."},
    };
    for (const auto& passo : passos) {
        passo.Preenche();
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(passo.Recusa)});
        EXPECT_TRUE(romaneio->IsEditing()) << passo.Recusa;
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM ROMANEIO")), QStringList{QStringLiteral("2")});

    romaneio->SetFieldAsString(TRomaneio::hora_saida, QStringLiteral("08:30"));
    romaneio->SetFieldAsString(TRomaneio::placa, QStringLiteral("abc1234"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{}) << m_erros.join('|').toStdString();
    EXPECT_FALSE(romaneio->IsEditing());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PLACA || '|' || COLETA FROM ROMANEIO WHERE PK_ROMANEIO NOT IN (900, 901)")),
              QStringList{QStringLiteral("ABC1234|0")});
}

TEST_F(FrmRomaneioTest, CodeFieldAcceptsOnlyNotesTheSearchOffers)
{
    TfrmRomaneioNV* tela = Abre("ACTCOMSAIROM");
    Novo();
    tela->Romaneio()->SetFieldAsInteger(TRomaneio::fk_transp, 300);
    TfraRomaneioNotas* notas = tela->fraNotas;
    ASSERT_EQ(notas->CodigoTransportadora(), 300);
    const struct {
        int Nota;
        bool Aceita;
    } casos[] = {{12, true}, {14, false}, {15, false}, {16, false}, {999, false}};
    for (const auto& caso : casos)
        EXPECT_EQ(notas->LocateFK_Nota->LocalizaValor(caso.Nota), caso.Aceita) << caso.Nota;

    // Another carrier changes what is accepted at once.
    tela->Romaneio()->SetFieldAsInteger(TRomaneio::fk_transp, 301);
    tela->ldb_TRANSP->AfterSetField(tela->ldb_TRANSP);
    EXPECT_TRUE(notas->LocateFK_Nota->LocalizaValor(14));
    EXPECT_FALSE(notas->LocateFK_Nota->LocalizaValor(12));
}

TEST_F(FrmRomaneioTest, CollectionOrderModeListsAndStoresCollections)
{
    TfrmRomaneioNV* tela = Abre("actOrdemColeta");
    ASSERT_TRUE(tela->ModoColeta());
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Ordem de Coleta"));
    EXPECT_TRUE(tela->LookUpForm->SQL().join(' ').contains(QStringLiteral("coleta=1")));
    const QStringList coletas = Linhas(QStringLiteral("SELECT \"Código\" FROM (") +
                                       tela->LookUpForm->SQL().join(' ') + QLatin1Char(')'));
    EXPECT_EQ(coletas, QStringList{QStringLiteral("901")});

    Novo();
    TRomaneio* romaneio = tela->Romaneio();
    EXPECT_EQ(romaneio->GetFieldAsString(TRomaneio::Coleta), QStringLiteral("1"));
    romaneio->SetFieldAsInteger(TRomaneio::fk_transp, 300);
    romaneio->SetFieldAsString(TRomaneio::fk_ufveiculo, QStringLiteral("RJ"));
    romaneio->SetFieldAsDateTime(TRomaneio::data_saida, QDateTime(QDate(2026, 3, 12), QTime()));
    romaneio->SetFieldAsString(TRomaneio::hora_saida, QStringLiteral("09:00"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{}) << m_erros.join('|').toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COLETA FROM ROMANEIO WHERE PK_ROMANEIO NOT IN (900, 901)")),
              QStringList{QStringLiteral("1")});
}

TEST_F(FrmRomaneioTest, NotesGridShowsTheNumberOfEachNote)
{
    m_db.Execute({"UPDATE PEDIDONOTA SET NUMERO = '000777' WHERE PK_PEDIDONOTA = 16"});
    TfrmRomaneioNV* tela = Abre("ACTCOMSAIROM");
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    tela->LookUpForm->ValorSelecionado = QStringLiteral("900");
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    TKxDbGrid* grade = tela->fraNotas->kxdbgItens;
    ASSERT_EQ(grade->DataSet()->RecordCount(), 1);
    const int coluna = [grade] {
        for (int i = 0; i < grade->Columns().size(); ++i)
            if (grade->Columns()[i].Title == QStringLiteral("Nota"))
                return i;
        return -1;
    }();
    ASSERT_GE(coluna, 0);
    EXPECT_EQ(grade->model()->index(0, coluna).data().toString(), QStringLiteral("000777"));
}

}  // namespace
}  // namespace test_frmromaneionv
