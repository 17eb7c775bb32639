// The smaller registers of the product area, offscreen: the codifier tables
// and the code generator (and the product screen taking its code), vehicle
// brands and models with the model picture, units of measure, packagings and
// raw-material types with their hand-over to the outside interchange; and
// their menu leaves.
#include "frmgeradorcodigo.h"
#include "frmtabelascodificador.h"
#include "frmtipomateriaprima.h"
#include "frmveiculosmarca.h"
#include "frmveiculosmodelos.h"
#include "manembalagens.h"
#include "manproduto.h"
#include "manprodutooutros.h"
#include "manunidadefisica.h"

#include "actioncatalogue.h"
#include "codificador.h"
#include "contratoexportacaohandle.h"
#include "dcmetamanager.h"
#include "dmprod.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manprodutoregras.h"
#include "msgstack.h"
#include "registersscreens.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "testdatabase.h"
#include "tipomateriaprima.h"
#include "veiculosmodelos.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

class CadastrosProdutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        RegisterRegistersScreens();
    }
    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        TLookUpForm::ModalRunner = nullptr;
        TManProdutoRegras::Exporta = nullptr;
        TVeiculosModelos::SetPastaImagens(QString());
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

    template <class T>
    std::unique_ptr<T> Abre(QAction* acao = nullptr)
    {
        auto screen = std::make_unique<T>();
        if (acao)
            screen->SetAcao(acao);
        screen->CreateForm();
        screen->show();
        return screen;
    }

    template <class T>
    static void Fecha(std::unique_ptr<T>& screen)
    {
        screen->hide();
        screen->DestroyForm();
        screen.reset();
    }

    qint64 Conta(const QString& sql) { return kxsql::Key(kxsql::Select(m_db.Connection(), sql).value(0).value(0)); }

    TKxTestDatabase m_db;
};

// --- codifier

TEST_F(CadastrosProdutoTest, TabelaDoCodificadorNumeraPorTabela)
{
    m_db.Execute({"INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (1, 2, 12, 'MARCA')",
                  "ALTER SEQUENCE FATPRODUTOCODIFICADOR RESTART WITH 10"});
    auto tela = Abre<TFrmTabelasCodificador>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    TKxDataSet* ds = tela->BusinessDataSet();
    ds->FieldByName(QStringLiteral("TIPO"))->SetAsInteger(1);
    tela->cbtabelaChange();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);
    ds->FieldByName(QStringLiteral("TIPO"))->SetAsInteger(2);
    tela->cbtabelaChange();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 13);
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("nova marca"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTOCODIFICADOR WHERE TIPO = 2 AND CODIGO = 13 AND DESCRICAO = 'NOVA MARCA'"), 1);
    // A code wider than its positions is refused on save.
    tela->ToolNavigator1->ButtonClick(nbNovo);
    ds->FieldByName(QStringLiteral("TIPO"))->SetAsInteger(0);
    ds->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(100);
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("LARGA"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("-O código deve estar entre 0 e 99!")});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTOCODIFICADOR"), 2);
    Clica(tela->ToolNavigator1, nbCancelar);
    Fecha(tela);
}

// Picks the row of a part's search whose code is `codigo`.
void Escolhe(const QString& parte, int codigo)
{
    TLookUpForm::ModalRunner = [parte, codigo](TLookUpFrm* form) {
        form->FormShow();
        if (!form->Query->Active())
            form->Search();
        if (!form->Query->Locate(parte, codigo))
            return int(QDialog::Rejected);
        form->RetornaValor();
        return int(QDialog::Accepted);
    };
}

TEST_F(CadastrosProdutoTest, GeradorComOsQuatroCodigos)
{
    m_db.Execute({
        "INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (1, 0, 3, 'ORIGEM')",
        "INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (2, 1, 7, 'TIPO')",
        "INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (3, 2, 12, 'MARCA')",
        "INSERT INTO FATPRODUTOCODIFICADOR (PK_PRODUTOCODIFICADOR, TIPO, CODIGO, DESCRICAO) VALUES (4, 3, 45, 'ITEM')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED) VALUES ('030712000450041', 'X')",
    });
    auto gerador = Abre<TFrmGeradorCodigo>();
    // Nothing until the four parts are chosen.
    gerador->btn1->click();
    EXPECT_EQ(gerador->Resultado(), QString());
    Escolhe(QStringLiteral("ORIGEM"), 3);
    gerador->LookUpForm->Execute();
    Escolhe(QStringLiteral("TIPO"), 7);
    gerador->LookUpForm1->Execute();
    Escolhe(QStringLiteral("MARCA"), 12);
    gerador->LookUpForm2->Execute();
    gerador->btn1->click();
    EXPECT_EQ(gerador->Resultado(), QString());
    Escolhe(QStringLiteral("ITEM"), 45);
    gerador->LookUpForm3->Execute();
    EXPECT_EQ(gerador->lbOrigem->text() + QLatin1Char(' ') + gerador->lbTipo->text() + QLatin1Char(' ')
                  + gerador->lbMarca->text() + QLatin1Char(' ') + gerador->lbItem->text(),
              QStringLiteral("03 07 12 00045"));
    gerador->btn1->click();
    EXPECT_EQ(gerador->Resultado(), QStringLiteral("030712000450042"));
    EXPECT_EQ(gerador->lbResultado->text(), QStringLiteral("030712000450042"));
    // "Tabelas" opens the codifier register beside it.
    gerador->btn2->click();
    ASSERT_NE(gerador->Tabelas(), nullptr);
    EXPECT_TRUE(gerador->Tabelas()->isVisible());
    Fecha(gerador);
}

TEST_F(CadastrosProdutoTest, TelaDoProdutoRecebeOCodigoGerado)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET USARCODIFICADOR = '1'",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED) VALUES ('010101000010007', 'X')"});
    auto produto = Abre<TManProduto>();
    produto->KxPageControl->setCurrentWidget(produto->KxPagDados);
    EXPECT_TRUE(produto->btnCodificador->isHidden());
    produto->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_FALSE(produto->btnCodificador->isHidden());
    bool modal = false;
    TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialog) {
        auto* gerador = qobject_cast<TFrmGeradorCodigo*>(dialog);
        if (!gerador)
            return int(QDialog::Rejected);
        modal = true;
        gerador->lbOrigem->setText(QStringLiteral("01"));
        gerador->lbTipo->setText(QStringLiteral("01"));
        gerador->lbMarca->setText(QStringLiteral("01"));
        gerador->lbItem->setText(QStringLiteral("00001"));
        gerador->btn1->click();
        gerador->Button1->click();
        return gerador->result();
    });
    produto->btnCodificador->click();
    KxSetModalRunner(anterior);
    EXPECT_TRUE(modal);
    EXPECT_EQ(produto->Produto()->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString(), QStringLiteral("010101000010008"));
    // Closed without generating: the code stays as it was.
    anterior = KxSetModalRunner([](QDialog* dialog) { return dialog->result(); });
    produto->btnCodificador->click();
    KxSetModalRunner(anterior);
    EXPECT_EQ(produto->Produto()->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString(), QStringLiteral("010101000010008"));
    TKxScriptedMessageSink sink({IDYES});
    produto->ToolNavigator1->ButtonClick(nbCancelar);
    Fecha(produto);
}

// --- vehicles

TEST_F(CadastrosProdutoTest, MarcaComOTituloDaAcao)
{
    QAction veiculos;
    veiculos.setObjectName(QStringLiteral("actTipoVeiculos"));
    auto menu = Abre<TfrmVeiculosMarca>(&veiculos);
    EXPECT_EQ(menu->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Tipo de Veículo"));
    Fecha(menu);
    auto botao = Abre<TfrmVeiculosMarca>();
    EXPECT_EQ(botao->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Marcas"));
    botao->KxPageControl->setCurrentWidget(botao->KxPagDados);
    botao->ToolNavigator1->ButtonClick(nbNovo);
    botao->BusinessDataSet()->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("FIAT"));
    EXPECT_EQ(Clica(botao->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM VEICULOSMARCA WHERE DESCRICAO = 'FIAT'"), 1);
    EXPECT_EQ(Clica(botao->ToolNavigator1, nbDeletar), QStringList{QStringLiteral("-Operação não permitida!")});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM VEICULOSMARCA"), 1);
    Fecha(botao);
}

TEST_F(CadastrosProdutoTest, ImagemDoModeloCopiadaEMostradaNaTelaDoProduto)
{
    QTemporaryDir dir;
    TVeiculosModelos::SetPastaImagens(QDir(dir.path()).filePath(QStringLiteral("Imagens")));
    m_db.Execute({
        "INSERT INTO VEICULOSMARCA (PK_MARCA, DESCRICAO) VALUES (3, 'FIAT')",
        "INSERT INTO VEICULOSMODELOS (PK_VEICULOSMODELOS, MODELO, FK_MARCA) VALUES (12, 'UNO', 3)",
        "INSERT INTO VEICULOSMODELOS (PK_VEICULOSMODELOS, MODELO, FK_MARCA) VALUES (13, 'PALIO', 3)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PECA', 'PECA')",
        "INSERT INTO FATPRODMODELOS (PK_PRODMODELOS, FK_PRODUTO, FK_VEICULOSMODELOS) VALUES (1, 'P1', 12)",
    });
    const QString escolhida = QDir(dir.path()).filePath(QStringLiteral("uno.bmp"));
    QImage imagem(4, 3, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(escolhida, "BMP"));

    auto modelos = Abre<TfrmVeiculosModelos>();
    ASSERT_NE(modelos->LookUpForm->Form(), nullptr);
    ASSERT_TRUE(modelos->LookUpForm->Form()->Query->Locate(QStringLiteral("ID"), 13));
    {
        // A model without a picture shows none and says nothing.
        TKxScriptedMessageSink sink;
        modelos->KxPageControl->setCurrentWidget(modelos->KxPagDados);
        EXPECT_EQ(modelos->BusinessDataSet()->FieldByName(QStringLiteral("MODELO"))->AsString(), QStringLiteral("PALIO"));
        EXPECT_TRUE(modelos->Image1->pixmap().isNull());
        EXPECT_EQ(sink.Count(), 0);
    }
    modelos->KxPageControl->setCurrentWidget(modelos->KxPagPesquisa);
    ASSERT_TRUE(modelos->LookUpForm->Form()->Query->Locate(QStringLiteral("ID"), 12));
    modelos->KxPageControl->setCurrentWidget(modelos->KxPagDados);
    modelos->ToolNavigator1->ButtonClick(nbEditar);
    modelos->EscolheImagem = [escolhida] { return escolhida; };
    modelos->btnImagem->click();
    const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("Imagens/3_12.bmp"));
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_FALSE(modelos->Image1->pixmap().isNull());
    Clica(modelos->ToolNavigator1, nbCancelar);
    Fecha(modelos);

    auto produto = Abre<TManProduto>();
    produto->PopMessage(TMsgObject(), {QStringLiteral("LOCAL ESTOQUE"), QStringLiteral("P1")});
    ASSERT_TRUE(produto->Dm()->qModelos->Active());
    produto->Outros()->MostraImagemModelo();
    EXPECT_FALSE(produto->Outros()->imgModelo->pixmap().isNull());
    Fecha(produto);
}

// --- units and packagings

TEST_F(CadastrosProdutoTest, UnidadeComCodigoExistenteRecusadaSoNaInclusao)
{
    // Only this unit, in place of the ones the database comes with.
    m_db.Execute({"DELETE FROM FATUNIDADEFISICA",
                  "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12)"});
    auto tela = Abre<TManUnidadeFisica>();
    TKxDataSet* ds = tela->DataSetCadastro();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(tela->ldbUnidadeFisica->isEnabled());
    ds->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->SetAsString(QStringLiteral("cx"));
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("outra caixa"));
    ds->FieldByName(QStringLiteral("FATOR"))->SetAsFloat(6);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("O Codigo CX já existe!")});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATUNIDADEFISICA"), 1);
    // The other checks, in screen order.
    ds->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->SetAsString(QStringLiteral("pc"));
    ds->FieldByName(QStringLiteral("FATOR"))->SetValue(QVariant());
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("O campo Fator não pode ser zero!")});
    ds->FieldByName(QStringLiteral("FATOR"))->SetAsFloat(0.1234567);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'PC' AND DESCRICAO = 'OUTRA CAIXA' "
                    "AND FATOR = 0.1234567"),
              1);
    EXPECT_FALSE(tela->pnlEdit->isEnabled());
    EXPECT_EQ(tela->ldbFator->text(), QStringLiteral("0,1234567"));
    // Editing an existing unit does not check its code.
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("COD"), QStringLiteral("PC")));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->AsString(), QStringLiteral("PC"));
    EXPECT_FALSE(tela->ldbUnidadeFisica->isEnabled());
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PECA"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'PC' AND DESCRICAO = 'PECA'"), 1);
    Fecha(tela);
}

// Editing right after adding a unit edits the unit just added, not the one the
// search had chosen before.
TEST_F(CadastrosProdutoTest, EditarLogoAposIncluirEditaAUnidadeIncluida)
{
    // Only this unit, in place of the ones the database comes with.
    m_db.Execute({"DELETE FROM FATUNIDADEFISICA",
                  "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12)"});
    auto tela = Abre<TManUnidadeFisica>();
    TKxDataSet* ds = tela->DataSetCadastro();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_EQ(ds->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->AsString(), QStringLiteral("CX"));
    tela->ToolNavigator1->ButtonClick(nbNovo);
    ds->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->SetAsString(QStringLiteral("KG"));
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("QUILO"));
    ds->FieldByName(QStringLiteral("FATOR"))->SetAsFloat(1);
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    tela->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PK_UNIDADEFISICA"))->AsString(), QStringLiteral("KG"));
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("QUILOGRAMA"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'KG' AND DESCRICAO = 'QUILOGRAMA'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'CX' AND DESCRICAO = 'CAIXA'"), 1);
    Fecha(tela);
}

// A key with a quote reaches the data set as a value, never as SQL text.
TEST_F(CadastrosProdutoTest, ChaveDaUnidadeViajaComoParametro)
{
    m_db.Execute({"INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('P''C', 'ASPAS', 1)"});
    auto tela = Abre<TManUnidadeFisica>();
    ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("COD"), QStringLiteral("P'C")));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    EXPECT_EQ(tela->DataSetCadastro()->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("ASPAS"));
    Fecha(tela);
}

TEST_F(CadastrosProdutoTest, EmbalagemComCapacidadeZeroRecusada)
{
    m_db.Execute({"UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('L', 'LITRO', 1) MATCHING (PK_UNIDADEFISICA)",
                  "INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, CAPACIDADE, FK_UNIDADEFISICA) "
                  "VALUES ('GAL5', 'GALAO', 5, 'L')"});
    auto tela = Abre<TManEmbalagens>();
    TKxDataSet* ds = tela->DataSetCadastro();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    const struct {
        const char* Codigo;
        const char* Capacidade;
        const char* Unidade;
        const char* Esperado;
    } casos[] = {
        {"gal5", "0", "", "Código já cadastrado !!!"},
        {"", "2", "L", "O campo Codigo não pode estar em branco!"},
        {"LATA", "0", "L", "O campo Capacidade não pode ser zero!"},
        {"LATA", "0,35", "", "O campo Unidade Fisica não pode estar em branco!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Esperado);
        ds->FieldByName(QStringLiteral("PK_EMBALAGEM"))->SetAsString(QString::fromLatin1(caso.Codigo));
        ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("LATA"));
        ds->FieldByName(QStringLiteral("CAPACIDADE"))->SetAsString(QString::fromLatin1(caso.Capacidade));
        ds->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(QString::fromLatin1(caso.Unidade));
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.Esperado)});
        EXPECT_EQ(ds->State(), dsInsert);
    }
    ds->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(QStringLiteral("L"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATEMBALAGEM WHERE PK_EMBALAGEM = 'LATA' AND CAPACIDADE = 0.35"), 1);
    Fecha(tela);
}

// --- raw-material types

TEST_F(CadastrosProdutoTest, TipoMateriaPrimaExportadoSoComOTipo70Ativo)
{
    // The interchange's own hand-over, as the invoicing area installs it;
    // watched to see what it gets and when.
    int chamadas = 0;
    TManProdutoRegras::Exporta = [&chamadas, this](const QString& raiz, const QStringList& nomes, const QStringList& valores,
                                                  int tipo) {
        ++chamadas;
        // After the commit: the row is there for everyone.
        EXPECT_FALSE(m_db.Connection()->InTransaction());
        EXPECT_EQ(raiz, QStringLiteral("TipoMateriaPrima"));
        EXPECT_EQ(nomes, (QStringList{QStringLiteral("Codigo"), QStringLiteral("Descricao")}));
        EXPECT_EQ(valores.value(1), QStringLiteral("CHAPA"));
        EXPECT_EQ(tipo, 70);
        TContratoExportacaoHandle::ExportaRegistro(raiz, nomes, valores, tipo);
    };
    auto tela = Abre<TFrmTipoMateriaPrima>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(tela->pnlDados->isEnabled());
    tela->BusinessDataSet()->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("CHAPA"));
    tela->ckbLargura->click();
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM TIPOMATERIAPRIMA WHERE DESCRICAO = 'CHAPA' AND LARGURA = 1 AND "
                    "ALTURA = 0"),
              1);
    EXPECT_FALSE(tela->pnlDados->isEnabled());

    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET STATUS = '1' WHERE PK_CONTRATOEXPORTACAO = 70"});
    tela->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{TContratoExportacaoHandle::MsgIndisponivel});
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM TIPOMATERIAPRIMA"), 1);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList{QStringLiteral("-Operação não permitida!")});
    Fecha(tela);
}

// --- menu

TEST_F(CadastrosProdutoTest, CadaCadastroTemFolhaNoMenu)
{
    const char* apelidos[] = {"ACTCOMTABPROUNIFIS", "ACTCOMTABPROEMB", "actTipoVeiculos", "actTipoMateriaPrima"};
    for (const char* apelido : apelidos) {
        SCOPED_TRACE(apelido);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WFATIVIDADE A INNER JOIN WFATIVIDADE P "
                                       "ON P.PK_Atividade = A.FK_Atividade INNER JOIN WFCELULAATIVIDADE C "
                                       "ON C.FK_Atividade = A.PK_Atividade AND C.FK_Celula = 1 "
                                       "WHERE A.Apelido = '%1' AND P.Apelido = 'ACTTABGER'")
                            .arg(QString::fromLatin1(apelido))),
                  1);
        const TAcaoCatalogo* acao = FindAcaoCatalogo(QString::fromLatin1(apelido));
        ASSERT_NE(acao, nullptr);
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass))) << acao->FormClass;
    }
}

}  // namespace
