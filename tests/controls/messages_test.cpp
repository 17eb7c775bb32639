/*
 * Tests the message functions against TKxScriptedMessageSink, which records each box shown while
 * it lives (text, caption, flags) and returns queued answers in order. Questions without a queued
 * answer get IDNO and are counted as unscripted, and a sink that ends hands the boxes back to the
 * one it replaced. The same sink checks the hooks that route notices and data set messages,
 * KxShowError, and PermiteSairEdicao on a one-row data set bound to a navigator. A last test
 * checks which QMessageBox icon KxIconeDaCaixa picks from a box's text and flags.
 */
#include "kxmessages.h"
#include "kxiconemensagem.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxnotice.h"
#include "kxtoolnavigator.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// One Mensagem row: the kind passed, the result and number of boxes expected, and the caption and
// flags the box should carry.
struct MensagemCase {
    int kind;
    int expectedResult;
    int expectedBoxes;
    const char* caption;
    int flags;
};

class MensagemKinds : public ::testing::TestWithParam<MensagemCase> {};

TEST_P(MensagemKinds, CaptionIconAndResultFollowTheKind)
{
    const MensagemCase c = GetParam();
    TKxScriptedMessageSink sink;
    // Kind 0 gives a warning box titled "Atenção", kind 1 a plain OK box with its own caption;
    // kinds 2 and -1 show nothing and return 0.
    EXPECT_EQ(Mensagem(QStringLiteral("Texto"), c.kind), c.expectedResult);
    ASSERT_EQ(sink.Count(), c.expectedBoxes);
    if (c.expectedBoxes) {
        EXPECT_EQ(sink.Last().Caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(sink.Last().Text, QStringLiteral("Texto"));
        EXPECT_EQ(sink.Last().Flags, c.flags);
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MensagemKinds,
                         ::testing::Values(MensagemCase{0, IDOK, 1, "Atenção", MB_ICONEXCLAMATION + MB_OK},
                                           MensagemCase{1, IDOK, 1, "Kova ERP", MB_OK},
                                           MensagemCase{2, 0, 0, "", 0},
                                           MensagemCase{-1, 0, 0, "", 0}),
                         [](const ::testing::TestParamInfo<MensagemCase>& info) {
                             // Test names may hold only letters, digits and underscores, so a
                             // negative kind is named with a word instead of a minus sign.
                             return info.param.kind < 0 ? std::string("KindNegative")
                                                        : "Kind" + std::to_string(info.param.kind);
                         });

TEST(Messages, PerguntaAsksYesNoAndReturnsTheAnswer)
{
    // Answers are handed out in order: the first Pergunta gets IDNO, the second IDYES.
    TKxScriptedMessageSink sink{IDNO, IDYES};
    EXPECT_EQ(Pergunta(QStringLiteral("Continua?")), IDNO);
    EXPECT_EQ(Pergunta(QStringLiteral("Continua?")), IDYES);
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(sink.Last().Flags, MB_ICONQUESTION + MB_YESNO);
    // Both questions had a queued answer, so none fell back to the default one.
    EXPECT_EQ(sink.Unscripted(), 0);
}

TEST(Messages, ConfirmaExclusaoIsTrueOnlyOnYes)
{
    TKxScriptedMessageSink sink{IDYES, IDNO};
    EXPECT_TRUE(ConfirmaExclusao());
    EXPECT_FALSE(ConfirmaExclusao());
    // Only IDYES counts as confirmation; each call shows the same text.
    EXPECT_EQ(sink.Texts(), QStringList(2, QStringLiteral("Confirma Exclusão?")));
}

TEST(Messages, CaixaMensagemAddsTheFlagsAndPassesTheAnswerBack)
{
    TKxScriptedMessageSink sink{IDYES};
    EXPECT_EQ(CaixaMensagem(QStringLiteral("T"), QStringLiteral("Cap"), MB_ICONHAND, MB_YESNO), IDYES);
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Cap"));
    // The icon and button flags are added: MB_ICONHAND (16) plus MB_YESNO (4) gives 20.
    EXPECT_EQ(sink.Last().Flags, 20);
}

TEST(Messages, FixedErrorAndFieldTexts)
{
    TKxScriptedMessageSink sink;
    MensagemErroGravar();
    MensagemErroExcluir();
    // Spaces and tabs around the field name are trimmed before it goes into the text.
    MensagemCampoEmBranco(QStringLiteral("  Valor \t"));
    // An empty name leaves two spaces where the name would stand.
    MensagemCampoEmBranco(QString());
    MensagemCampoZero(QStringLiteral(" Quantidade "));
    ASSERT_EQ(sink.Count(), 5);
    // The line break in these texts is a lone "\r", as the next check on the second text confirms.
    EXPECT_EQ(sink.Asked()[0].Text, QStringLiteral("Ocorreu um erro ao tentar gravar as \rinformações no Banco de Dados!"));
    EXPECT_EQ(sink.Asked()[0].Caption, QStringLiteral("Erro"));
    EXPECT_EQ(sink.Asked()[0].Flags, MB_ICONHAND);
    EXPECT_EQ(sink.Asked()[1].Text, QStringLiteral("Ocorreu um erro ao tentar Excluir as \rinformações no Banco de Dados!"));
    EXPECT_FALSE(sink.Asked()[1].Text.contains(QLatin1Char('\n')));
    EXPECT_EQ(sink.Asked()[2].Text, QStringLiteral("O campo Valor não pode estar em branco!"));
    EXPECT_EQ(sink.Asked()[2].Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(sink.Asked()[2].Flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(sink.Asked()[3].Text, QStringLiteral("O campo  não pode estar em branco!"));
    EXPECT_EQ(sink.Asked()[4].Text, QStringLiteral("O campo Quantidade não pode ser zero!"));
}

TEST(Messages, ScriptedSinksNestAndRestoreThePreviousOne)
{
    TKxScriptedMessageSink outer;
    {
        TKxScriptedMessageSink inner{IDYES};
        EXPECT_EQ(Pergunta(QStringLiteral("interna")), IDYES);
        EXPECT_EQ(inner.Count(), 1);
    }
    // Unscripted questions take the safe answer and are counted.
    EXPECT_EQ(Pergunta(QStringLiteral("externa")), IDNO);
    // The outer sink saw only the question asked after the inner sink ended.
    EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("externa")});
    EXPECT_EQ(outer.Unscripted(), 1);
}

TEST(Messages, WithoutASinkNothingBlocksOffscreen)
{
    // The test program runs offscreen: the default box must answer at once.
    EXPECT_EQ(Mensagem(QStringLiteral("sem sink"), 0), IDOK);
    // Without a sink the default box answers at once: OK for a message and IDYES for a question,
    // unlike a sink's unscripted IDNO.
    EXPECT_EQ(Pergunta(QStringLiteral("sem sink?")), IDYES);
}

TEST(Messages, InstalledHooksReachTheSink)
{
    // The data set hook is global; it is saved here and restored at the end, and the notice
    // handler is cleared, so later tests do not route through this test's hooks.
    auto previousHook = TKxDataSet::ShowMessageHook;
    KxInstallMessageHooks();
    TKxScriptedMessageSink sink;
    // Once KxInstallMessageHooks has run, both the notice path and the data set hook reach the
    // sink, the notice as a box titled "Atenção".
    KxShowNotice(QStringLiteral("aviso do núcleo"), 0);
    TKxDataSet::ShowMessageHook(QStringLiteral("aviso do data set"));
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_EQ(sink.Asked()[0].Text, QStringLiteral("aviso do núcleo"));
    EXPECT_EQ(sink.Asked()[0].Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(sink.Asked()[1].Text, QStringLiteral("aviso do data set"));
    KxSetNoticeHandler(nullptr);
    TKxDataSet::ShowMessageHook = previousHook;
}

TEST(Messages, ShowErrorFollowsTheThreeKinds)
{
    TKxScriptedMessageSink sink;
    // EKxAbort shows nothing, an EKxError whose text starts with "-" shows a warning box with the
    // text unchanged, and any other EKxError shows an error box titled "Erro".
    KxShowError(std::make_exception_ptr(EKxAbort()));
    EXPECT_EQ(sink.Count(), 0);
    KxShowError(std::make_exception_ptr(EKxError(QStringLiteral("-Cliente bloqueado."))));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("-Cliente bloqueado."));
    EXPECT_EQ(sink.Last().Flags, MB_ICONEXCLAMATION);
    KxShowError(std::make_exception_ptr(EKxError(QStringLiteral("falha de disco"))));
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Erro"));
    EXPECT_EQ(sink.Last().Flags, MB_ICONHAND);
}

// --- PermiteSairEdicao

class PermiteSair : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A single field NOME holding one posted row, "ANA", so an unsaved edit can be told apart
        // from the saved value.
        TKxFieldDef def;
        def.Name = QStringLiteral("NOME");
        def.Size = 20;
        m_data.FieldDefs().append(def);
        m_data.Open();
        m_data.Append();
        m_data.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ANA"));
        m_data.Post();
        // PermiteSairEdicao reaches the data set through this navigator.
        m_navigator.SetKxDataSet(&m_data);
    }

    TKxDataSet m_data;
    TKxToolNavigator m_navigator;
};

TEST_F(PermiteSair, WithoutNavigatorOrEditItAnswersTrueAndAsksNothing)
{
    TKxScriptedMessageSink sink;
    // With no navigator, or with the data set only browsing, it returns true and shows nothing.
    EXPECT_TRUE(PermiteSairEdicao(nullptr, nullptr));
    EXPECT_TRUE(PermiteSairEdicao(nullptr, &m_navigator));
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(PermiteSair, EditAnsweredNoStays)
{
    m_data.Edit();
    m_data.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("BIA"));
    TKxScriptedMessageSink sink{IDNO};
    // Answering IDNO keeps the record in edit with the unsaved value.
    EXPECT_FALSE(PermiteSairEdicao(nullptr, &m_navigator));
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Cancelar as alterações efetuadas?")});
    EXPECT_EQ(m_data.State(), dsEdit);
    EXPECT_EQ(m_data.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("BIA"));
}

TEST_F(PermiteSair, EditAnsweredYesIsCancelled)
{
    m_data.Edit();
    m_data.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("BIA"));
    TKxScriptedMessageSink sink{IDYES};
    // Answering IDYES cancels the edit, so the posted "ANA" comes back.
    EXPECT_TRUE(PermiteSairEdicao(nullptr, &m_navigator));
    EXPECT_EQ(m_data.State(), dsBrowse);
    EXPECT_EQ(m_data.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ANA"));
}

} // namespace

namespace {

// A box that reports a finished task shows the information icon, whatever
// icon the screen raised it with; warnings and errors keep theirs.
TEST(Messages, SuccessShowsTheInformationIcon)
{
    // The box text, the flags it is raised with, and the QMessageBox icon expected.
    struct Caso {
        const char* texto;
        int flags;
        int icone;
    } casos[] = {
        {"Arquivo gerado com sucesso!", MB_ICONEXCLAMATION, QMessageBox::Information},
        {"NF-e Cancelada com sucesso.", MB_ICONEXCLAMATION, QMessageBox::Information},
        {"Processo concluído.", MB_ICONEXCLAMATION, QMessageBox::Information},
        {"IMPORTAÇÃO CONCLUIDA", MB_ICONEXCLAMATION, QMessageBox::Information},
        {"Arquivo Importado com sucesso. Erro renomeando arquivo!", MB_ICONEXCLAMATION, QMessageBox::Warning},
        {"Nenhum título gerado com sucesso.", MB_ICONEXCLAMATION, QMessageBox::Warning},
        {"O campo Código não pode estar em branco!", MB_ICONEXCLAMATION, QMessageBox::Warning},
        {"Processo concluído com sucesso.", MB_ICONHAND, QMessageBox::Critical},
        {"Confirma Exclusão?", MB_ICONQUESTION, QMessageBox::Question},
        {"Gravado.", MB_ICONASTERISK, QMessageBox::Information},
        {"Kova", 0, QMessageBox::NoIcon},
    };
    // Traced from the rows: exclamation boxes whose text reports success or completion get the
    // information icon, except the rows that also speak of an error or start with "Nenhum"; hand,
    // question and asterisk flags keep their icons, and 0 gives no icon.
    for (const Caso& caso : casos)
        EXPECT_EQ(KxIconeDaCaixa(QString::fromUtf8(caso.texto), caso.flags), caso.icone) << caso.texto;
}

} // namespace
