/*
 * Shows a function-source editor frame inside a TGRFrmPadrao dialog and adds Funções, Gravar and
 * Cancelar to its top bar. Gravar accepts either empty text or text from which
 * TGRFunction::ExtractFunctionName takes a name without raising EKxError. Funções opens the
 * function library manager on the report metadata, with errors shown instead of closing the
 * editor.
 */
#include "grfrmfunceditor.h"

#include "grfrafunceditor.h"
#include "grfrmfuncmanager.h"

#include "grfunction.h"
#include "grmetadata.h"
#include "kxexception.h"
#include "kxmessages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TGRFrmFuncEditor::TGRFrmFuncEditor(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("TGRFrmFuncEditor"));
    setWindowTitle(QStringLiteral("Editar função"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    Frame = new TGRFraFuncEditor(ClientArea());
    Frame->SetText(QString());
    layout->addWidget(Frame);

    // The cast relies on TGRFrmPadrao giving pnlTop a QHBoxLayout. Funções is inserted first;
    // Gravar and Cancelar are appended at the end.
    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    btnFuncoes = new QPushButton(QStringLiteral("Funções"), pnlTop);
    btnFuncoes->setObjectName(QStringLiteral("btnFuncoes"));
    // With autoDefault off, none of the bar buttons becomes the dialog's default button when it
    // gains focus.
    btnFuncoes->setAutoDefault(false);
    // The button stays hidden until SetShowFunctions(true) is called.
    btnFuncoes->hide();
    bar->insertWidget(0, btnFuncoes);
    btnGravar = new QPushButton(QStringLiteral("&Gravar"), pnlTop);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    bar->addWidget(btnGravar);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlTop);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    bar->addWidget(btnCancelar);

    connect(btnGravar, &QPushButton::clicked, this, &TGRFrmFuncEditor::Gravar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFuncoes, &QPushButton::clicked, this, &TGRFrmFuncEditor::AbreFuncoes);
}

void TGRFrmFuncEditor::SetText(const QString& source)
{
    Frame->SetText(source);
}

QString TGRFrmFuncEditor::GetText() const
{
    return Frame->Text().trimmed();
}

void TGRFrmFuncEditor::SetShowFunctions(bool value)
{
    btnFuncoes->setVisible(value);
}

void TGRFrmFuncEditor::Gravar()
{
    const QString text = GetText();
    // Empty text skips the declaration check and is accepted, so the caller receives an empty
    // string.
    if (!text.isEmpty()) {
        try {
            TGRFunction::ExtractFunctionName(text);
        } catch (const EKxError&) {
            return;  // no declaration: the dialog stays open
        }
    }
    accept();
}

void TGRFrmFuncEditor::AbreFuncoes()
{
    try {
        // Any exception, including one from inside the manager, goes to KxShowError, and this
        // editor stays open with its text intact.
        TGRMetaData* meta = GetReportMetaData();
        TGRFrmFuncManager manager(this);
        manager.SetMetaData(meta);
        manager.SetLibrary(meta->FunctionSources());
        manager.exec();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}
