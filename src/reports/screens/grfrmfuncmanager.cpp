/*
 * Lists the functions of a TGRFunctionSourceList and adds, edits or deletes them through the
 * report metadata. Each list item carries its function name under kSourceRole, and DoAction uses
 * that name to find the source again. After a save or delete, FillList rebuilds the list from the
 * library pointer. Act wraps DoAction so that any error is shown rather than propagated.
 * UpdateButtons enables Editar and Excluir only while an item is selected.
 */
#include "grfrmfuncmanager.h"

#include "grfrmfunceditor.h"

#include "grfunction.h"
#include "grfunctionsource.h"
#include "grmetadata.h"
#include "kxexception.h"
#include "kxmessages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This role holds the function name that DoAction passes to FindByName.
constexpr int kSourceRole = Qt::UserRole + 1;

} // namespace

TGRFrmFuncManager::TGRFrmFuncManager(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("TGRFrmFuncManager"));
    setWindowTitle(QStringLiteral("Funções"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(ClientArea());
    List = new QListWidget(ClientArea());
    List->setObjectName(QStringLiteral("List"));
    List->setViewMode(QListView::ListMode);
    // Sorting is on, so row order can differ from library order. Items are matched to sources by
    // the name in kSourceRole, never by row index.
    List->setSortingEnabled(true);
    layout->addWidget(List);

    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    auto addButton = [&](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, pnlTop);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        bar->addWidget(button);
        return button;
    };
    btnAdicionar = addButton(QStringLiteral("&Adicionar"), "btnAdicionar");
    btnEditar = addButton(QStringLiteral("&Editar"), "btnEditar");
    btnExcluir = addButton(QStringLiteral("E&xcluir"), "btnExcluir");
    btnFechar = addButton(QStringLiteral("&Fechar"), "btnFechar");

    connect(btnAdicionar, &QPushButton::clicked, this, [this] { Act(QStringLiteral("ADICIONAR")); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { Act(QStringLiteral("EDITAR")); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Act(QStringLiteral("EXCLUIR")); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(List, &QListWidget::itemSelectionChanged, this, &TGRFrmFuncManager::UpdateButtons);
    // Both signals are needed because the current item and the selection can change independently
    // of each other.
    connect(List, &QListWidget::currentItemChanged, this, &TGRFrmFuncManager::UpdateButtons);
    UpdateButtons();
}

TGRMetaData* TGRFrmFuncManager::MetaData() const
{
    // When SetMetaData was not called, the program-wide metadata is fetched again on each call.
    return m_meta ? m_meta : GetReportMetaData();
}

void TGRFrmFuncManager::FormShow()
{
    TGRFrmPadrao::FormShow();
    // The list is filled at show time rather than in the constructor, so SetLibrary only has to be
    // called before exec.
    FillList();
    UpdateButtons();
}

void TGRFrmFuncManager::FillList()
{
    List->clear();
    // A null library gives an empty list, and null entries are skipped.
    for (int i = 0; m_library && i < m_library->Count(); ++i) {
        TGRFunctionSource* source = m_library->Item(i);
        if (!source)
            continue;
        auto* item = new QListWidgetItem(source->Name, List);
        item->setData(kSourceRole, source->Name);
    }
    UpdateButtons();
}

void TGRFrmFuncManager::UpdateButtons()
{
    // The item must be both current and selected. A current item whose selection was cleared
    // leaves Editar and Excluir disabled.
    const bool selected = List->currentItem() && List->currentItem()->isSelected();
    btnEditar->setEnabled(selected);
    btnExcluir->setEnabled(selected);
}

void TGRFrmFuncManager::DoAction(const QString& action)
{
    // The action name is compared in upper case, so "editar" works the same as "EDITAR".
    const QString what = action.toUpper();
    QListWidgetItem* item = List->currentItem() && List->currentItem()->isSelected() ? List->currentItem() : nullptr;
    TGRFunctionSource* source =
        item && m_library ? m_library->FindByName(item->data(kSourceRole).toString()) : nullptr;
    // Editing or deleting does nothing when there is no selection or when the stored name is not
    // found in the library.
    if ((what == QLatin1String("EDITAR") || what == QLatin1String("EXCLUIR")) && !source)
        return;
    if (what == QLatin1String("ADICIONAR") || what == QLatin1String("EDITAR")) {
        TGRFrmFuncEditor editor(this);
        if (what == QLatin1String("EDITAR"))
            editor.SetText(source->Code);
        if (editor.exec() != QDialog::Accepted)
            return;
        const QString text = editor.GetText();
        // The saved name comes from the declaration text, not from the selected item. Throwing
        // below skips FillList, and Act shows the message.
        const QString name = TGRFunction::ExtractFunctionName(text);
        if (name.isEmpty())
            throw EKxError(QStringLiteral("-A declaração da função não tem nome: escreva FUNCTION NOME(...)."));
        MetaData()->SaveFunction(name, text);
    } else if (what == QLatin1String("EXCLUIR")) {
        // The function is deleted at once, by its stored name, with no confirmation step.
        MetaData()->DeleteFunction(source->Name);
    } else {
        return;
    }
    // This line is reached only after a save or a delete. A cancelled editor and any unknown
    // action return earlier.
    FillList();
}

void TGRFrmFuncManager::Act(const QString& action)
{
    try {
        DoAction(action);
    } catch (...) {
        KxShowError(std::current_exception());
    }
}
