/*
 * Tests how TErrorManageHandle finds the control bound to a field name and how TfrmShowErros lists
 * a business object's validation messages. The fixture builds a client data set with NOME and
 * ATIVO, a form with two tab pages, and edits bound to that data set on the hidden page, plus one
 * decoy bound to another source. FindControl is given either the data source or the data set and
 * returns the first match in creation order. The list test replaces the dialog's modal run with a
 * lambda that inspects the rows, presses the buttons and returns the dialog's result to Execute.
 */
#include "errormanagehandle.h"
#include "frmshowerros.h"

#include "business.h"
#include "businessvalidationmessagelist.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxmessages.h"
#include "labeldbedit.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Converts to std::string so the expectations print readable text when they fail.
std::string Std(const QString& s) { return s.toStdString(); }

// A business object with no tables: only its messages are used here.
class TTstSemTabela : public TBusiness {
public:
    using TBusiness::TBusiness;

protected:
    void DefineDataSets(TBusinessDSInfoList*) override {}
};

// A screen with a field on the first page and the same field, on a frame, on a hidden second page.
class ValidationList : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxFieldDef nome;
        nome.Name = QStringLiteral("NOME");
        nome.Size = 40;
        TKxFieldDef ativo;
        ativo.Name = QStringLiteral("ATIVO");
        ativo.Size = 1;
        m_data.FieldDefs() = {nome, ativo};
        m_data.CreateDataSet();
        m_source.SetDataSet(&m_data);

        m_tabs = new QTabWidget(&m_form);
        auto* first = new QWidget;
        auto* second = new QWidget;
        m_tabs->addTab(first, QStringLiteral("Geral"));
        m_tabs->addTab(second, QStringLiteral("Outros"));
        m_other = new TLabelDBEdit(first);      // another data source: never matches
        m_other->SetDataSource(&m_otherSource);
        m_other->SetDataField(QStringLiteral("NOME"));
        auto* frame = new QWidget(second);
        m_nome = new TLabelDBEdit(frame);
        m_nome->SetCaption(QStringLiteral("Nome do cliente"));
        m_nome->SetDataSource(&m_source);
        // Bound as lowercase "nome" while lookups use "NOME" and " Nome ", so matching ignores
        // case and surrounding spaces.
        m_nome->SetDataField(QStringLiteral("nome"));
        m_ativo = new TLabelDbCheckBox(frame);
        m_ativo->SetDataSource(&m_source);
        m_ativo->SetDataField(QStringLiteral("ATIVO"));
        m_second = new TLabelDBEdit(second);    // after the frame in creation order
        m_second->SetDataSource(&m_source);
        m_second->SetDataField(QStringLiteral("NOME"));
        // The form is shown so that isVisible in the focus test reflects the tab page actually
        // shown.
        m_form.show();
    }

    QWidget m_form;
    TKxClientDataSet m_data;
    TKxDataSource m_source;
    TKxDataSource m_otherSource;
    QTabWidget* m_tabs = nullptr;
    TLabelDBEdit* m_other = nullptr;
    TLabelDBEdit* m_nome = nullptr;
    TLabelDbCheckBox* m_ativo = nullptr;
    TLabelDBEdit* m_second = nullptr;
};

TEST_F(ValidationList, FindsTheFirstBoundControlInsideFrames)
{
    // m_nome wins over m_second because it was created first, and m_other is skipped because it is
    // bound to a different source.
    EXPECT_EQ(TErrorManageHandle::FindControl(QStringLiteral(" Nome "), &m_source, &m_form), m_nome);
    // Passing the data set instead of its source finds the same control.
    EXPECT_EQ(TErrorManageHandle::FindControl(QStringLiteral("NOME"), &m_data, &m_form), m_nome);
    EXPECT_EQ(TErrorManageHandle::FindControl(QStringLiteral("ATIVO"), &m_source, &m_form), m_ativo);
    // A field bound to no control yields nullptr.
    EXPECT_EQ(TErrorManageHandle::FindControl(QStringLiteral("PRECO"), &m_source, &m_form), nullptr);
}

TEST_F(ValidationList, FocusSwitchesTheHiddenPageFirst)
{
    ASSERT_EQ(m_tabs->currentIndex(), 0);
    // ATIVO lives on page 1 while page 0 is current; FocusField returns the control and makes its
    // page current.
    EXPECT_EQ(TErrorManageHandle::FocusField(QStringLiteral("ATIVO"), &m_source, &m_form), m_ativo);
    EXPECT_EQ(m_tabs->currentIndex(), 1);
    EXPECT_TRUE(m_ativo->isVisible());
}

TEST_F(ValidationList, ListShowsKindsFieldsAndCount)
{
    TTstSemTabela business;
    TBusinessValidationMessageList* messages = business.ValidationMessages();
    messages->AddMessage(QStringLiteral("NOME"), QStringLiteral("Nome em branco"));
    // The third argument marks the message as a warning, which is why row 1 reads "Aviso" while
    // rows 0 and 2 are errors.
    messages->AddMessage(QStringLiteral("ATIVO"), QStringLiteral("Cliente inativo"), true);
    messages->AddMessage(QStringLiteral("PRECO"), QStringLiteral("Preço zerado"));

    TKxScriptedMessageSink sink;
    int calls = 0;
    // The runner stands in for the modal loop: Execute shows the dialog through it and uses the
    // returned result.
    TfrmShowErros::ModalRunner() = [&](TfrmShowErros* dialog) {
        ++calls;
        EXPECT_EQ(Std(dialog->pnlInfo->text()), "Existe 3 mensagens de erro.");
        EXPECT_EQ(dialog->LV->topLevelItemCount(), 3);
        EXPECT_EQ(Std(dialog->LV->topLevelItem(0)->text(0)), "Erro");
        EXPECT_EQ(Std(dialog->LV->topLevelItem(1)->text(0)), "Aviso");
        // A field no control or label names reads as a caption, not as its column.
        EXPECT_EQ(Std(dialog->LV->topLevelItem(1)->text(1)), "Ativo");
        EXPECT_EQ(Std(dialog->LV->topLevelItem(2)->text(2)), "Preço zerado");
        // No row chosen: the user is told and the dialog stays.
        dialog->btOkClick();
        EXPECT_EQ(Std(sink.Last().Text), "Selecione um item da lista!");
        // A result of 0 means the dialog was neither accepted nor rejected, so it stays up.
        EXPECT_EQ(dialog->result(), 0);
        dialog->LV->setCurrentItem(dialog->LV->topLevelItem(1));
        dialog->btOkClick();
        return dialog->result();
    };
    // After OK on row 1 Execute returns that row's message object, the second one added.
    EXPECT_EQ(TfrmShowErros::Execute(&business, &m_form), messages->Item(1));

    TfrmShowErros::ModalRunner() = [&](TfrmShowErros* dialog) {
        dialog->LV->setCurrentItem(dialog->LV->topLevelItem(0));
        dialog->btCancelarClick();
        return dialog->result();
    };
    // "Cancelar" yields nullptr even with a row selected.
    EXPECT_EQ(TfrmShowErros::Execute(&business, &m_form), nullptr);
    // Cleared because the runner captures this test's locals by reference and must not outlive
    // them.
    TfrmShowErros::ModalRunner() = nullptr;
    // The second runner does not count, so 1 shows the first one ran exactly once.
    EXPECT_EQ(calls, 1);
}

} // namespace
