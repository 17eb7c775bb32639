// The parameter form of a report run: its panels (masks, captions, sizes, the
// distinct-value search with its checked names), the print options, and the
// processor asking its parameters through the form.
#include "grconsulta_fixture.h"

#include "dccolumn.h"
#include "formlauncher.h"
#include "frmparamlist.h"
#include "grfrmparamopc.h"
#include "grparampanel.h"
#include "grparamrules.h"
#include "grformula.h"
#include "grprocessor.h"
#include "grprogram.h"
#include "grquerysql.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "reportsscreens.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using ColunaPtr = std::unique_ptr<TGRMetaColumnInfo>;

// Reads every value of the parameter as text, in index order, through ValueText. A parameter with
// no values gives an empty list.
QStringList Valores(const TGRQueryParam* param)
{
    QStringList valores;
    for (int i = 0; i < param->Values()->Count(); ++i)
        valores << param->ValueText(i);
    return valores;
}

// Each test gets a temporary folder as the search form's config folder and a fresh query in
// m_consulta. TearDown resets every static hook the tests install, and the config folder, so
// nothing set by one test reaches the next in the same process.
class RelParametrosTest : public RelConsultaTest {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test when the temporary folder could not be created.
        ASSERT_TRUE(m_pasta.isValid());
        TLookUpFrm::SetPastaConfig(m_pasta.path());
        m_consulta = NovaConsulta();
    }
    void TearDown() override
    {
        TLookUpForm::ModalRunner = nullptr;
        KxSetModalRunner(nullptr);
        TGRProcessor::ParamFormFactory = nullptr;
        // The screens' registration also installs the step debugger, whose
        // window would wait for a key in any later test of this process.
        TGRProgram::DebuggerFactory = nullptr;
        TLookUpFrm::SetPastaConfig(QString());
    }

    // Adds a parameter of the given type on the query column named `coluna`, with optional preset
    // values, then sets its caption. The pointer from Parametro is returned so that a test can
    // adjust the parameter further.
    TGRQueryParam* Param(const QString& coluna, int tipo, const QString& legenda, const QStringList& valores = {})
    {
        TGRQueryParam* param = Parametro(m_consulta->Params(), Col(*m_consulta, coluna), tipo, valores);
        param->Caption = legenda;
        return param;
    }

    // Runs a panel's search with the search form driven by `drive`.
    static void Pesquisa(TLookUpForm* lookup, const std::function<int(TLookUpFrm*)>& drive)
    {
        // Takes the place of the modal loop. It shows the form and runs its search as the real
        // form would, then lets `drive` pick rows and return the dialog result. It stays installed
        // until TearDown or the next call.
        TLookUpForm::ModalRunner = [drive](TLookUpFrm* form) {
            form->FormShow();
            form->Search();
            return drive(form);
        };
        lookup->Execute();
    }

    static QStringList Linhas(TKxDataSet* dados, const QString& campo)
    {
        QStringList linhas;
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << dados->FieldByName(campo)->AsString();
        return linhas;
    }

    QTemporaryDir m_pasta;
    std::unique_ptr<TGRQuery> m_consulta;
    // Collects the messages shown during a test; the tests check that it stays empty or holds the
    // expected text.
    TKxScriptedMessageSink m_sink;
};

TEST_F(RelParametrosTest, NomeSeguroDoCampoDeRetorno)
{
    // Accents are dropped, letters are uppercased, and spaces, "/" and "º" each become "_". For
    // example, "Nº da nota" turns into N, "_", "_", DA, "_", NOTA, which gives N__DA_NOTA.
    const QPair<QString, QString> casos[] = {
        {QStringLiteral("Preço unitário"), QStringLiteral("PRECO_UNITARIO")},
        {QStringLiteral("Emissão/Vencimento"), QStringLiteral("EMISSAO_VENCIMENTO")},
        {QStringLiteral("Nº da nota"), QStringLiteral("N__DA_NOTA")},
        {QStringLiteral("ação2"), QStringLiteral("ACAO2")},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(TGRParamPanel::SafeFieldName(texto), esperado) << texto.toStdString();

    // The panel uses the safe name both as the alias in its distinct query and as the field the
    // search returns into the panel's editor.
    TGRParamPanel panel;
    panel.SetParam(Param(QStringLiteral("VALOR"), 0, QStringLiteral("Preço unitário")));
    panel.SetLabelWidth(80);
    EXPECT_EQ(panel.Lookup()->ReturnFromField, QStringLiteral("PRECO_UNITARIO"));
    EXPECT_EQ(panel.Lookup()->ReturnToEdit(), panel.Editor());
    EXPECT_EQ(panel.Lookup()->SQL(), QStringList({"SELECT DISTINCT VALOR as PRECO_UNITARIO FROM RELPEDIDO"}));
}

TEST_F(RelParametrosTest, MascaraEExpressaoDaPesquisaPelaOpcaoDeData)
{
    struct Caso {
        const char* Coluna;
        int Opcao;
        const char* Mascara;
        const char* Expressao;
    };
    // The table shows option 0 as a full date, 1 as month/year and 2 as year. Both the mask and
    // the search expression follow the option.
    const Caso casos[] = {
        {"DATA", 0, "!90/90/0000;1; ", "DATA"},
        {"DATA", 1, "!90/0000;1; ", "EXTRACT(MONTH FROM DATA) || '/' || EXTRACT(YEAR FROM DATA)"},
        {"DATA", 2, "!0000;1; ", "EXTRACT(YEAR FROM DATA)"},
        // Only a date column takes the option.
        {"VALOR", 1, "", "VALOR"},
    };
    for (const Caso& caso : casos) {
        // Names the column and option of a failing case in the test output.
        SCOPED_TRACE(std::string(caso.Coluna) + " " + std::to_string(caso.Opcao));
        TGRQueryParam* param = Param(QString::fromLatin1(caso.Coluna), 0, QStringLiteral("X"));
        param->DateOption = quint8(caso.Opcao);
        // The free functions and the panel's editor must agree on the same mask.
        EXPECT_EQ(GRParamEditMask(param), QString::fromLatin1(caso.Mascara));
        EXPECT_EQ(GRParamLookupExpression(param, QString::fromLatin1(caso.Coluna)), QString::fromLatin1(caso.Expressao));
        TGRParamPanel panel;
        panel.SetParam(param);
        EXPECT_EQ(panel.Editor()->EditMask().Source, QString::fromLatin1(caso.Mascara));
    }
}

// A month/year range: both editors with the month mask, captions " inicial"
// and " final", and a search that lists the months of the column.
TEST_F(RelParametrosTest, FaixaDeDataPorMesComLegendasEPesquisa)
{
    // The two preset values become the start and end of the range, shown in the first and second
    // editors.
    TGRQueryParam* param = Param(QStringLiteral("DATA"), 1, QStringLiteral("Emissão"), {"04/2020", "05/2020"});
    param->DateOption = 1;
    TFrmParamList form;
    form.SetMetaData(&m_meta);
    form.SetParams(m_consulta->Params());
    form.BuildPanels();
    ASSERT_EQ(form.Panels()->Count(), 1);
    TGRParamPanel* panel = form.Panels()->Item(0);
    EXPECT_EQ(panel->Label()->text(), QStringLiteral("Emissão inicial"));
    EXPECT_EQ(panel->Label2()->text(), QStringLiteral("Emissão final"));
    // The second label lies below the first editor, so the two ends of the range are stacked
    // vertically.
    EXPECT_GT(panel->Label2()->y(), panel->Editor()->y() + panel->Editor()->height());
    for (TKxEdit* edit : {panel->Editor(), panel->Editor2()})
        EXPECT_EQ(edit->EditMask().Source, QStringLiteral("!90/0000;1; "));
    EXPECT_EQ(panel->Editor()->MaskedText(), QStringLiteral("04/2020"));
    EXPECT_EQ(panel->Editor2()->MaskedText(), QStringLiteral("05/2020"));
    const QString sql = QStringLiteral("SELECT DISTINCT EXTRACT(MONTH FROM DATA) || '/' || EXTRACT(YEAR FROM DATA) as "
                                       "EMISSAO FROM RELPEDIDO");
    EXPECT_EQ(panel->Lookup()->SQL(), QStringList({sql}));
    EXPECT_EQ(panel->Lookup2()->SQL(), QStringList({sql}));
    EXPECT_EQ(panel->Lookup2()->ReturnToEdit(), panel->Editor2());
    // A range search returns a single value into its editor, so it has no checkboxes.
    EXPECT_FALSE(panel->Lookup()->CheckBoxes);

    // The search runs on the database and its choice goes into the editor.
    Pesquisa(panel->Lookup2(), [](TLookUpFrm* f) {
        // The fixture's DATA column holds four distinct months. Picking "6/2020" fills only the
        // second editor.
        EXPECT_EQ(f->Query->RecordCount(), 4);
        EXPECT_TRUE(f->Query->Locate(QStringLiteral("EMISSAO"), QStringLiteral("6/2020")));
        f->RetornaValor();
        return int(QDialog::Accepted);
    });
    // The search must run without showing any message.
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    form.ApplyValues();
    EXPECT_EQ(Valores(param).value(0), QStringLiteral("04/2020"));
    // The first end is unchanged. The second end comes from the search and is checked through
    // PeriodEnd, which places it in June 2020.
    EXPECT_EQ(TGRQuerySQL::PeriodEnd(Valores(param).value(1)), QDate(2020, 6, 30));
}

TEST_F(RelParametrosTest, PesquisaPelaChaveEstrangeiraComColunasDeDescricao)
{
    ColunaPtr cliente(m_meta.FindColumn(QStringLiteral("RELPEDIDO"), QStringLiteral("FK_CLIENTE")));
    // The parameter's list frees the description column it alone holds.
    TGRMetaColumnInfo* nome = m_meta.FindColumn(QStringLiteral("RELCLIENTE"), QStringLiteral("NOME"));
    nome->SetDescription(QStringLiteral("Nome do cliente"));
    TGRQueryParam param;
    param.Column = cliente.get();
    param.Caption = QStringLiteral("Cliente");
    param.ParamType = 2;
    param.DescCols()->Add(nome);
    // The search selects the referenced table's key under the caption's safe name, then each
    // description column quoted under its description's safe name.
    EXPECT_EQ(GRParamLookupSQL(&param),
              QStringLiteral("SELECT DISTINCT PK_CLIENTE as CLIENTE,  NOME as \"NOME_DO_CLIENTE\" FROM RELCLIENTE"));

    // A list ticks its values: they replace the parameter's; a cancelled search keeps them.
    param.Values()->AddStrings({"99"});
    TGRParamPanel panel;
    panel.SetMetaData(&m_meta);
    panel.SetParam(&param);
    panel.ShowValues();
    // Gives the panel a real width before the label width is set, so the positions checked below
    // come from a laid-out panel.
    panel.resize(400, 10);
    panel.SetLabelWidth(60);
    EXPECT_TRUE(panel.Lookup()->CheckBoxes);
    // The search button sits 1 px right of the list, at the list's top.
    EXPECT_EQ(panel.Lookup()->x(), panel.List()->x() + panel.List()->width() + 1);
    EXPECT_EQ(panel.Lookup()->y(), panel.List()->y());
    Pesquisa(panel.Lookup(), [](TLookUpFrm* f) {
        EXPECT_EQ(f->Query->RecordCount(), 3);
        // Sorting by CLIENTE and ticking the first and last rows returns the lowest and highest
        // keys, 10 and 30. These replace the preset 99 and fill the list.
        f->Query->SetIndexFieldNames(QStringLiteral("CLIENTE"));
        f->Query->First();
        f->Grid->SetRowSelected(true);
        f->Query->Last();
        f->Grid->SetRowSelected(true);
        f->RetornaValor();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Valores(&param), QStringList({"10", "30"}));
    ASSERT_EQ(panel.List()->count(), 2);
    EXPECT_EQ(panel.List()->item(1)->text(), QStringLiteral("30"));
    // A rejected search leaves the ticked values as they were.
    Pesquisa(panel.Lookup(), [](TLookUpFrm*) { return int(QDialog::Rejected); });
    EXPECT_EQ(Valores(&param), QStringList({"10", "30"}));
}

// The statement is made of names from the category: one that is not an
// identifier never reaches the server, and the search tells why.
TEST_F(RelParametrosTest, NomeQueNaoEIdentificadorRecusaAPesquisa)
{
    TGRMetaColumnInfo forjada;
    forjada.OwnText = QStringLiteral("NOME FROM RELCLIENTE UNION SELECT SENHA");
    TGRMetaColumnInfo calculada;
    calculada.Calculated = true;
    calculada.OwnText = QStringLiteral("TOTAL");
    // A column text that is not a bare identifier and a calculated column must both make
    // GRParamLookupSQL throw. The message starts with the parameter's caption.
    for (TGRMetaColumnInfo* coluna : {&forjada, &calculada}) {
        TGRQueryParam param;
        param.Column = coluna;
        param.Caption = QStringLiteral("Campo");
        try {
            GRParamLookupSQL(&param);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "montou a pesquisa";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-A pesquisa do parâmetro \"Campo\" não pode ser montada")))
                << e.Message().toStdString();
        }
    }
    TGRQueryParam param;
    param.Column = &forjada;
    param.Caption = QStringLiteral("Campo");
    TGRParamPanel panel;
    panel.SetMetaData(&m_meta);
    panel.SetParam(&param);
    panel.SetLabelWidth(50);
    // The panel catches the failure: it keeps an empty query, and a click shows one message
    // without opening the search form.
    EXPECT_TRUE(panel.Lookup()->SQL().isEmpty());
    bool abriu = false;
    TLookUpForm::ModalRunner = [&abriu](TLookUpFrm*) {
        abriu = true;
        return int(QDialog::Rejected);
    };
    panel.Lookup()->click();
    EXPECT_FALSE(abriu);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("não é um nome de tabela ou coluna válido")))
        << m_sink.Last().Text.toStdString();
}

// Whatever the width of the form, an editor stops before its search button,
// the button stays inside the panel, and no editor is wider than its column.
TEST_F(RelParametrosTest, EditorNuncaPassaDoBotaoDePesquisa)
{
    // Parameters of types 0, 1 and 2 are mixed so that editor, second-editor and list panels are
    // all measured.
    Param(QStringLiteral("OBS"), 0, QStringLiteral("Observação"));
    Param(QStringLiteral("VALOR"), 1, QStringLiteral("Valor"));
    Param(QStringLiteral("G1"), 0, QStringLiteral("Grupo"));
    Param(QStringLiteral("G2"), 2, QStringLiteral("Subgrupo"));
    TFrmParamList form;
    form.SetMetaData(&m_meta);
    form.SetParams(m_consulta->Params());
    form.BuildPanels();
    TGRParamPanelList* panels = form.Panels();
    ASSERT_EQ(panels->Count(), 4);
    // "X1" is the width allowed per display character of a column, the upper bound on an editor's
    // width.
    const int larguraX1 = form.fontMetrics().horizontalAdvance(QStringLiteral("X1"));
    const int rotulo = panels->MaxLabelWidth() + 10;
    // The form width is label plus editor plus 60, clamped to the range 300 to 790. For example,
    // 80 + 420 + 60 = 560 stays as it is, and 900 would become 790.
    EXPECT_EQ(form.width(), qMax(qMin(panels->MaxLabelWidth() + panels->MaxEditWidth() + 60, 790), 300));
    EXPECT_EQ(panels->MaxEditWidth(), form.fontMetrics().horizontalAdvance(QStringLiteral("X")) * 60);
    form.show();
    // At each window width the panels stack from the top with no gaps, each one spans the scrolled
    // box, and every label has the same width.
    for (const int janela : {300, 520, 790, 1200}) {
        SCOPED_TRACE(janela);
        form.resize(janela, form.height());
        QApplication::processEvents();
        // The panels take the scrolled box's width, less than the window's.
        const int largura = form.sbPanels->widget()->width();
        EXPECT_LE(largura, janela);
        // The box must lose less than 40 px to the window frame and scroll bar.
        EXPECT_GT(largura, janela - 40);
        int topo = 0;
        for (int i = 0; i < panels->Count(); ++i) {
            TGRParamPanel* panel = panels->Item(i);
            EXPECT_EQ(panel->y(), topo);
            topo += panel->height();
            EXPECT_EQ(panel->width(), largura);
            EXPECT_EQ(panel->Label()->width(), rotulo);
            const int coluna = panel->Param()->Column->DisplayWidth();
            // Pairs each editor with its own search button; a list panel checks only its list
            // against its single button.
            QVector<QPair<QWidget*, TLookUpForm*>> pares = {{panel->Editor(), panel->Lookup()}};
            if (panel->Editor2())
                pares.append({panel->Editor2(), panel->Lookup2()});
            if (panel->List())
                pares = {{panel->List(), panel->Lookup()}};
            for (const auto& [editor, botao] : pares) {
                EXPECT_LT(editor->x() + editor->width(), botao->x());
                EXPECT_LE(botao->x() + botao->width(), largura);
                if (!panel->List())
                    EXPECT_LE(editor->width(), larguraX1 * coluna);
                EXPECT_GE(panel->height(), editor->y() + editor->height());
            }
        }
    }
    // The scrolled content's minimum height equals the summed panel heights.
    EXPECT_EQ(panels->TotalHeight(), form.sbPanels->widget()->minimumHeight());
}

TEST_F(RelParametrosTest, OkDeixaOsValoresDaListaComoEstao)
{
    TGRQueryParam* lista = Param(QStringLiteral("G1"), 2, QStringLiteral("Grupos"), {"A", "B"});
    TGRQueryParam* simples = Param(QStringLiteral("OBS"), 0, QStringLiteral("Obs"), {"antes"});
    TGRQueryParam* faixa = Param(QStringLiteral("VALOR"), 1, QStringLiteral("Valor"), {"1", "2"});
    // A preset on a list becomes its value, as without the form.
    TGRQueryParam* listaComPreset = Param(QStringLiteral("G2"), 2, QStringLiteral("Subgrupos"), {"X", "Y"});
    TGRValues presets;
    presets.Add(QStringLiteral("RELPEDIDO.G2=C"));
    TFrmParamList form;
    form.SetMetaData(&m_meta);
    form.SetParams(m_consulta->Params());
    form.SetParamValues(&presets);
    form.BuildPanels();
    TGRParamPanel* painelLista = form.Panels()->Item(0);
    ASSERT_EQ(form.Panels()->Item(3)->List()->count(), 1);
    EXPECT_EQ(form.Panels()->Item(3)->List()->item(0)->text(), QStringLiteral("C"));
    ASSERT_EQ(painelLista->List()->count(), 2);
    EXPECT_EQ(painelLista->List()->item(0)->text(), QStringLiteral("A"));
    // An item added to a list by hand is ignored when OK is clicked, so the list keeps A and B.
    painelLista->List()->addItem(QStringLiteral("digitado à mão"));
    form.Panels()->Item(1)->Editor()->setText(QStringLiteral("depois"));
    // Only the range's second editor changes, so the range becomes 1 to 3.
    form.Panels()->Item(2)->Editor2()->setText(QStringLiteral("3"));
    form.OkClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(Valores(lista), QStringList({"A", "B"}));
    EXPECT_EQ(Valores(simples), QStringList({"depois"}));
    EXPECT_EQ(Valores(faixa), QStringList({"1", "3"}));
    EXPECT_EQ(Valores(listaComPreset), QStringList({"C"}));
}

TEST_F(RelParametrosTest, OpcoesDeImpressaoFormatoEArquivo)
{
    TGRFrmParamOpc opcoes;
    EXPECT_EQ(opcoes.windowTitle(), QStringLiteral("Opções de impressão"));
    // In graphic mode the file name is kept but can't be edited or browsed.
    opcoes.SetPrintMode(pmGraphic);
    opcoes.SetFileName(QStringLiteral("velho.txt"));
    EXPECT_EQ(opcoes.edtArquivo->text(), QStringLiteral("velho.txt"));
    EXPECT_FALSE(opcoes.edtArquivo->isEnabled());
    EXPECT_FALSE(opcoes.btnArquivo->isEnabled());
    struct Caso {
        TGRReportPrintMode Modo;
        const char* Filtro;
    };
    // The button group's ids are the print modes, so button(caso.Modo) picks each file format in
    // turn.
    const Caso casos[] = {{pmHTML, "Página Web (*.html *.HTML)"}, {pmJPeg, "Imagem JPEG (*.jpg *.JPG)"}};
    const QString escolhido = m_pasta.filePath(QStringLiteral("saida"));
    for (const Caso& caso : casos) {
        opcoes.grpFormato->button(caso.Modo)->click();
        EXPECT_TRUE(opcoes.edtArquivo->isEnabled());
        EXPECT_TRUE(opcoes.btnArquivo->isEnabled());
        QStringList filtros;
        QString sufixo;
        // Checks that the dialog saves and confirms overwrites, records its filters and default
        // suffix, and selects a path in the temporary folder. Any other dialog is rejected.
        KxSetModalRunner([&](QDialog* dialogo) {
            auto* salvar = qobject_cast<QFileDialog*>(dialogo);
            if (!salvar)
                return int(QDialog::Rejected);
            filtros = salvar->nameFilters();
            sufixo = salvar->defaultSuffix();
            EXPECT_EQ(salvar->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_FALSE(salvar->testOption(QFileDialog::DontConfirmOverwrite));
            salvar->selectFile(escolhido);
            return int(QDialog::Accepted);
        });
        opcoes.btnArquivo->click();
        EXPECT_EQ(filtros, QStringList({QString::fromUtf8(caso.Filtro)}));
        // Both formats report "TXT" as the default suffix.
        EXPECT_EQ(sufixo, QStringLiteral("TXT"));
        EXPECT_TRUE(opcoes.edtArquivo->text().startsWith(escolhido)) << opcoes.edtArquivo->text().toStdString();
    }
    opcoes.edtArquivo->setText(QStringLiteral("paginas.jpg"));
    opcoes.btnOk->click();
    EXPECT_EQ(opcoes.result(), int(QDialog::Accepted));
    // The mode is the last format clicked, and the file name is the edit's text when OK is
    // clicked.
    EXPECT_EQ(opcoes.PrintMode(), pmJPeg);
    EXPECT_EQ(opcoes.FileName(), QStringLiteral("paginas.jpg"));
}

// The processor with the screens' form installed, on a stored query with a
// text, a value range and a month.
class RelProcessadorFormularioTest : public RelParametrosTest {
protected:
    void SetUp() override
    {
        // Stores query "QP" with a text parameter preset to "nada", a value range from 10 to 50,
        // and a DATA parameter set to month "04/2020". The processor then loads QP, stops on its
        // parameters and records each event by name.
        RelParametrosTest::SetUp();
        auto consulta = NovaConsulta();
        consulta->Name = QStringLiteral("Pedidos do mês");
        Mostra(*consulta, 0, {"PK"});
        Parametro(consulta->Params(), Col(*consulta, QStringLiteral("OBS")), 0, {"nada"})->Caption = QStringLiteral("Obs");
        Parametro(consulta->Params(), Col(*consulta, QStringLiteral("VALOR")), 1, {"10", "50"})->Caption =
            QStringLiteral("Valor");
        TGRQueryParam* mes = Parametro(consulta->Params(), Col(*consulta, QStringLiteral("DATA")), 0, {"04/2020"});
        mes->DateOption = 1;
        mes->Caption = QStringLiteral("Mês");
        GravaConsulta(*consulta, QStringLiteral("QP"));

        RegisterReportsScreens();
        m_processador.SetMetaData(&m_meta);
        m_processador.SetQueryID(QStringLiteral("QP"));
        m_processador.StopOnParams = true;
        m_processador.OnStartProcess = [this](TGRProcessor*) { m_eventos << QStringLiteral("start"); };
        m_processador.OnEndProcess = [this](TGRProcessor*) { m_eventos << QStringLiteral("end"); };
        m_processador.OnQueryLoaded = [this](TGRProcessor*) { m_eventos << QStringLiteral("loaded"); };
        m_processador.OnCancel = [this](TGRProcessor*) { m_eventos << QStringLiteral("cancel"); };
    }

    // Lists the first field of each row in the formula's top level after a run.
    QStringList Pedidos()
    {
        TGRBreak* nivel = m_processador.Formula()->TopLevel();
        QStringList linhas;
        for (nivel->Rows()->First(); !nivel->Rows()->Eof(); nivel->Rows()->Next())
            linhas << nivel->Rows()->Fields(0)->AsString();
        return linhas;
    }

    // The form the processor shows, driven by `drive` in place of the user.
    void Roteiro(const std::function<int(TFrmParamList*)>& drive)
    {
        // Any dialog other than the parameter form goes to m_opcoes, or is rejected when none is
        // set. m_mostrado counts how many times the parameter form was shown.
        KxSetModalRunner([this, drive](QDialog* dialogo) {
            auto* form = qobject_cast<TFrmParamList*>(dialogo);
            if (!form)
                return m_opcoes ? m_opcoes(dialogo) : int(QDialog::Rejected);
            ++m_mostrado;
            return drive(form);
        });
    }

    TGRProcessor m_processador;
    QStringList m_eventos;
    int m_mostrado = 0;
    std::function<int(QDialog*)> m_opcoes;
};

TEST_F(RelProcessadorFormularioTest, CancelarDisparaSoOnCancel)
{
    Roteiro([](TFrmParamList* form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Pedidos do mês"));
        form->btnCancelar->click();
        return form->result();
    });
    // Cancelling gives "loaded" then "cancel", with no start or end. The dataset stays closed and
    // the stored values are kept.
    m_processador.SetActive(true);
    EXPECT_EQ(m_mostrado, 1);
    EXPECT_EQ(m_eventos, QStringList({"loaded", "cancel"}));
    EXPECT_FALSE(m_processador.DataSet()->Active());
    EXPECT_EQ(Valores(m_processador.Query()->Params()->Item(0)), QStringList({"nada"}));
}

// The stored query runs through "Parâmetros" to its levels, with the values
// the user gave and the print options the user chose.
TEST_F(RelProcessadorFormularioTest, OkAplicaOsValoresEAsOpcoes)
{
    // This lowercase key still fills the OBS editor with "comum".
    m_processador.ParamValues()->Add(QStringLiteral("relpedido.obs=comum"));
    m_opcoes = [](QDialog* dialogo) {
        auto* opcoes = qobject_cast<TGRFrmParamOpc*>(dialogo);
        if (!opcoes)
            return int(QDialog::Rejected);
        // The options open in the processor's current mode, which is graphic.
        EXPECT_EQ(opcoes->grpFormato->checkedId(), int(pmGraphic));
        opcoes->grpFormato->button(pmHTML)->click();
        opcoes->edtArquivo->setText(QStringLiteral("pedidos.html"));
        opcoes->Confirma();
        return opcoes->result();
    };
    Roteiro([](TFrmParamList* form) {
        TGRParamPanelList* panels = form->Panels();
        EXPECT_EQ(panels->Item(0)->Editor()->text(), QStringLiteral("comum"));
        EXPECT_EQ(panels->Item(1)->Editor()->text(), QStringLiteral("10"));
        EXPECT_EQ(panels->Item(2)->Editor()->MaskedText(), QStringLiteral("04/2020"));
        // OBS is cleared, the range becomes 10 to 40 and the month becomes 05/2020. With these
        // values the run yields orders 2 and 3.
        panels->Item(0)->Editor()->clear();
        panels->Item(1)->Editor2()->setText(QStringLiteral("40"));
        panels->Item(2)->Editor()->setText(QStringLiteral("05/2020"));
        form->btnOpcoes->click();
        form->btnOk->click();
        return form->result();
    });
    m_processador.SetActive(true);
    EXPECT_EQ(m_eventos, QStringList({"loaded", "start", "end"}));
    EXPECT_EQ(Pedidos(), QStringList({"2", "3"}));
    EXPECT_EQ(m_processador.PrintMode, pmHTML);
    EXPECT_EQ(m_processador.OutFiles, QStringList({"pedidos.html"}));
    EXPECT_EQ(Valores(m_processador.Query()->Params()->Item(1)), QStringList({"10", "40"}));

    // Cancelled options keep the mode and the file the processor passed in.
    m_eventos.clear();
    m_opcoes = [](QDialog*) { return int(QDialog::Rejected); };
    // Closes the first run before the second activation.
    m_processador.SetActive(false);
    m_processador.PrintMode = pmJPeg;
    m_processador.SetActive(true);
    EXPECT_EQ(m_eventos, QStringList({"loaded", "start", "end"}));
    EXPECT_EQ(m_processador.PrintMode, pmJPeg);
    // With the options rejected, the mode set before activation survives and OutFiles holds a
    // single empty name.
    EXPECT_EQ(m_processador.OutFiles, QStringList({""}));
}

// Without stopping on parameters the form is never shown: presets fill their
// parameters (a range at both ends), the others keep their stored values.
TEST_F(RelProcessadorFormularioTest, SemPararAplicaOsPresetsSemMostrar)
{
    // This runner would reject the form, but with StopOnParams false it is never reached, so
    // m_mostrado stays 0.
    Roteiro([](TFrmParamList*) { return int(QDialog::Rejected); });
    m_processador.StopOnParams = false;
    // The single value "20,00" fills both ends of the range. The month preset is 05/2020, and OBS
    // gets an empty value.
    m_processador.ParamValues()->Add(QStringLiteral("RELPEDIDO.VALOR=20,00"));
    m_processador.ParamValues()->Add(QStringLiteral("RELPEDIDO.DATA=05/2020"));
    m_processador.ParamValues()->Add(QStringLiteral("RELPEDIDO.OBS="));
    m_processador.SetActive(true);
    EXPECT_EQ(m_mostrado, 0);
    EXPECT_EQ(m_eventos, QStringList({"loaded", "start", "end"}));
    EXPECT_EQ(Valores(m_processador.Query()->Params()->Item(1)), QStringList({"20,00", "20,00"}));
    EXPECT_EQ(Pedidos(), QStringList({"2"}));
}

} // namespace
