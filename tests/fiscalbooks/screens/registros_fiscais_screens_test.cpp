// The fiscal registers offscreen: approximate-tax rows never deleted, CEST
// rows deleted, FCI registrations with the import content worked out, the
// SPED sale prices generated from the screen, and the menu leaves of the
// fiscal exports and registers.
#include "fiscalbooksscreens.h"
#include "fraregfciitem.h"
#include "frmibptax.h"
#include "frmprecovendasped.h"
#include "frmregistrofci.h"
#include "frmtabelacest.h"

#include "dcmetamanager.h"
#include "formpadraogeral.h"
#include "frmshowerros.h"
#include "grfrmpadrao.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "kxwaitsink.h"
#include "kxlocatecode.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "precovendaspedhandle.h"
#include "regfci.h"
#include "regfciitem.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QAction>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

class RegistrosFiscais : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
        RegisterFiscalbooksScreens();
    }
    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        TPrecoVendaSpedHandle::Pergunta = nullptr;
        KxSetWaitSink(m_espera);
    }

    // Presses a navigator button; the refusals shown or raised, in order.
    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink({IDYES});
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }

    template <class T> std::unique_ptr<T> Abre()
    {
        auto screen = std::make_unique<T>();
        screen->CreateForm();
        screen->show();
        if constexpr (requires { screen->FormActivate(); })
            screen->FormActivate();
        return screen;
    }

    template <class T> static void Fecha(std::unique_ptr<T>& screen)
    {
        screen->hide();
        screen->DestroyForm();
        screen.reset();
    }

    qint64 Conta(const QString& sql) { return kxsql::Key(kxsql::Select(m_db.Connection(), sql).value(0).value(0)); }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
};

TEST_F(RegistrosFiscais, TelasRegistradasEFolhasDoMenu)
{
    for (const char* classe :
         {"TFrmExportacaoNFP", "TFrmRegistroFci", "TFrmPrecoVendaSped", "TFrmIbptax", "TFrmTabelaCest",
          "TfrmSintegraNNF", "TFrmModeloP3NNF", "TFrmConfiguracaoLocalEstoqueNNF"}) {
        // Each opens on a fresh database as the launcher opens it.
        const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QString::fromLatin1(classe));
        ASSERT_NE(entrada, nullptr) << classe;
        std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
        if (auto* geral = dynamic_cast<TFormPadraoGeral*>(tela.get()))
            geral->CreateForm();
        else if (auto* wizard = dynamic_cast<TGRFrmPadrao*>(tela.get()))
            wizard->CreateForm();
        else
            ADD_FAILURE() << classe;
        tela->show();
        tela->hide();
    }
    const struct {
        const char *apelido, *nome;
    } folhas[] = {{"ACTCOMCONSINTEGRA", "Sintegra"},
                  {"ActNotaFiscalPaulista", "Nota Fiscal Paulista"},
                  {"actModeloP3", "Registro de Inventário Modelo P3"},
                  {"actPrecoVendaSped", "Preço de Venda SPED"},
                  {"actIbptax", "Lista IBPTAX"},
                  {"actTabCest", "Tabela CEST"},
                  {"actRegFCI", "Registro FCI"}};
    for (const auto& f : folhas) {
        const auto linhas =
            kxsql::Select(m_db.Connection(),
                          QStringLiteral("SELECT A.NOME, P.APELIDO FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON "
                                         "P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = :APELIDO"),
                          {{QStringLiteral("APELIDO"), QString::fromLatin1(f.apelido)}});
        ASSERT_EQ(linhas.size(), 1) << f.apelido;
        EXPECT_EQ(kxsql::Text(linhas[0][0]), QString::fromUtf8(f.nome));
        EXPECT_EQ(kxsql::Text(linhas[0][1]), QStringLiteral("actFiscal"));
    }
}

TEST_F(RegistrosFiscais, IbptaxNaoSeExcluiEGanhaChaveDoGerador)
{
    m_db.Execute({"ALTER SEQUENCE IPBTAX RESTART WITH 40"});
    auto tela = Abre<TFrmIbptax>();
    EXPECT_EQ(tela->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("FrmIbptax"));
    EXPECT_TRUE(tela->PK_IPBTAX->ReadOnly());
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(tela->pnl->isEnabled());
    TKxDataSet* ds = tela->BusinessDataSet();
    ds->FieldByName(QStringLiteral("NCM"))->SetAsString(QStringLiteral("84713019"));
    ds->FieldByName(QStringLiteral("UF"))->SetAsString(QStringLiteral("SP"));
    ds->FieldByName(QStringLiteral("ALIQFED"))->SetAsFloat(13.45);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_FALSE(tela->pnl->isEnabled());
    EXPECT_EQ(Conta("SELECT PK_IPBTAX FROM IPBTAX WHERE NCM = '84713019' AND UF = 'SP'"), 41);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList{QStringLiteral("-Operação não permitida!")});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM IPBTAX"), 1);
    Fecha(tela);
}

TEST_F(RegistrosFiscais, CestSeExcluiEBuscaACadaAtivacao)
{
    m_db.Execute({"INSERT INTO CEST (PK_CEST, CEST, NCM, DESCRICAO) VALUES (1, '0100100', '3815', 'Catalisadores')",
                  "ALTER SEQUENCE CEST RESTART WITH 10"});
    auto tela = Abre<TFrmTabelaCest>();
    EXPECT_EQ(tela->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Tabela CEST"));
    ASSERT_NE(tela->LookUpForm->Form(), nullptr);
    EXPECT_EQ(tela->LookUpForm->Form()->Query->RecordCount(), 1);
    m_db.Execute({"INSERT INTO CEST (PK_CEST, CEST, NCM, DESCRICAO) VALUES (2, '0100200', '3815', 'Outros')"});
    tela->FormActivate();
    EXPECT_EQ(tela->LookUpForm->Form()->Query->RecordCount(), 2);

    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    tela->BusinessDataSet()->FieldByName(QStringLiteral("CEST"))->SetAsString(QStringLiteral("2800100"));
    tela->BusinessDataSet()->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Sorvetes"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT PK_CEST FROM CEST WHERE CEST = '2800100'"), 11);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList{QStringLiteral("Confirma a exclusão ?")});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CEST WHERE CEST = '2800100'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CEST"), 2);
    Fecha(tela);
}

TEST_F(RegistrosFiscais, FciNovoRegistroEConteudoImportado)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO) VALUES ('P1', 'VALVULA', '3')",
                  "ALTER SEQUENCE REGFCI RESTART WITH 5", "ALTER SEQUENCE REGFCIITEM RESTART WITH 7"});
    auto tela = Abre<TFrmRegistroFci>();
    EXPECT_EQ(tela->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Registro FCI"));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    TRegFci* reg = tela->RegFci();
    EXPECT_EQ(reg->GetFieldAsString(TRegFci::Tipo), QStringLiteral("1"));
    EXPECT_EQ(reg->GetFieldAsInteger(TRegFci::Fk_empresa), 1);
    EXPECT_TRUE(tela->rbIndustrializacao->isChecked());
    EXPECT_FALSE(tela->FK_CLIFOR->isEnabled());
    tela->rbRevenda->click();
    EXPECT_EQ(reg->GetFieldAsString(TRegFci::Tipo), QStringLiteral("0"));
    EXPECT_TRUE(tela->FK_CLIFOR->isEnabled());
    EXPECT_FALSE(tela->fraItens->edtVlrVendas->isEnabled());
    tela->rbIndustrializacao->click();

    tela->fraItens->ToolNavigator->ButtonClick(nbNovo);
    TKxClientDataSet* itens = tela->fraItens->DataSetItens();
    itens->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("P1"));
    const struct {
        const char *vendas, *importada, *antes, *depois;
    } casos[] = {{"200", "50", "0", "25.00"}, {"300", "100", "0", "33.33"}, {"0", "50", "12", "12.00"}};
    for (const auto& c : casos) {
        itens->FieldByName(QStringLiteral("VLRVENDAS"))->SetAsString(QLatin1String(c.vendas));
        itens->FieldByName(QStringLiteral("VLRPARCIMPORT"))->SetAsString(QLatin1String(c.importada));
        itens->FieldByName(QStringLiteral("PERCIMPORTADO"))->SetAsString(QLatin1String(c.antes));
        tela->fraItens->CalculaPercentual();
        EXPECT_EQ(itens->FieldByName(QStringLiteral("PERCIMPORTADO"))->AsBCD().Rescaled(2).ToString(),
                  QLatin1String(c.depois))
            << c.vendas << " " << c.importada;
    }
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGFCIITEM I INNER JOIN REGFCI R ON R.PK_REGFCI = I.FK_REGFCI "
                    "WHERE R.FK_EMPRESA = 1 AND R.TIPO = '1' AND I.FK_PRODUTO = 'P1' AND I.PERCIMPORTADO = 12"),
              1);
    Fecha(tela);
}

TEST_F(RegistrosFiscais, PrecoVendaGeradoPeloBotao)
{
    m_db.Execute({
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE) VALUES ('1', 'SERIE 1', '1')",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOVENDASPED) VALUES ('5102', 'VENDA', '1')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'CANETA')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (1, 1, '1')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (1, '1', '2023-02-10')",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (1, 2)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, NUMEROITEM, QUANTIDADE, "
        "VLRUNITARIO) VALUES (1, 1, 'P1', '5102', 1, 1, 7.5)",
    });
    auto tela = Abre<TFrmPrecoVendaSped>();
    EXPECT_EQ(tela->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Preço de Venda para SPED"));
    EXPECT_FALSE(tela->BtnGerar->isEnabled());
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    EXPECT_TRUE(tela->BtnGerar->isEnabled());
    QStringList respostas{QStringLiteral("01/2023"), QStringLiteral("03/2023"), QString()};
    TPrecoVendaSpedHandle::Pergunta = [&](const QString&, const QString&) { return respostas.takeFirst(); };
    tela->BtnGerar->trigger();
    EXPECT_TRUE(respostas.isEmpty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRECOVENDASPED WHERE FK_EMPRESA = 1 AND FK_PRODUTO = 'P1' "
                    "AND DATA = '2023-02-01' AND VLR = 7.5"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PRECOVENDASPED"), 1);
    Fecha(tela);
}

} // namespace
