// The address label wizard offscreen: the selection's checks, the rows found
// in the grid, all marked and printed with three copies each.
#include "frmetiquetaimpressaonnf.h"

#include "etiqueta.h"
#include "etiquetadata.h"
#include "etiquetaimpressaohandle.h"
#include "etiquetarave.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class EtiquetaImpressaoTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (5, 'CINCO', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (10, 'DEZ', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (1, 5, 'ANA', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (2, 10, 'BIA', '1')",
        });
        TEtiqueta modelo(TEtiqueta::Prefixo + "A4");
        modelo.TamanhoPapel = QStringLiteral("A4");
        modelo.Save();
        TEtiquetaData dados(TEtiquetaData::Chave("correio", "Cliente"));
        dados.TipoEtiqueta = QStringLiteral("Cliente");
        dados.ModeloEtiqueta = QStringLiteral("A4");
        dados.Colunas = QStringLiteral("nome,contato");
        dados.Legendas = {{QStringLiteral("Contato"), QStringLiteral("A/C")}};
        dados.Save();
        TEtiquetaImpressaoHandle::Visualizacao = [this](TEtiquetaRave& etiquetas) {
            for (etiquetas.Dados->First(); !etiquetas.Dados->Eof(); etiquetas.Dados->Next())
                m_impressas << etiquetas.Dados->FieldByName("NOME")->AsString() + "|"
                        + etiquetas.Dados->FieldByName("CONTATO")->AsString();
        };
    }
    void TearDown() override { TEtiquetaImpressaoHandle::Visualizacao = nullptr; }

    TKxTestDatabase m_db;
    QStringList m_impressas;
};

TEST_F(EtiquetaImpressaoTelaTest, ChecagensDaSelecao)
{
    TFrmEtiquetaImpressaoNNF tela;
    tela.CreateForm();
    struct Caso {
        int inicial, final;
        bool tipo;
        const char* mensagem;
    } casos[] = {
        {0, 5, true, "Informe o cliente inicial."},
        {10, 0, true, "Informe o cliente final."},
        {5, 10, false, "Informe o tipo de etiqueta."},
        {10, 5, true, "Cliente final menor que cliente inicial."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        tela.lcCliForInicial->SetValorCampo(c.inicial);
        tela.lcCliForFinal->SetValorCampo(c.final);
        tela.cbTipoEtiqueta->setCurrentIndex(c.tipo ? 0 : -1);
        TKxScriptedMessageSink caixas;
        EXPECT_FALSE(tela.ValidaSelecao());
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8(c.mensagem)});
    }
}

TEST_F(EtiquetaImpressaoTelaTest, MarcaTodosEImprimeTresCopias)
{
    TFrmEtiquetaImpressaoNNF tela;
    tela.CreateForm();
    ASSERT_EQ(tela.cbTipoEtiqueta->count(), 1);
    tela.cbTipoEtiqueta->setCurrentIndex(0);
    tela.lcCliForInicial->SetValorCampo(5);
    tela.lcCliForFinal->SetValorCampo(10);
    ASSERT_TRUE(tela.ValidaSelecao());
    tela.tsDadosShow();
    ASSERT_EQ(tela.dbgDados->DataSource()->DataSet()->RecordCount(), 2);
    tela.btnMarcarClick();
    EXPECT_EQ(tela.btnMarcar->text(), "&Desmarcar Todos");
    tela.seCopias->setValue(3);
    tela.btnImprimirClick();
    EXPECT_EQ(m_impressas.join('/').toStdString(),
              "CINCO|A/C ANA/CINCO|A/C ANA/CINCO|A/C ANA/DEZ|A/C BIA/DEZ|A/C BIA/DEZ|A/C BIA");
    // Unmarked again, nothing prints.
    m_impressas.clear();
    tela.btnMarcarClick();
    tela.btnImprimirClick();
    EXPECT_TRUE(m_impressas.isEmpty());
}

}  // namespace
#include "frmetiquetaprodutoimpressaonnf.h"

#include <QLineEdit>

namespace {

TEST_F(EtiquetaImpressaoTelaTest, ProdutosDeUmaNotaSemCodigosNemSituacao)
{
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAFUSO')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (700, '77', 5, 1, '3')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) VALUES (1, 700, 'P2', 1)",
    });
    TEtiquetaData dados(TEtiquetaData::Chave("gondola", "Produto"));
    dados.TipoEtiqueta = QStringLiteral("Produto");
    dados.ModeloEtiqueta = QStringLiteral("A4");
    dados.Colunas = QStringLiteral("Codigo,Descricao");
    dados.Save();
    TEtiquetaImpressaoHandle::Visualizacao = [this](TEtiquetaRave& etiquetas) {
        for (etiquetas.Dados->First(); !etiquetas.Dados->Eof(); etiquetas.Dados->Next())
            m_impressas << etiquetas.Dados->FieldByName("DESCRICAO")->AsString();
    };
    TFrmEtiquetaProdutoImpressaoNNF tela;
    tela.CreateForm();
    tela.cbTipoEtiqueta->setCurrentIndex(0);
    {
        TKxScriptedMessageSink caixas;
        EXPECT_FALSE(tela.ValidaSelecao());
        EXPECT_EQ(caixas.Texts(), QStringList{"Informe o produto inicial, ou uma Nota de Entrada."});
    }
    tela.edtNFEntrada->setText("700");
    tela.cbSituacao->setCurrentIndex(-1);
    ASSERT_TRUE(tela.ValidaSelecao());
    tela.tsDadosShow();
    ASSERT_EQ(tela.dbgDados->DataSource()->DataSet()->RecordCount(), 1);
    tela.btnMarcarClick();
    tela.seCopias->setValue(2);
    tela.btnImprimirClick();
    EXPECT_EQ(m_impressas.join('/').toStdString(), "PORCA/PORCA");
}

}  // namespace
#include "frmetiquetaimpfaturamentonnf.h"
#include "kxedit.h"
#include "runtimesession.h"

#include <QCheckBox>

namespace {

TEST_F(EtiquetaImpressaoTelaTest, FaturamentoChecagensENotasDaEmpresa)
{
    TFrmEtiquetaImpFaturamentoNNF tela;
    tela.CreateForm();
    struct Caso {
        bool tipo;
        const char* inicial;
        const char* final;
        const char* dataIni;
        const char* dataFim;
        const char* mensagem;
    } casos[] = {
        {false, "", "", "", "", "Informe o tipo de etiqueta."},
        {true, "", "12", "", "", "Informe a Nota Inicial."},
        {true, "10", "", "", "", "Nota Final não pode ser menor que Nota Inicial."},
        {true, "", "", "01/03/2026", "", "Informe a data Final."},
        {true, "", "", "", "01/03/2026", "Informe a data Inicial."},
        {true, "", "", "10/03/2026", "01/03/2026", "Data final menor que data inicial !!!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        tela.cbTipoEtiqueta->setCurrentIndex(c.tipo ? 0 : -1);
        tela.edtNotaInicial->setText(c.inicial);
        tela.edtNotaFinal->setText(c.final);
        tela.edtDataInicial->setText(c.dataIni);
        tela.edtDataFinal->setText(c.dataFim);
        TKxScriptedMessageSink caixas;
        EXPECT_FALSE(tela.ValidaSelecao());
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    tela.edtNotaInicial->setText("7");
    tela.NotaExit(tela.edtNotaInicial);
    EXPECT_EQ(tela.edtNotaInicial->text(), "000007");

    // No numbers and no dates: every billed note of the company with a default delivery address.
    m_db.Execute({
        "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
        "MATCHING (PK_NOTASAIDASTATUS)",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDERECO, ENTREGA, ENDDEFAULT) VALUES (1, 5, 'RUA', '1', '1')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (801, '000010', 5, 1, '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (801, '2026-03-10')",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (801, 2)",
    });
    RunTimeSession()->SetCompany(1);
    tela.cbTipoEtiqueta->setCurrentIndex(0);
    tela.edtNotaInicial->clear();
    tela.edtNotaFinal->clear();
    tela.edtDataInicial->clear();
    tela.edtDataFinal->clear();
    ASSERT_TRUE(tela.ValidaSelecao());
    tela.tsDadosShow();
    EXPECT_EQ(tela.dbgDados->DataSource()->DataSet()->RecordCount(), 1);

    TFrmEtiquetaImpFaturamentoContServicoNNF contrato;
    EXPECT_TRUE(contrato.ckbPorCliente->isHidden());
    EXPECT_FALSE(contrato.ckbPorCliente->isChecked());
}

// The search forms beside the product codes and the physical addresses put the
// picked row's code or address in their text.
TEST_F(EtiquetaImpressaoTelaTest, BuscasDeCodigoEEnderecoFisico)
{
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAFUSO')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, ENDERECOFISICO) VALUES (1, 'P1', 'A-01')",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, ENDERECOFISICO) VALUES (2, 'P2', 'B-07')",
    });
    TFrmEtiquetaProdutoImpressaoNNF tela;
    tela.CreateForm();
    struct Caso {
        TLookUpForm* busca;
        QLineEdit* edit;
        const char* campo;
        const char* valor;
    };
    const Caso casos[] = {
        {tela.lkProdutoInicial, tela.edtProdutoInicial, "DESCRICAORED", "PORCA"},
        {tela.lkProdutoFinal, tela.edtProdutoFinal, "DESCRICAORED", "PARAFUSO"},
        {tela.lkEnderecoInicial, tela.edtEnderecoInicial, "ENDERECOFISICO", "A-01"},
        {tela.lkEnderecoFinal, tela.edtEnderecoFinal, "ENDERECOFISICO", "B-07"},
    };
    const char* esperados[] = {"P2", "P1", "A-01", "B-07"};
    int i = 0;
    for (const Caso& caso : casos) {
        const QString campo = QString::fromLatin1(caso.campo);
        const QString valor = QString::fromLatin1(caso.valor);
        TLookUpForm::ModalRunner = [campo, valor](TLookUpFrm* form) {
            form->FormShow();
            form->Search();
            if (!form->Query->Locate(campo, valor))
                return int(QDialog::Rejected);
            form->RetornaValor();
            return int(QDialog::Accepted);
        };
        caso.busca->Execute();
        EXPECT_EQ(caso.edit->text().toStdString(), esperados[i++]) << caso.valor;
    }
    TLookUpForm::ModalRunner = nullptr;
}

}  // namespace
