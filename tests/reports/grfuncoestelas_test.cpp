// The function screens offscreen: the library kept from "Funções", the edit
// dialog's declaration check, and "Depurar" driven by keys while a library
// function runs.
#include "debugfuncform.h"
#include "grfrafunceditor.h"
#include "grfrmfunceditor.h"
#include "grfrmfuncmanager.h"

#include "grfunction.h"
#include "grfunctionsource.h"
#include "grfunctionvalue.h"
#include "grmetadata.h"
#include "grprogram.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the edit dialog once it is the modal window (it opens inside the
// manager's action).
void NoEditor(std::function<void(TGRFrmFuncEditor*)> acao)
{
    // The dialog's modal loop runs inside the manager's action and blocks the caller, so a timer
    // started before the action polls every 5 ms from inside that loop. It stops and frees itself
    // on the first tick that finds the editor, so acao runs once.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, acao] {
        if (auto* editor = qobject_cast<TGRFrmFuncEditor*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            acao(editor);
        }
    });
    timer->start();
}

QStringList Itens(QListWidget* lista)
{
    QStringList nomes;
    for (int i = 0; i < lista->count(); ++i)
        nomes << lista->item(i)->text();
    return nomes;
}

// Exactly one item must match the name exactly; an ASSERT failure here ends only this helper.
void Seleciona(QListWidget* lista, const QString& nome)
{
    const QList<QListWidgetItem*> achados = lista->findItems(nome, Qt::MatchExactly);
    ASSERT_EQ(achados.size(), 1);
    lista->setCurrentItem(achados.first());
}

class GRFuncoesTelas : public ::testing::Test {
protected:
    // The manager gets the metadata's own function source list, so later programs given
    // m_meta.FunctionSources() see the manager's changes.
    void SetUp() override
    {
        m_meta.LoadFunctions();
        m_manager.SetMetaData(&m_meta);
        m_manager.SetLibrary(m_meta.FunctionSources());
        m_manager.show();
    }

    QStringList Gravadas()
    {
        // Reads GRFUNCTIONS directly, sorted, to show what was really saved.
        QStringList nomes;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FUNCNAME FROM GRFUNCTIONS ORDER BY FUNCNAME")))
            nomes << linha.value(0).toString();
        return nomes;
    }

    void Adiciona(const QString& fonte)
    {
        // NoEditor must be armed before DoAction, because DoAction does not return until the
        // dialog closes.
        NoEditor([fonte](TGRFrmFuncEditor* editor) {
            editor->SetText(fonte);
            editor->btnGravar->click();
        });
        m_manager.DoAction(QStringLiteral("ADICIONAR"));
    }

    TKxTestDatabase m_db;
    TGRMetaData m_meta;
    TGRFrmFuncManager m_manager;
};

TEST_F(GRFuncoesTelas, BibliotecaIncluiEditaComNovoNomeEExclui)
{
    EXPECT_FALSE(m_manager.btnEditar->isEnabled());
    // Declared as lower-case "dobro", the function is listed and saved as DOBRO.
    Adiciona(QStringLiteral("FUNCTION dobro(N)\nRESULT := N * 2"));
    Adiciona(QStringLiteral("FUNCTION AUMENTO(V)\nRESULT := V * 1.1"));
    EXPECT_EQ(Itens(m_manager.List), QStringList({QStringLiteral("AUMENTO"), QStringLiteral("DOBRO")}));
    EXPECT_EQ(Gravadas(), QStringList({QStringLiteral("AUMENTO"), QStringLiteral("DOBRO")}));

    // Edit and delete need a selected item.
    m_manager.DoAction(QStringLiteral("EXCLUIR"));
    EXPECT_EQ(Gravadas().size(), 2);
    Seleciona(m_manager.List, QStringLiteral("DOBRO"));
    EXPECT_TRUE(m_manager.btnEditar->isEnabled());
    EXPECT_TRUE(m_manager.btnExcluir->isEnabled());

    // A new name in the declaration saves a new function and keeps the old one.
    QString carregado;
    // carregado is captured by reference; the callback runs during DoAction below, while carregado
    // is alive.
    NoEditor([&carregado](TGRFrmFuncEditor* editor) {
        carregado = editor->GetText();
        editor->SetText(QStringLiteral("FUNCTION TRIPLO(N)\nRESULT := N * 3"));
        editor->btnGravar->click();
    });
    m_manager.DoAction(QStringLiteral("EDITAR"));
    // The editor opens with the saved text exactly as typed, lower-case name included.
    EXPECT_EQ(carregado, QStringLiteral("FUNCTION dobro(N)\nRESULT := N * 2"));
    // Saving under the new name TRIPLO adds a row, and DOBRO stays.
    EXPECT_EQ(Gravadas(), QStringList({QStringLiteral("AUMENTO"), QStringLiteral("DOBRO"), QStringLiteral("TRIPLO")}));

    TGRProgram programa;
    programa.SetLibrary(m_meta.FunctionSources());
    QVariant r;
    programa.RunSource(QStringLiteral("FUNCTION F()\nA := DOBRO(5)\nB := TRIPLO(5)\nRESULT := A || B"), {}, r);
    // DOBRO(5) = 10 and TRIPLO(5) = 15, and 10 || 15 adds to 25.
    EXPECT_EQ(GRVarText(r), QStringLiteral("25"));

    // Deleted at once: gone from the list, the table and later runs.
    Seleciona(m_manager.List, QStringLiteral("DOBRO"));
    m_manager.DoAction(QStringLiteral("EXCLUIR"));
    EXPECT_EQ(Itens(m_manager.List), QStringList({QStringLiteral("AUMENTO"), QStringLiteral("TRIPLO")}));
    EXPECT_EQ(Gravadas(), QStringList({QStringLiteral("AUMENTO"), QStringLiteral("TRIPLO")}));
    // The program shares the metadata's list, so DOBRO is gone for it too.
    EXPECT_FALSE(programa.RunLibraryFunction(QStringLiteral("DOBRO"), {5}, r));
    // With the selected item deleted, edit is disabled again.
    EXPECT_FALSE(m_manager.btnEditar->isEnabled());
}

TEST_F(GRFuncoesTelas, TextoSemDeclaracaoRecusadoNoGerenciadorEMantidoNoEditor)
{
    // Gravar of an empty text closes the dialog; the manager then refuses it.
    NoEditor([](TGRFrmFuncEditor* editor) {
        editor->SetText(QString());
        editor->btnGravar->click();
    });
    // Called directly, DoAction raises the refusal as EKxError. If it returns instead, the test
    // fails.
    try {
        m_manager.DoAction(QStringLiteral("ADICIONAR"));
        ADD_FAILURE() << "sem recusa";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Declaracao da função não encontrado."))) << e.what();
    }
    EXPECT_EQ(Gravadas(), QStringList());

    // The button shows the refusal instead of raising it.
    TKxScriptedMessageSink mensagens;
    // Gravar is clicked on the text the dialog opens with, and the refusal shows it has no
    // declaration. Through the button, the refusal ends up as one message in mensagens instead of
    // an exception from click.
    NoEditor([](TGRFrmFuncEditor* editor) { editor->btnGravar->click(); });
    m_manager.btnAdicionar->click();
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.contains(QStringLiteral("Declaracao da função não encontrado.")));

    // In the dialog, a text without declaration only keeps it open.
    TGRFrmFuncEditor editor;
    editor.SetText(QStringLiteral("  RESULT := 1  "));
    editor.show();
    // With no declaration, the dialog stays visible and is not accepted. GetText returns the text
    // with its outer spaces removed.
    editor.btnGravar->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), int(QDialog::Accepted));
    EXPECT_EQ(editor.GetText(), QStringLiteral("RESULT := 1"));
    editor.SetText(QStringLiteral("FUNCTION X()\nRESULT := 1"));
    editor.btnGravar->click();
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    // isVisibleTo is relative to the editor, so the button's own state is checked even after the
    // dialog was accepted and hidden.
    EXPECT_FALSE(editor.btnFuncoes->isVisibleTo(&editor));
    editor.SetShowFunctions(true);
    EXPECT_TRUE(editor.btnFuncoes->isVisibleTo(&editor));
}

// Presses the scripted keys on the debugger, one per stop, recording at each
// stop the active line, the variables and the error shown.
class TRoteiroDepurador {
public:
    explicit TRoteiroDepurador(QList<int> teclas)
        : m_teclas(std::move(teclas))
    {
        // Builds a real TDebugFuncForm for each program that asks, and Form keeps the latest one.
        TGRProgram::DebuggerFactory = [this](TGRProgram*) {
            auto form = std::make_unique<TDebugFuncForm>();
            Form = form.get();
            return form;
        };
        m_timer.setInterval(5);
        // Passo runs every 5 ms, including while a program waits at a stop, and acts only when the
        // form is waiting.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Passo(); });
        m_timer.start();
    }
    // The static factory is reset so later programs get no debug form; a TRoteiroDepurador must
    // exist before the run it drives.
    ~TRoteiroDepurador() { TGRProgram::DebuggerFactory = nullptr; }

    TDebugFuncForm* Form = nullptr;
    QStringList Paradas;
    QStringList Fontes;  // the first line the editor shows at each stop
    QStringList Ignoradas;

private:
    void Passo()
    {
        if (!Form || !Form->Waiting())
            return;
        QStringList vars;
        for (int i = 0; i < Form->VarList->topLevelItemCount(); ++i)
            vars << Form->VarList->topLevelItem(i)->text(0) + QLatin1Char('=') + Form->VarList->topLevelItem(i)->text(1);
        QStringList chamadas;
        for (int i = 0; i < Form->CallList->topLevelItemCount(); ++i)
            chamadas << Form->CallList->topLevelItem(i)->text(0);
        // Format: active line, call list joined by '<' with the innermost call first, variables as
        // name=value joined by ',', then " !" and the message when it is shown. Example: "3 F(1)
        // RESULT=,A=1,P=7 !Simbolo não reconhecido :: Z".
        Paradas << QString::number(Form->Frame->ActiveLine()) + QLatin1Char(' ') + chamadas.join(QLatin1Char('<')) +
                       QLatin1Char(' ') + vars.join(QLatin1Char(',')) +
                       (Form->Msg->isVisibleTo(Form) ? QStringLiteral(" !") + Form->Msg->toPlainText() : QString());
        Fontes << Form->Frame->Text().section(QLatin1Char('\n'), 0, 0);
        // Keys other than F2, F7, F8 and F9 leave the stop waiting.
        // Keys reach the focused control first and the form through it: the
        // stops take turns at the form, the editor and the variable list.
        QWidget* alvos[] = {Form, Form->Frame->Editor, Form->VarList};
        // m_vez counts stops, so the first stop sends keys to the form, the second to the editor,
        // the third to the variable list, and so on.
        QWidget* alvo = alvos[m_vez++ % 3];
        // Any of these keys that ends the wait is recorded in Ignoradas, which the tests expect to
        // stay empty.
        for (const int outra : {int(Qt::Key_A), int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_F5)}) {
            QTest::keyClick(alvo, Qt::Key(outra));
            if (!Form->Waiting())
                Ignoradas << QString::number(outra);
        }
        // One scripted key per stop, sent to the same target as the others.
        if (!m_teclas.isEmpty())
            QTest::keyClick(alvo, Qt::Key(m_teclas.takeFirst()));
    }

    QList<int> m_teclas;
    QTimer m_timer;
    int m_vez = 0;
};

TEST_F(GRFuncoesTelas, FuncaoDaBibliotecaParaEmDepurarEAndaAteOResultado)
{
    Adiciona(QStringLiteral("FUNCTION DOBRO(N)\n@DEBUG\nX := N * 2\nRESULT := X"));
    Adiciona(QStringLiteral("FUNCTION TRIPLO(N)\nRESULT := N * 3"));
    TRoteiroDepurador roteiro({Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F9});
    TGRProgram programa;
    programa.SetLibrary(m_meta.FunctionSources());
    QVariant r;
    // DOBRO(21) = 42 and TRIPLO(1) = 3, and 42 || 3 adds to 45.
    programa.RunSource(QStringLiteral("FUNCTION F()\nA := DOBRO(21)\nB := TRIPLO(1)\nRESULT := A || B"), {}, r);
    EXPECT_EQ(GRVarText(r), QStringLiteral("45"));
    EXPECT_EQ(roteiro.Paradas, QStringList({QStringLiteral("3 DOBRO(21)<F() RESULT=,N=21"),
                                            QStringLiteral("4 DOBRO(21)<F() RESULT=,N=21,X=42"),
                                            QStringLiteral("3 F() RESULT=,A=42"),
                                            QStringLiteral("1 TRIPLO(1)<F() RESULT="),
                                            QStringLiteral("2 TRIPLO(1)<F() RESULT=,N=1"),
                                            QStringLiteral("4 F() RESULT=,A=42,B=3")}));
    // Each stop shows the source of the function it stopped in.
    EXPECT_EQ(roteiro.Fontes, QStringList({QStringLiteral("FUNCTION DOBRO(N)"), QStringLiteral("FUNCTION DOBRO(N)"),
                                           QStringLiteral("FUNCTION F()"), QStringLiteral("FUNCTION TRIPLO(N)"),
                                           QStringLiteral("FUNCTION TRIPLO(N)"), QStringLiteral("FUNCTION F()")}));
    EXPECT_EQ(roteiro.Ignoradas, QStringList());
    ASSERT_NE(roteiro.Form, nullptr);
    EXPECT_FALSE(roteiro.Form->isVisible());  // F9 hid it
}

TEST_F(GRFuncoesTelas, ErroMostradoEF2EncerraComAMensagem)
{
    TRoteiroDepurador roteiro({Qt::Key_F2});
    TGRProgram programa;
    // The debug flag is off, yet the error still opens the debug form.
    programa.SetDebug(false);
    QVariant r;
    try {
        programa.RunSource(QStringLiteral("FUNCTION F(A)\n__SETPUBLICVAR(\"P\", 7)\nRESULT := A + Z"), {1}, r);
        ADD_FAILURE() << "sem erro";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erro na funcao F linha 2. Mensagem: Simbolo não reconhecido :: Z"));
    }
    EXPECT_EQ(roteiro.Paradas,
              QStringList({QStringLiteral("3 F(1) RESULT=,A=1,P=7 !Simbolo não reconhecido :: Z")}));
    ASSERT_NE(roteiro.Form, nullptr);
    // After F2 both the form and its message area are hidden.
    EXPECT_FALSE(roteiro.Form->isVisible());
    EXPECT_FALSE(roteiro.Form->Msg->isVisibleTo(roteiro.Form));
}

TEST(GRFraFuncEditor, LinhaAtivaPrateadaELevaOCursor)
{
    TGRFraFuncEditor frame;
    // A new frame starts with SampleText.
    EXPECT_EQ(frame.Text(), TGRFraFuncEditor::SampleText());
    frame.SetText(QStringLiteral("FUNCTION F()\nA := 1\nRESULT := A"));
    frame.SetActiveLine(3);
    EXPECT_EQ(frame.ActiveLine(), 3);
    EXPECT_EQ(frame.Editor->textCursor().blockNumber(), 2);
    EXPECT_EQ(frame.Editor->textCursor().positionInBlock(), 0);
    const QList<QTextEdit::ExtraSelection> marcadas = frame.Editor->extraSelections();
    ASSERT_EQ(marcadas.size(), 1);
    EXPECT_EQ(marcadas.first().format.background().color(), QColor(192, 192, 192));
    EXPECT_EQ(marcadas.first().cursor.block().blockNumber(), 2);
    // -1 removes the highlight.
    frame.SetActiveLine(-1);
    EXPECT_TRUE(frame.Editor->extraSelections().isEmpty());
}

// The language's colours: key words and numbers blue, texts red, symbols bold
// fuchsia, names bold black.
TEST(GRFraFuncEditor, CoresDaLinguagem)
{
    TGRFraFuncEditor frame;
    frame.SetText(QStringLiteral("function F()\nIF (A = 12) THEN X := \"a b\""));
    // Lets pending events run before the line formats are read.
    QApplication::processEvents();
    // Returns the colour name of the format range covering the column, adding " negrito" when it
    // is bold, or an empty text when no range covers it.
    auto corEm = [&frame](int linha, int coluna) {
        const QTextBlock block = frame.Editor->document()->findBlockByNumber(linha);
        for (const QTextLayout::FormatRange& faixa : block.layout()->formats()) {
            if (coluna >= faixa.start && coluna < faixa.start + faixa.length)
                return faixa.format.foreground().color().name() +
                       (faixa.format.fontWeight() == QFont::Bold ? QStringLiteral(" negrito") : QString());
        }
        return QString();
    };
    EXPECT_EQ(corEm(0, 0), QStringLiteral("#0000ff"));           // function
    EXPECT_EQ(corEm(0, 9), QStringLiteral("#000000 negrito"));   // F
    EXPECT_EQ(corEm(0, 10), QStringLiteral("#ff00ff negrito"));  // (
    EXPECT_EQ(corEm(1, 0), QStringLiteral("#0000ff"));           // IF
    EXPECT_EQ(corEm(1, 8), QStringLiteral("#0000ff"));           // 12
    EXPECT_EQ(corEm(1, 12), QStringLiteral("#0000ff"));          // THEN
    EXPECT_EQ(corEm(1, 23), QStringLiteral("#ff0000"));          // "a b"
}

} // namespace
