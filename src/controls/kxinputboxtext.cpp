/*
 * Runs a modal one-line input dialog on the standard form: Ok closes it as confirmed, but
 * closeEvent refuses a blank text and keeps it open. InputBoxText fills the caption and text, runs
 * it, and records whether it was confirmed in a file-level flag that InputBoxConfirmado reads
 * afterwards.
 */
#include "kxinputboxtext.h"

#include "kxedit.h"
#include "kxmessages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kxinputboxtext {

// Holds the result of the last box; each InputBoxText call overwrites it.
bool g_confirmado = false;

}  // namespace kxinputboxtext

TKxInputBoxText::TKxInputBoxText(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("KxInputBoxText"));
    resize(360, 120);

    auto* layout = new QVBoxLayout(ClientArea());
    // Room above the edit for its caption.
    layout->setContentsMargins(12, 28, 12, 8);
    Valor = new TKxEdit(ClientArea());
    Valor->setObjectName(QStringLiteral("Valor"));
    Valor->SetCaptionPosition(lpAbove);
    Valor->SetValidEmpty(false);
    layout->addWidget(Valor);
    layout->addStretch(1);

    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    btnOk = new QPushButton(QStringLiteral("&OK"), pnlTop);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), pnlTop);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bar->addWidget(btnOk);
    bar->addWidget(btnCancel);

    // The flag is set before close() so that closeEvent can tell a confirmation from any other
    // close; closing from the title bar leaves it false, as Cancel does.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        m_confirmado = true;
        close();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_confirmado = false;
        close();
    });
}

TKxInputBoxText::~TKxInputBoxText() = default;

void TKxInputBoxText::closeEvent(QCloseEvent* event)
{
    // A text of blanks counts as empty. The event is ignored so the dialog stays open, and the
    // flag is cleared so a later close by other means counts as cancelled.
    if (m_confirmado && Valor->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe ") + Valor->Caption(), 0);
        m_confirmado = false;
        event->ignore();
        Valor->setFocus();
        return;
    }
    TGRFrmPadrao::closeEvent(event);
}

QString InputBoxText(const QString& formCaption, const QString& editCaption, const QString& initialText)
{
    TKxInputBoxText box;
    box.Valor->setText(initialText);
    box.Valor->SetCaption(editCaption);
    box.setWindowTitle(formCaption);
    box.CreateForm();
    box.exec();
    kxinputboxtext::g_confirmado = box.Confirmado();
    // The text is trimmed and handed back only when confirmed; otherwise an empty string is
    // returned.
    return box.Confirmado() ? box.Valor->text().trimmed() : QString();
}

bool InputBoxConfirmado()
{
    return kxinputboxtext::g_confirmado;
}
