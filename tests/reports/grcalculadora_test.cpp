// The calculator strip and pad, the equation frame and form, and the
// variable dialog.
#include "grcalckeypad.h"
#include "grcalctable.h"
#include "grfraequation.h"
#include "grfrmeditvar.h"
#include "grmetadata.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// This flattens the strip into the text of each token, so whole sequences can be compared at once.
QStringList Tokens(const TGRCalcTable& calc)
{
    QStringList out;
    for (const TGRCalcTable::TToken& token : calc.Tokens())
        out << token.Texto;
    return out;
}

// Keys typed into an empty strip: "@name" and "&name" add a field (ID "7")
// or a variable, ">" and "<<" move the cursor right and left, "<" deletes.
TEST(CalcStripTest, TeclasTokensETexto)
{
    // The cursor is counted in tokens, not characters. The stored text marks a field as
    // "@:id:name" and a variable as "&:name".
    struct Caso {
        QStringList passos;
        QStringList tokens;
        const char* texto;
        int cursor;
    };
    // A comma or operator with nothing to its left gets a leading 0, as in "," and "5" giving
    // "0,5". An operand or "(" typed after a number gets a "+" in between. A second comma in the
    // same number is dropped. "(" always arrives with its ")", with the cursor placed between
    // them.
    const Caso casos[] = {
        {{",", "5"}, {"0,5"}, "0,5", 1},
        {{"1", "2", ",", ","}, {"12,"}, "12,", 1},
        {{"-"}, {"0", "-"}, "0-", 2},
        {{"+", "*"}, {"0", "+", "0", "*"}, "0+0*", 4},
        {{"3", "&TAXA"}, {"3", "+", "TAXA"}, "3+&:TAXA", 3},
        {{"@Valor", "4"}, {"Valor", "+", "4"}, "@:7:Valor+4", 3},
        {{"2", "("}, {"2", "+", "(", ")"}, "2+()", 3},
        // A number typed after ")" follows it directly.
        {{"(", "1", ">", "5"}, {"(", "1", ")", "5"}, "(1)5", 4},
        {{"(", "1", "+", "2", ">", "<"}, {}, "", 0},
        {{"(", "1", "+", "2", "<<", "<<", "<<", "<"}, {"1", "+", "2"}, "1+2", 1},
        {{"@Valor", "<"}, {}, "", 0},
        {{"1", "2", "<", "<", "<"}, {}, "", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.passos.join(QLatin1Char(' ')).toStdString());
        TGRCalcTable calc;
        // Steps starting with "@" or "&" add an operand without their prefix, and only fields get
        // the ID "7". Every other step is typed as its first character, so "<" goes through
        // TypeChar as a delete.
        for (const QString& passo : caso.passos) {
            if (passo.startsWith(QLatin1Char('@')))
                calc.AddOperand(passo.mid(1), QStringLiteral("@"), QStringLiteral("7"));
            else if (passo.startsWith(QLatin1Char('&')))
                calc.AddOperand(passo.mid(1), QStringLiteral("&"));
            else if (passo == QLatin1String(">"))
                calc.MoveDireita();
            else if (passo == QLatin1String("<<"))
                calc.MoveEsquerda();
            else
                calc.TypeChar(passo.at(0));
        }
        EXPECT_EQ(Tokens(calc), caso.tokens);
        EXPECT_EQ(calc.CalcString(), QString::fromLatin1(caso.texto));
        EXPECT_EQ(calc.Cursor(), caso.cursor);
        // The stored text must never contain "|", whatever sequence of steps produced it.
        EXPECT_FALSE(calc.CalcString().contains(QLatin1Char('|')));
    }
}

TEST(CalcStripTest, TextoGuardadoNormalizacaoESelecao)
{
    TGRCalcTable calc;
    // The field ID "C1" is read from the text, but only the caption without its space becomes the
    // token.
    calc.SetCalcString(QStringLiteral("@:C1:Valor Total*&:TAXA"));
    // The spaces of a caption do not survive the stored text.
    EXPECT_EQ(Tokens(calc), QStringList({"ValorTotal", "*", "TAXA"}));
    EXPECT_TRUE(calc.IsField(0));
    EXPECT_FALSE(calc.IsField(2));
    EXPECT_TRUE(calc.IsVariable(2));
    EXPECT_FALSE(calc.IsVariable(1));
    // Selecting token 0 places the cursor after it, at 1.
    calc.Select(0);
    EXPECT_EQ(calc.Cursor(), 1);
    calc.ClearAll();
    EXPECT_EQ(calc.CalcString(), QString());

    struct Caso {
        const char* texto;
        bool valido;
    };
    // Division by zero is not rejected by Normalize, while an unclosed "(" is. On failure, the
    // stored text is left as it was.
    for (const Caso& caso : {Caso{"1/0", true}, Caso{"(1", false}, Caso{"2*(3+4)", true}}) {
        calc.SetCalcString(QString::fromLatin1(caso.texto));
        const QString antes = calc.CalcString();
        EXPECT_EQ(calc.Normalize(), caso.valido) << caso.texto;
        if (!caso.valido)
            EXPECT_EQ(calc.CalcString(), antes) << caso.texto;
    }
    // A ")" without "(" is a token of its own; deleting it takes it alone.
    calc.SetCalcString(QStringLiteral("1)"));
    EXPECT_EQ(Tokens(calc), QStringList({"1", ")"}));
    calc.TypeChar(QLatin1Char('<'));
    EXPECT_EQ(calc.CalcString(), QStringLiteral("1"));
}

TEST(CalcStripTest, TecladoBotoesECores)
{
    // Row 0 column 4 is "=" on a bare pad, and the frame swaps it for "<" during Setup. GetButton
    // returns null outside the grid, so row 4 does not exist.
    TGRCalcKeyPad pad;
    ASSERT_NE(pad.GetButton(0, 4), nullptr);
    EXPECT_EQ(pad.GetButton(0, 4)->text(), QStringLiteral("="));
    EXPECT_EQ(pad.GetButton(3, 2)->text(), QStringLiteral("("));
    EXPECT_FALSE(pad.GetButton(1, 4)->isVisibleTo(&pad));
    EXPECT_EQ(pad.FindButton(QStringLiteral(",")), pad.GetButton(3, 1));
    EXPECT_EQ(pad.FindButton(QStringLiteral("x")), nullptr);
    EXPECT_EQ(pad.GetButton(4, 0), nullptr);
    // The colour reaches the button at 0,0 but not the one at 0,3.
    pad.SetNumbersColor(Qt::green);
    EXPECT_TRUE(pad.GetButton(0, 0)->styleSheet().contains(QColor(Qt::green).name()));
    EXPECT_FALSE(pad.GetButton(0, 3)->styleSheet().contains(QColor(Qt::green).name()));
}

class EquacaoTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
    // The metadata has no parent and works over the test connection, so variables stored by the
    // frame can be read back from it.
    TGRMetaData m_meta{nullptr, m_db.Connection()};
};

TEST_F(EquacaoTest, TeclasDoQuadroEVariaveis)
{
    TFraEquation frame;
    frame.Meta = &m_meta;
    frame.SetEquation(QString());
    frame.Setup();
    EXPECT_EQ(frame.KeyPad->GetButton(0, 4)->text(), QStringLiteral("<"));
    // Typing "." gives a decimal comma, and "a" is ignored, which leaves "3,5*2".
    for (const char* tecla : {"3", ".", "5", "a", "*", "2"})
        frame.KeyTyped(0, QString::fromLatin1(tecla));
    EXPECT_EQ(frame.GetEquation(), QStringLiteral("3,5*2"));
    frame.KeyTyped(Qt::Key_Backspace, QString());
    EXPECT_EQ(frame.GetEquation(), QStringLiteral("3,5*"));

    QString nome, valor;
    bool travado = false;
    // The hook stands in for running the dialog modally. It reports whether the name field was
    // locked, fills the fields and returns true as if the user confirmed.
    frame.ExecEditVar = [&](TGRFrmEditVar* dialog) {
        travado = !dialog->edName->isEnabled();
        if (!travado)
            dialog->edName->setText(nome);
        dialog->edValue->setText(valor);
        return true;
    };
    nome = QStringLiteral("TAXA");
    valor = QString();
    // "NOVA" with an empty value adds the variable with value "0".
    frame.EditVariable(QStringLiteral("NOVA"));
    EXPECT_FALSE(travado);
    ASSERT_EQ(frame.Vars->topLevelItemCount(), 1);
    EXPECT_EQ(frame.Vars->topLevelItem(0)->text(1), QStringLiteral("0"));
    frame.Vars->setCurrentItem(frame.Vars->topLevelItem(0));
    nome = QStringLiteral("OUTRO");
    valor = QStringLiteral("2,5");
    // "EDITAR" locks the name, so only the value changes, and TAXA keeps its name.
    frame.EditVariable(QStringLiteral("EDITAR"));
    EXPECT_TRUE(travado);
    ASSERT_EQ(frame.Vars->topLevelItemCount(), 1);
    EXPECT_EQ(frame.Vars->topLevelItem(0)->text(0), QStringLiteral("TAXA"));
    EXPECT_EQ(frame.Vars->topLevelItem(0)->text(1), QStringLiteral("2,5"));
    frame.Vars->setCurrentItem(frame.Vars->topLevelItem(0));
    // This inserts the selected variable at the cursor, after the "*".
    frame.AddVariable();
    EXPECT_EQ(frame.GetEquation(), QStringLiteral("3,5*&:TAXA"));
    frame.Vars->setCurrentItem(frame.Vars->topLevelItem(0));
    // "EXCLUIR" removes the row, and the metadata then answers 0.0 for that name.
    frame.EditVariable(QStringLiteral("EXCLUIR"));
    EXPECT_EQ(frame.Vars->topLevelItemCount(), 0);
    EXPECT_EQ(m_meta.GetVariable(QStringLiteral("TAXA")), 0.0);
}

TEST_F(EquacaoTest, MensagensDoFormulario)
{
    TGRFrmEquation form;
    form.fraEquation->Meta = &m_meta;
    form.fraEquation->Setup();
    TKxScriptedMessageSink sink;
    // An empty equation is refused before any check of the name.
    form.OkClick();
    EXPECT_EQ(sink.Last().Text, QStringLiteral("A equação digitada não é válida. Verifique por favor."));
    form.fraEquation->Calc->SetCalcString(QStringLiteral("(1"));
    EXPECT_FALSE(form.Validate());
    EXPECT_EQ(sink.Last().Text, QStringLiteral("A equação está INCORRETA."));
    // "1/0" passes Validate just as it passes Normalize.
    form.fraEquation->Calc->SetCalcString(QStringLiteral("1/0"));
    EXPECT_TRUE(form.Validate());
    EXPECT_EQ(sink.Last().Text, QStringLiteral("A equação está correta."));
    // A valid equation with no name is still refused and the dialog is not accepted.
    form.OkClick();
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Informe um nome para este campo."));
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.edName->setText(QStringLiteral("Média"));
    const int antes = sink.Count();
    // Once the equation and name are both set, no message is raised and the dialog is accepted.
    form.OkClick();
    EXPECT_EQ(sink.Count(), antes);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(EditVarTest, NomeRecusaOperadoresENomeVazio)
{
    TGRFrmEditVar dialog;
    // Key presses for "+", "(", "/", "-", "*" and ")" are filtered out of the name field, while
    // letters are kept.
    for (const char* tecla : {"A", "+", "(", "B", "/", "-", "*", ")"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(tecla));
        QApplication::sendEvent(dialog.edName, &press);
    }
    EXPECT_EQ(dialog.edName->text(), QStringLiteral("AB"));
    dialog.edName->clear();
    TKxScriptedMessageSink sink;
    dialog.Confirma();
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Digite um nome para a variavel."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // SetVar locks the name field. An emptied value field is read back as "0".
    dialog.SetVar(QStringLiteral("TAXA"), QStringLiteral("1,5"));
    EXPECT_FALSE(dialog.edName->isEnabled());
    EXPECT_EQ(dialog.Valor(), QStringLiteral("1,5"));
    dialog.edValue->clear();
    EXPECT_EQ(dialog.Valor(), QStringLiteral("0"));
}

} // namespace
