// The layout editor, offscreen: overlapping columns stop the save, the kinds
// of line and the columns are kept in the layout's definition, a ".lay" file
// gives back the same definition, and a profile's presets reach new layouts.
#include "manlayoutedi.h"
#include "manlayoutediline.h"

#include "dcmetamanager.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace layoutedi_screens_test {

class LayoutEdiScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            delete m_tela;
        }
    }

    TmanLayOutEDI* Abre(const std::function<void(TmanLayOutEDI*)>& presets = {})
    {
        m_tela = new TmanLayOutEDI;
        if (presets)
            presets(m_tela);
        m_tela->CreateForm();
        m_tela->show();
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        return m_tela;
    }

    QStringList Clica(int botao)
    {
        TKxScriptedMessageSink sink({IDYES});
        m_tela->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }

    // A new layout with one kind of line ("1 - Detalhe") and, when given,
    // its columns as (start, end) pairs.
    void NovoLayout(const QVector<QPair<int, int>>& colunas)
    {
        Clica(nbNovo);
        TKxDataSet* linha = m_tela->qEDILayout;
        linha->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("CNAB 400"));
        linha->FieldByName(QStringLiteral("VERSAO"))->SetAsString(QStringLiteral("1.0"));
        m_tela->sg->item(0, 1)->setText(QStringLiteral("1"));
        m_tela->sg->item(0, 2)->setText(QStringLiteral("Detalhe"));
        m_tela->sg->item(1, 1)->setText(QStringLiteral("9"));  // no description: dropped
        m_tela->pgcLinhasChange();
        ASSERT_EQ(m_tela->LineList->count(), 1);
        m_tela->LineList->setCurrentIndex(0);
        EXPECT_EQ(m_tela->fraColunas->Linha(), QStringLiteral("1"));
        PoeColunas(colunas);
    }

    void PoeColunas(const QVector<QPair<int, int>>& colunas)
    {
        TKxClientDataSet* ds = m_tela->Formato()->Colunas();
        ds->First();
        while (!ds->Eof())
            ds->Delete();
        int n = 0;
        for (const auto& [inicio, fim] : colunas) {
            ds->Append();
            ds->FieldByName(QStringLiteral("Linha"))->SetAsString(QStringLiteral("1"));
            ds->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("C%1").arg(++n));
            ds->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(inicio);
            ds->FieldByName(QStringLiteral("Fim"))->SetAsInteger(fim);
            ds->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(fim - inicio + 1);
            ds->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("C"));
            ds->Post();
        }
    }

    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), sql);
        return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().first());
    }

    TKxTestDatabase m_db;
    TmanLayOutEDI* m_tela = nullptr;
};

TEST_F(LayoutEdiScreen, OverlappingColumnsStopTheSave)
{
    Abre();
    NovoLayout({});
    const struct {
        const char* nome;
        QVector<QPair<int, int>> colunas;
        bool aceita;
    } casos[] = {
        {"1-10 e 10-15", {{1, 10}, {10, 15}}, false},
        {"1-10 e 11-20", {{1, 10}, {11, 20}}, true},
        {"começa em 0", {{0, 4}, {5, 9}}, true},
        {"fora de ordem e sobrepostas", {{11, 20}, {1, 11}}, false},
    };
    for (const auto& caso : casos) {
        PoeColunas(caso.colunas);
        TKxScriptedMessageSink sink;
        bool trap = true;
        m_tela->ToolNavigator1BeforeManagerRec(kxNavGravar, trap);
        EXPECT_EQ(trap, caso.aceita) << caso.nome;
        EXPECT_EQ(sink.Texts(), caso.aceita ? QStringList()
                                            : QStringList{QStringLiteral(
                                                  "Coluna esta sobrepondo a anterior, é necessário corrigi-la!")})
            << caso.nome;
    }
}

TEST_F(LayoutEdiScreen, SavedDefinitionKeepsKindsAndColumnsAndRefusesMissingDescriptions)
{
    Abre();
    NovoLayout({{1, 10}, {11, 20}});
    m_tela->qEDILayout->FieldByName(QStringLiteral("VERSAO"))->SetAsString(QString());
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("Versão não pode estar vazia!")});
    m_tela->qEDILayout->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral(" "));
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("Descrição do Layout não pode estar vazia!")});
    m_tela->qEDILayout->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("CNAB 400"));
    m_tela->qEDILayout->FieldByName(QStringLiteral("VERSAO"))->SetAsString(QStringLiteral("2"));
    EXPECT_EQ(Clica(nbGravar), QStringList());
    EXPECT_FALSE(m_tela->Edicao());

    TKxFormatText lido;
    // The layout saved here, beside those the program ships.
    lido.SetDefinicao(Coluna(QStringLiteral("SELECT EDILAYOUT FROM ALLEDILAYOUT WHERE DESCRICAO = 'CNAB 400'")));
    EXPECT_EQ(lido.InfoGeral()->FieldByName(QStringLiteral("Linhas"))->AsString(), QStringLiteral("1 - Detalhe\r\n"));
    EXPECT_EQ(lido.InfoGeral()->FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("CNAB 400"));
    EXPECT_EQ(lido.Colunas()->RecordCount(), 2);
}

TEST_F(LayoutEdiScreen, LayFileRoundTripAndLoadingWhileEditingOverwritesTheRow)
{
    Abre();
    NovoLayout({{1, 10}, {11, 20}});
    m_tela->qEDILayout->FieldByName(QStringLiteral("OBJETIVO"))->SetAsString(QStringLiteral("E"));
    ASSERT_EQ(Clica(nbGravar), QStringList());
    const QString definicao = m_tela->Formato()->GetDefinicao();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("itau.lay"));
    TmanLayOutEDI::EscolheArquivo = [&](bool) { return arquivo; };
    m_tela->btSaveLayoutClick();
    TmanLayOutEDI::EscolheArquivo = nullptr;

    // Another layout being edited takes the file's definition and descriptive columns.
    Clica(nbNovo);
    TKxDataSet* linha = m_tela->qEDILayout;
    linha->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("OUTRO"));
    linha->FieldByName(QStringLiteral("VERSAO"))->SetAsString(QStringLiteral("9"));
    linha->FieldByName(QStringLiteral("OBJETIVO"))->SetAsString(QStringLiteral("A"));
    m_tela->CarregaLayoutDe(arquivo);
    EXPECT_EQ(m_tela->Formato()->GetDefinicao(), definicao);
    EXPECT_EQ(linha->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("CNAB 400"));
    EXPECT_EQ(linha->FieldByName(QStringLiteral("VERSAO"))->AsString(), QStringLiteral("1.0"));
    EXPECT_EQ(linha->FieldByName(QStringLiteral("OBJETIVO"))->AsString(), QStringLiteral("E"));
    EXPECT_EQ(m_tela->LineList->count(), 1);
    EXPECT_EQ(Clica(nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM ALLEDILAYOUT WHERE DESCRICAO = 'CNAB 400'")),
              QStringLiteral("2"));
}

TEST_F(LayoutEdiScreen, PresetsOfAProfileReachNewLayouts)
{
    Abre([](TmanLayOutEDI* tela) {
        tela->SetTipoEDI(4);
        tela->SetObjetivo(QStringLiteral("R"));
        tela->SetTituloIdentificador(QStringLiteral("Cod.Banco"));
        tela->SetIdentificador(341);
    });
    EXPECT_TRUE(m_tela->windowTitle().startsWith(QStringLiteral("Editor de Layout de EDI - Arquivos Bancários")))
        << m_tela->windowTitle().toStdString();
    EXPECT_EQ(m_tela->IDForCliInfo->Caption(), QStringLiteral("Cod.Banco"));
    EXPECT_FALSE(m_tela->IDForCliInfo->isEnabled());
    Clica(nbNovo);
    TKxDataSet* linha = m_tela->qEDILayout;
    EXPECT_EQ(linha->FieldByName(QStringLiteral("FK_EDITIPO"))->AsInteger(), 4);
    EXPECT_EQ(linha->FieldByName(QStringLiteral("OBJETIVO"))->AsString(), QStringLiteral("R"));
    EXPECT_EQ(linha->FieldByName(QStringLiteral("IDFORCLIINFO"))->AsInteger(), 341);
    EXPECT_TRUE(m_tela->fraColunas->Macros().contains(QStringLiteral("#TITULO_VALOR")));
    EXPECT_FALSE(m_tela->btSaveLayout->isEnabled());
    EXPECT_TRUE(m_tela->btLoadLayout->isEnabled());
    Clica(nbCancelar);

    TmanLayOutEDI semTitulo;
    semTitulo.SetTituloIdentificador(QString());
    EXPECT_TRUE(semTitulo.IDForCliInfo->isHidden());
}

// The column edits: leaving the end sets the size, the content is kept in
// upper case and a macro must be one of the type's, and a column is saved
// under the kind of line shown.
TEST_F(LayoutEdiScreen, ColumnEditsWorkOutSizeAndCheckTheMacro)
{
    Abre();
    NovoLayout({});
    m_tela->fraColunas->SetTipoEDI(4);
    TKxToolNavigator* nav = m_tela->fraColunas->navColunas;
    TKxClientDataSet* colunas = m_tela->Formato()->Colunas();
    {
        TKxScriptedMessageSink sink;
        nav->ButtonClick(nbNovo);
        EXPECT_EQ(sink.Count(), 0);
    }
    ASSERT_EQ(colunas->State(), dsInsert);
    EXPECT_EQ(colunas->FieldByName(QStringLiteral("Linha"))->AsString(), QStringLiteral("1"));
    colunas->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Valor"));
    colunas->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(5);
    colunas->FieldByName(QStringLiteral("Fim"))->SetAsInteger(9);
    EXPECT_TRUE(m_tela->fraColunas->ValidaDados(m_tela->fraColunas->Fim));
    EXPECT_EQ(colunas->FieldByName(QStringLiteral("Tamanho"))->AsInteger(), 5);
    colunas->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("N"));
    colunas->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QStringLiteral("#titulo_nada"));
    {
        TKxScriptedMessageSink sink;
        nav->ButtonClick(nbGravar);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Macro de Layout informada é inválida!")});
    }
    EXPECT_EQ(colunas->State(), dsInsert);
    colunas->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QStringLiteral("#titulo_valor"));
    {
        TKxScriptedMessageSink sink;
        nav->ButtonClick(nbGravar);
        EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(colunas->State(), dsBrowse);
    EXPECT_EQ(colunas->FieldByName(QStringLiteral("Conteudo"))->AsString(), QStringLiteral("#TITULO_VALOR"));
    EXPECT_EQ(colunas->RecordCount(), 1);
    Clica(nbCancelar);
}

// Tab past the blank description of a new column refuses nothing (the save
// tells it); typed in and left blank, it is refused as it is left.
TEST_F(LayoutEdiScreen, BlankColumnDescriptionIsRefusedOnLeavingOnlyAfterTyping)
{
    Abre();
    QApplication::setActiveWindow(m_tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_tela));
    NovoLayout({});
    m_tela->fraColunas->SetTipoEDI(4);
    TKxToolNavigator* nav = m_tela->fraColunas->navColunas;
    TKxClientDataSet* colunas = m_tela->Formato()->Colunas();
    {
        TKxScriptedMessageSink sink;
        nav->ButtonClick(nbNovo);
    }
    ASSERT_EQ(colunas->State(), dsInsert);
    TLabelDBEdit* descricao = m_tela->fraColunas->Descricao;
    QApplication::processEvents();
    {
        TKxScriptedMessageSink sink;
        descricao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(descricao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(descricao->hasFocus());
    }
    {
        TKxScriptedMessageSink sink;
        descricao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(descricao, Qt::Key_X);
        QTest::keyClick(descricao, Qt::Key_Backspace);
        QTest::keyClick(descricao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Descrição não pode estar vazia!")});
        EXPECT_TRUE(descricao->hasFocus());
    }
    colunas->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Valor"));
    TKxScriptedMessageSink sink({IDYES});
    colunas->Cancel();
    Clica(nbCancelar);
}

}  // namespace layoutedi_screens_test
