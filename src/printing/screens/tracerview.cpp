/*
 * Shows a read-only copy of the tracer's lines in a resizable modal dialog. The copy is taken when
 * the dialog is built, so trace lines added later do not appear. Execute builds the dialog on the
 * stack, finishes it with CreateForm and runs it modally. The button on the top panel closes it
 * through accept.
 */
#include "tracerview.h"

#include "kxdataset.h"
#include "layoutdesignerhooks.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTracerView::TTracerView(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("TracerView"));
    setWindowTitle(QStringLiteral("Tracer"));
    setSizeGripEnabled(true);
    setMinimumSize(400, 300);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(640, 420);
    auto* layout = new QVBoxLayout(ClientArea());
    Memo = new QPlainTextEdit(ClientArea());
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setReadOnly(true);
    // Lines are joined with newlines and shown unwrapped, with a horizontal scroll bar that is
    // always on.
    Memo->setPlainText(GetTracer()->Lines().join(QLatin1Char('\n')));
    layout->addWidget(Memo);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), pnlTop);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // The top panel's layout must be a QHBoxLayout, because it is cast without a check.
    static_cast<QHBoxLayout*>(pnlTop->layout())->addWidget(btnFechar);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TTracerView::Execute(QWidget* parent)
{
    // The dialog lives only for this call and is destroyed when the modal run returns.
    TTracerView view(parent);
    view.CreateForm();
    layoutdesigner::Hooks().ExecutaModal(&view);
}
