// The registers hanging off one product, offscreen: alternative codes,
// minimum stock, service code and goods origin per company. Each lists only
// its product's rows, fills the product into a new row and deletes nothing;
// the product screen opens them modally for the product on display.
#include "frmcodigoalternativo.h"
#include "frmestoquemininoempresa.h"
#include "frmorigmercempresa.h"
#include "frmprodutoempnatcodsrv.h"

#include "dcmetamanager.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manproduto.h"
#include "msgstack.h"
#include "registersscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Products P1 and P2, companies 1 and 2, the service codes "14.01" and
// "14.02", the CFOPs 5933 and 6933; P1 has one row in each register, P2 one
// minimum stock.
class SubRegistrosProdutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        RegisterRegistersScreens();
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, NOMEREDUZIDO, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, TIPOPESSOA) "
            "SELECT 2, 'FILIAL', 'FILIAL', FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, TIPOPESSOA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1",
            "UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'GERAL') MATCHING (PK_GRUPOPROD)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA, FK_UNIDADEVENDA, GRUPOINVENTARIO, FK_GRUPOPROD, FORMABAIXA, CST1DIGITO, DATACADASTRO) "
            "VALUES ('P1', 'PRODUTO UM', 'PRODUTO UM', 'P', 10, 'UN', 'UN', 'UN', '1', 1, '1', '0', '2026-01-01')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PRODUTO DOIS', 'PRODUTO DOIS')",
            "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO, DESCRICAORED) VALUES ('14.01', 'Manutenção', 'Manut')",
            "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO, DESCRICAORED) VALUES ('14.02', 'Assistência', 'Assist')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5933', 'SERVICO')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('6933', 'SERVICO FORA')",
            "INSERT INTO FATPRODUTOCODALTERNATIVO (PK_PRODUTOCODALTERNATIVO, FK_PRODUTO, CODIGOALTERNATIVO) "
            "VALUES (1, 'P1', 'ALT-1')",
            "INSERT INTO FATPRODESTQMINEMPRESA (PK_FATPRODESTQMINEMPRESA, FK_EMPRESA, FK_PRODUTO, ESTOQUEMIN) "
            "VALUES (1, 1, 'P1', 5)",
            "INSERT INTO FATPRODESTQMINEMPRESA (PK_FATPRODESTQMINEMPRESA, FK_EMPRESA, FK_PRODUTO, ESTOQUEMIN) "
            "VALUES (2, 1, 'P2', 7)",
            "INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) VALUES (1, 'P1', 1, '8')",
            "INSERT INTO FATPRODUTOEMPNATCODSRV (PK_PRODUTOEMPNATCODSRV, FK_EMPRESA, FK_PRODUTO, FK_CFOP, FK_CODSRV) "
            "VALUES (1, 1, 'P1', '5933', '14.01')",
            "INSERT INTO FATPRODUTOEMPNATCODSRV (PK_PRODUTOEMPNATCODSRV, FK_EMPRESA, FK_PRODUTO, FK_CFOP, FK_CODSRV) "
            "VALUES (2, 2, 'P1', '5933', '14.02')",
            "ALTER SEQUENCE FATPRODUTOCODALTERNATIVO RESTART WITH 10",
            "ALTER SEQUENCE FATPRODESTQMINEMPRESA RESTART WITH 10",
            "ALTER SEQUENCE ORIGMERCEMPRESA RESTART WITH 10",
            "ALTER SEQUENCE FATPRODUTOEMPNATCODSRV RESTART WITH 10",
        });
    }

    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        if (m_screen) {
            m_screen->hide();
            m_screen->DestroyForm();
            m_screen.reset();
        }
    }

    template <class T>
    T* Abre(const QString& produto, int empresa = 0)
    {
        auto screen = std::make_unique<T>();
        screen->setProperty("Produto", produto);
        screen->setProperty("Empresa", empresa);
        screen->CreateForm();
        screen->show();
        T* result = screen.get();
        m_screen = std::move(screen);
        return result;
    }

    // The first column of every listed row, in order.
    QStringList Listados(const QString& coluna)
    {
        QStringList valores;
        if (!m_screen->LookUpForm->Form())
            return valores;
        TKxDataSet* query = m_screen->LookUpForm->Form()->Query;
        for (query->First(); !query->Eof(); query->Next())
            valores << query->FieldByName(coluna)->AsString().trimmed();
        return valores;
    }

    // Saves the row on the data page; the refusals listed, in order.
    QStringList Grava()
    {
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink;
        try {
            m_screen->ToolNavigator1->ButtonClick(nbGravar);
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }

    void Novo()
    {
        m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
        m_screen->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_EQ(m_screen->BusinessDataSet()->State(), dsInsert);
    }

    TKxField* Campo(const char* nome) { return m_screen->BusinessDataSet()->FieldByName(QString::fromLatin1(nome)); }
    qint64 Conta(const QString& sql) { return kxsql::Key(kxsql::Select(m_db.Connection(), sql).value(0).value(0)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmSubRegistroProduto> m_screen;
};

TEST_F(SubRegistrosProdutoTest, NovoEstoqueMinimoComecaEmUmEListaSoOProduto)
{
    Abre<TFrmEstoqueMininoEmpresa>(QStringLiteral("P1"));
    EXPECT_EQ(m_screen->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Estoque Minino por Empresa"));
    EXPECT_EQ(Listados(QStringLiteral("Código")), QStringList{QStringLiteral("1")});
    Novo();
    EXPECT_TRUE(m_screen->pnlDados->isEnabled());
    EXPECT_EQ(Campo("FK_PRODUTO")->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(Campo("ESTOQUEMIN")->AsFloat(), 1.0);
    Campo("FK_EMPRESA")->SetAsInteger(2);
    EXPECT_EQ(Grava(), QStringList{});
    EXPECT_FALSE(m_screen->pnlDados->isEnabled());
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODESTQMINEMPRESA WHERE FK_PRODUTO = 'P1' AND FK_EMPRESA = 2 "
                    "AND ESTOQUEMIN = 1"),
              1);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(SubRegistrosProdutoTest, CodigoDeServicoRepetidoRecusado)
{
    Abre<TfrmProdutoEmpNatCodSrv>(QStringLiteral("P1"), 1);
    // Company 2's row is not this screen's.
    EXPECT_EQ(Listados(QStringLiteral("Código")), QStringList{QStringLiteral("1")});
    Novo();
    EXPECT_EQ(Campo("FK_EMPRESA")->AsInteger(), 1);
    EXPECT_EQ(Campo("FK_PRODUTO")->AsString(), QStringLiteral("P1"));
    Campo("FK_CFOP")->SetAsString(QStringLiteral("5933"));
    Campo("FK_CODSRV")->SetAsString(QStringLiteral("14.01"));
    EXPECT_EQ(Grava(), QStringList{QStringLiteral("Codigo de serviço com estas características já existe")});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTOEMPNATCODSRV"), 2);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    // Another CFOP is another row; a text service code is kept as typed.
    Campo("FK_CFOP")->SetAsString(QStringLiteral("6933"));
    EXPECT_EQ(Grava(), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTOEMPNATCODSRV WHERE FK_EMPRESA = 1 AND FK_PRODUTO = 'P1' "
                    "AND FK_CFOP = '6933' AND FK_CODSRV = '14.01'"),
              1);
}

TEST_F(SubRegistrosProdutoTest, CodigoDeServicoSemCodigoRecusado)
{
    Abre<TfrmProdutoEmpNatCodSrv>(QStringLiteral("P1"), 1);
    Novo();
    Campo("FK_CFOP")->SetAsString(QStringLiteral("6933"));
    EXPECT_FALSE(Grava().isEmpty());
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTOEMPNATCODSRV"), 2);
}

TEST_F(SubRegistrosProdutoTest, ExclusaoRecusadaNasQuatroTelas)
{
    const struct {
        const char* Nome;
        std::function<void()> Abre;
        const char* Tabela;
    } telas[] = {
        {"codigos alternativos", [this] { Abre<TFrmCodigoAlternativo>(QStringLiteral("P1")); }, "FATPRODUTOCODALTERNATIVO"},
        {"estoque minimo", [this] { Abre<TFrmEstoqueMininoEmpresa>(QStringLiteral("P1")); }, "FATPRODESTQMINEMPRESA"},
        {"codigo de servico", [this] { Abre<TfrmProdutoEmpNatCodSrv>(QStringLiteral("P1"), 1); }, "FATPRODUTOEMPNATCODSRV"},
        {"origem", [this] { Abre<TFrmOrigMercEmpresa>(QStringLiteral("P1")); }, "ORIGMERCEMPRESA"},
    };
    for (const auto& tela : telas) {
        SCOPED_TRACE(tela.Nome);
        tela.Abre();
        const qint64 antes = Conta(QStringLiteral("SELECT COUNT(1) FROM ") + QString::fromLatin1(tela.Tabela));
        ASSERT_NE(m_screen->LookUpForm->Form(), nullptr);
        m_screen->LookUpForm->Form()->Query->First();
        m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
        ASSERT_FALSE(m_screen->BusinessDataSet()->IsEmpty());
        QString mensagem;
        TKxScriptedMessageSink sink({IDYES});
        try {
            m_screen->ToolNavigator1->ButtonClick(nbDeletar);
        } catch (const EKxError& e) {
            mensagem = e.Message();
        }
        if (mensagem.isEmpty() && sink.Count() > 0)
            mensagem = sink.Last().Text;
        EXPECT_EQ(mensagem, QStringLiteral("-Operação não permitida!"));
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(1) FROM ") + QString::fromLatin1(tela.Tabela)), antes);
        m_screen->hide();
        m_screen->DestroyForm();
        m_screen.reset();
    }
}

TEST_F(SubRegistrosProdutoTest, OrigemOitoSemTextoNaPesquisaMasNomeadaNaTela)
{
    auto* tela = Abre<TFrmOrigMercEmpresa>(QStringLiteral("P1"));
    EXPECT_EQ(Listados(QStringLiteral("ORIGEM")), QStringList{QString()});
    m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
    EXPECT_EQ(tela->Origem->currentText(),
              QStringLiteral("8 - Nacional, Mercadoria ou Bem com conteudo de importaçao superior a 70%"));
    const QStringList textos = TFrmOrigMercEmpresa::TextosOrigem();
    ASSERT_EQ(textos.size(), 9);
    EXPECT_EQ(textos.at(0), QStringLiteral("0 - Nacional"));
    EXPECT_TRUE(textos.at(4).endsWith(QLatin1Char(';')));
    EXPECT_TRUE(textos.at(5).startsWith(QStringLiteral("5 - Nac.")));
    EXPECT_TRUE(textos.at(7).endsWith(QStringLiteral("CAMEX.\".")));
    // A new row belongs to the product.
    Novo();
    EXPECT_EQ(Campo("FK_PRODUTO")->AsString(), QStringLiteral("P1"));
    Campo("FK_EMPRESA")->SetAsInteger(2);
    Campo("ORIGMERC")->SetAsString(QStringLiteral("2"));
    EXPECT_EQ(Grava(), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM ORIGMERCEMPRESA WHERE FK_PRODUTO = 'P1' AND FK_EMPRESA = 2 AND ORIGMERC = '2'"), 1);
}

TEST_F(SubRegistrosProdutoTest, CodigoAlternativoNovoDoProduto)
{
    Abre<TFrmCodigoAlternativo>(QStringLiteral("P2"));
    EXPECT_EQ(Listados(QStringLiteral("Código")), QStringList{});
    Novo();
    EXPECT_EQ(Campo("FK_PRODUTO")->AsString(), QStringLiteral("P2"));
    Campo("CODIGOALTERNATIVO")->SetAsString(QStringLiteral("FORN-77"));
    EXPECT_EQ(Grava(), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTOCODALTERNATIVO WHERE FK_PRODUTO = 'P2' AND CODIGOALTERNATIVO = 'FORN-77'"),
              1);
}

// A new product without a code has no rows to keep: its registers do not open.
TEST_F(SubRegistrosProdutoTest, SemProdutoOCadastroNaoAbre)
{
    auto produto = std::make_unique<TManProduto>();
    produto->CreateForm();
    produto->show();
    produto->KxPageControl->setCurrentWidget(produto->KxPagDados);
    produto->ToolNavigator1->ButtonClick(nbNovo);
    bool aberto = false;
    TKxModalRunner anterior = KxSetModalRunner([&](QDialog*) {
        aberto = true;
        return int(QDialog::Rejected);
    });
    TKxScriptedMessageSink sink({IDYES});
    produto->findChild<QPushButton*>(QStringLiteral("btnCodigosAlternativos"))->click();
    KxSetModalRunner(anterior);
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(sink.Texts().join(QLatin1Char('|')).contains(QStringLiteral("Nenhum produto selecionado!")));
    produto->ToolNavigator1->ButtonClick(nbCancelar);
    produto->hide();
    produto->DestroyForm();
}

// The rights the product screen hands over hold on the register.
TEST_F(SubRegistrosProdutoTest, DireitosDaTelaDoProdutoValemNoCadastro)
{
    auto screen = std::make_unique<TFrmCodigoAlternativo>();
    screen->setProperty("Produto", QStringLiteral("P1"));
    screen->SetDireitos(QStringLiteral("0100"));
    screen->CreateForm();
    screen->show();
    m_screen = std::move(screen);
    m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
    TKxScriptedMessageSink sink;
    try {
        m_screen->ToolNavigator1->ButtonClick(nbNovo);
    } catch (const EKxError&) {
    }
    EXPECT_NE(m_screen->BusinessDataSet()->State(), dsInsert);
    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_EQ(m_screen->BusinessDataSet()->State(), dsEdit);
}

// Each button of the product screen opens its register modally, for the
// product on display (and the session company), with the screen's rights.
TEST_F(SubRegistrosProdutoTest, AbertosPelaTelaDoProdutoComOProdutoPreenchido)
{
    RunTimeSession()->SetCompany(2);
    auto produto = std::make_unique<TManProduto>();
    produto->SetDireitos(QStringLiteral("1100"));
    produto->CreateForm();
    produto->show();
    produto->PopMessage(TMsgObject(), {QStringLiteral("LOCAL ESTOQUE"), QStringLiteral("P1")});
    ASSERT_TRUE(produto->Produto()->Active());

    const struct {
        const char* Botao;
        const char* Classe;
        int Empresa;
    } casos[] = {
        {"btnCodigosAlternativos", "TFrmCodigoAlternativo", 0},
        {"btnEstqMinEmpresa", "TFrmEstoqueMininoEmpresa", 0},
        {"btnDefinirPorEmpresa", "TfrmProdutoEmpNatCodSrv", 2},
        {"btnOrigemPorEmpresa", "TFrmOrigMercEmpresa", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Botao);
        auto* botao = produto->findChild<QPushButton*>(QString::fromLatin1(caso.Botao));
        ASSERT_NE(botao, nullptr);
        EXPECT_FALSE(botao->isHidden());
        // The buttons live on the panels open while the product is edited.
        if (!produto->ProdutoEditando())
            produto->ToolNavigator1->ButtonClick(nbEditar);
        ASSERT_TRUE(botao->isEnabled());
        QString classe, produtoTela, direitos, novoProduto;
        int empresa = -1;
        bool modal = false;
        TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialog) {
            auto* tela = qobject_cast<TFrmSubRegistroProduto*>(dialog);
            if (!tela)
                return int(QDialog::Rejected);
            modal = true;
            classe = QString::fromLatin1(tela->metaObject()->className());
            produtoTela = tela->Produto();
            direitos = tela->Direitos();
            tela->show();
            if (caso.Empresa)
                empresa = tela->Empresa();
            tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
            tela->ToolNavigator1->ButtonClick(nbNovo);
            TKxField* campo = tela->BusinessDataSet()->FindField(QStringLiteral("FK_PRODUTO"));
            novoProduto = campo ? campo->AsString() : QString();
            TKxScriptedMessageSink sink({IDYES});
            tela->ToolNavigator1->ButtonClick(nbCancelar);
            tela->hide();
            return int(QDialog::Accepted);
        });
        botao->click();
        KxSetModalRunner(anterior);
        EXPECT_TRUE(modal);
        EXPECT_EQ(classe, QString::fromLatin1(caso.Classe));
        EXPECT_EQ(produtoTela, QStringLiteral("P1"));
        EXPECT_EQ(novoProduto, QStringLiteral("P1"));
        EXPECT_EQ(direitos, QStringLiteral("1100"));
        if (caso.Empresa) {
            EXPECT_EQ(empresa, caso.Empresa);
        }
    }
    // The origin's button saved the product before opening its register.
    EXPECT_FALSE(produto->ProdutoEditando());
    produto->hide();
    produto->DestroyForm();
}

}  // namespace
